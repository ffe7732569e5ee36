// The auto-styler's line steps run as passes of the rich content mutator.

#include "core/entities/Editor/Content/QMEditorRichContentMutator.h"

#include "core/entities/Editor/Styles/QMTextLineStyle.h"
#include "core/entities/RichEditing/QMEditorRichAutoStyler.h"

// Connects the auto-styler's single-line rules to the mutator's passes over a range, turning each
// rule's boolean into the pass's changed or unchanged result. The numbered-list rule runs through
// mutateLineStyles because it needs the style of the line before; the other rules need only the
// line itself and use addLineStyleInRange. Where an identifier is asked for, each visited line
// overwrites it, so the caller is left with that of the last line visited.
void QMEditorRichContentMutator::applyNumberedListInRange(Range range, qint64 number, QString* lastIdentifier)
{
    mutateLineStyles(
        range, [&](const MutableLineStyleRef& style, const LineStyleRef& previous, const LineStyleRef&, Range) {
            QString identifier;
            const bool changed
                = QMEditorRichAutoStyler::applyNumberedListStyle(*style, previous.get(), number, identifier);
            // The pointer may be null when the caller has no use for the identifier. If the pass
            // visits no line, the caller's string stays as it was.
            if (lastIdentifier)
                *lastIdentifier = identifier;
            return changed ? MutateLineStyleResult::changed : MutateLineStyleResult::unchanged;
        });
}

void QMEditorRichContentMutator::setCheckedInRange(Range range, bool isChecked)
{
    addLineStyleInRange(range, [isChecked](const MutableLineStyleRef& style) {
        return QMEditorRichAutoStyler::applyCheckedState(*style, isChecked) ? MutateLineStyleResult::changed
                                                                            : MutateLineStyleResult::unchanged;
    });
}

// The "/h1" to "/h6" commands call this with an empty range at the caret, after removing their own
// text.
void QMEditorRichContentMutator::setHeaderLevelInRange(Range range, qint64 level)
{
    addLineStyleInRange(range, [level](const MutableLineStyleRef& style) {
        return QMEditorRichAutoStyler::applyHeaderLevel(*style, level) ? MutateLineStyleResult::changed
                                                                       : MutateLineStyleResult::unchanged;
    });
}

void QMEditorRichContentMutator::applyQuoteInRange(Range range, QString* lastIdentifier)
{
    addLineStyleInRange(range, [lastIdentifier](const MutableLineStyleRef& style) {
        QString identifier;
        // The member pointer selects which flag the shared rule sets, here the quote flag. The
        // rule only switches it on, so applying a quote twice does not remove it.
        const bool changed
            = QMEditorRichAutoStyler::applyBlockFlag(*style, &QMMutableTextLineStyle::setIsQuoted, identifier);
        if (lastIdentifier)
            *lastIdentifier = identifier;
        return changed ? MutateLineStyleResult::changed : MutateLineStyleResult::unchanged;
    });
}

void QMEditorRichContentMutator::applyCodeBlockInRange(Range range, QString* lastIdentifier)
{
    addLineStyleInRange(range, [lastIdentifier](const MutableLineStyleRef& style) {
        QString identifier;
        const bool changed
            = QMEditorRichAutoStyler::applyBlockFlag(*style, &QMMutableTextLineStyle::setIsCodeBlock, identifier);
        if (lastIdentifier)
            *lastIdentifier = identifier;
        return changed ? MutateLineStyleResult::changed : MutateLineStyleResult::unchanged;
    });
}
