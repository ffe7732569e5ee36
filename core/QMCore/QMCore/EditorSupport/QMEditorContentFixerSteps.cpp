#include "QMCore/EditorSupport/QMEditorContentFixerSteps.h"

QMEditorContentFixerSteps::Range QMEditorContentFixerSteps::fixLineStyles(QMEditorContentFixer&, Range range)
{
    return range;
}

QMEditorContentFixerSteps::Range QMEditorContentFixerSteps::addButtonsBelowCodeBlocksAndRemoveUnusedButtons(QMEditorContentFixer&, Range range)
{
    return range;
}

QMEditorContentFixerSteps::Range QMEditorContentFixerSteps::addButtonsBelowEmbeddedContent(QMEditorContentFixer&, Range range)
{
    return range;
}

QMEditorContentFixerSteps::Range QMEditorContentFixerSteps::fixListNumbersAndLineHeights(QMEditorContentFixer&, Range range)
{
    return range;
}

QMEditorContentFixerSteps::Range QMEditorContentFixerSteps::fixAutomaticHeaders(QMEditorContentFixer&, Range range)
{
    return range;
}

QMEditorContentFixerSteps::Range QMEditorContentFixerSteps::detectLinksAndHashtags(QMEditorContentFixer&, Range range)
{
    return range;
}

void QMEditorContentFixerSteps::insertMissingCharacters(QMEditorContentFixer&) { }
