#pragma once
// The repairs of a text storage that only converts or renders text (no
// editor attached a mutator to it or asked it for one): the content fixer's
// own repairs run (placeholder marks and attachments, no inline styling on
// newlines and placeholders, plain code blocks, inline-code expansion,
// hashtags, media groups split), while the editing steps leave the text in
// the shape it was built in (no line-style, button, numbering or header
// repairs, no detected links, no inserted characters). A stored body built
// back into text, or rendered markdown, thus keeps what it was given; the
// editor repairs it when it shows it.
//
// Thread: the editor's (main) thread.

#include "qmcoreentities_export.h"
#include "core/entities/EditorSupport/QMEditorContentFixerSteps.h"

class QMCOREENTITIES_TESTING_EXPORT QMEditorContentFixerConversionSteps : public QMEditorContentFixerSteps {
public:
    Range fixLineStyles(QMEditorContentFixer&, Range range) override { return range; }
    Range addButtonsBelowCodeBlocksAndRemoveUnusedButtons(QMEditorContentFixer&, Range range) override { return range; }
    Range addButtonsBelowEmbeddedContent(QMEditorContentFixer&, Range range) override { return range; }
    Range fixListNumbersAndLineHeights(QMEditorContentFixer&, Range range) override { return range; }
    Range fixAutomaticHeaders(QMEditorContentFixer&, Range range) override { return range; }
    Range detectLinks(QMEditorContentFixer&, Range line) override { return line; }
    void insertMissingCharacters(QMEditorContentFixer&) override { }
};
