#pragma once
// The repairs the content fixer runs in its fixed order but that live on
// their own: line-style repairs (line styles per line, buttons below code
// blocks and embedded content, list numbers and line heights, automatic
// headers), link detection, and the deferred insertion of missing
// newlines and spaces. Hashtag detection is built here. Each range step takes the edited range and
// returns the range it changed; the defaults change nothing and return the
// range they were given, so the fixer's union stays the edited range.
//
// A fixer owns one steps object (QMEditorContentFixer::setSteps replaces
// it). Steps change the text only through the fixer's mutator.
//
// Thread: the editor's (main) thread.

#include "platform/text/TextRange.h"

#include <QList>
#include <QString>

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
    // Per line text that `range` touches (the line holding an empty range):
    // links, then hashtags; returns the union of what they changed.
    virtual Range detectLinksAndHashtags(QMEditorContentFixer& fixer, Range range);
    // The default marks nothing and returns `line`.
    virtual Range detectLinks(QMEditorContentFixer& fixer, Range line);
    // Marks exactly the hashtags of the line with the hashtag flag, unless
    // the user turned automatic tags off (then marks stay as they are).
    virtual Range detectHashtags(QMEditorContentFixer& fixer, Range line);
    // Makes the runs of `key` in `line` match `detected`: true runs that
    // are not exactly a detected range lose the key, detected ranges get it.
    // Returns `line` united with every range it changed.
    Range applyDetectedRanges(QMEditorContentFixer& fixer, const QList<Range>& detected, const QString& key,
                              Range line);

    // ---- Character insertion (deferred phase) ----
    // Inserts the newlines around placeholders and at the text's ends, and
    // the spaces next to inline code, that the text is missing.
    virtual void insertMissingCharacters(QMEditorContentFixer& fixer);
};
