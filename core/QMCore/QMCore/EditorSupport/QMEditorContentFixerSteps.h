#pragma once
// The repairs the content fixer runs in its fixed order but that live on
// their own: line-style repairs (line styles per line, buttons below code
// blocks and embedded content, list numbers and line heights, automatic
// headers), link and hashtag detection, and the deferred insertion of
// missing newlines and spaces. Each range step takes the edited range and
// returns the range it changed; the defaults change nothing and return the
// range they were given, so the fixer's union stays the edited range.
//
// A fixer owns one steps object (QMEditorContentFixer::setSteps replaces
// it). Steps change the text only through the fixer's mutator.
//
// Thread: the editor's (main) thread.

#include "platform/text/TextRange.h"

class QMEditorContentFixer;

class QMEditorContentFixerSteps {
public:
    using Range = platform::TextRange;

    virtual ~QMEditorContentFixerSteps() = default;

    // ---- Line-style repairs ----
    virtual Range fixLineStyles(QMEditorContentFixer& fixer, Range range);
    virtual Range addButtonsBelowCodeBlocksAndRemoveUnusedButtons(QMEditorContentFixer& fixer, Range range);
    virtual Range addButtonsBelowEmbeddedContent(QMEditorContentFixer& fixer, Range range);
    virtual Range fixListNumbersAndLineHeights(QMEditorContentFixer& fixer, Range range);
    virtual Range fixAutomaticHeaders(QMEditorContentFixer& fixer, Range range);

    // ---- Link and hashtag detection ----
    virtual Range detectLinksAndHashtags(QMEditorContentFixer& fixer, Range range);

    // ---- Character insertion (deferred phase) ----
    // Inserts the newlines around placeholders and at the text's ends, and
    // the spaces next to inline code, that the text is missing.
    virtual void insertMissingCharacters(QMEditorContentFixer& fixer);
};
