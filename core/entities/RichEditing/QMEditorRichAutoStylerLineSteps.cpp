// The auto-styler's per-line rules, run inside the mutator's line passes.

#include "core/entities/RichEditing/QMEditorRichAutoStyler.h"

#include "core/entities/Editor/Styles/QMTextLineStyle.h"

// Each rule changes one mutable line style in place and returns true, which the calling mutator
// pass reports as a changed line. The numbered-list rule is a toggle: applying number 3 to a line
// already numbered 3 clears its list style and indent, while another line becomes item 3. The
// list, quote and code block rules also hand back the style's identifier.
bool QMEditorRichAutoStyler::applyNumberedListStyle(
    QMMutableTextLineStyle& style, const QMTextLineStyle* previous, qint64 number, QString& identifier)
{
    if (style.listStyle() == QMTextLineListStyleNumbered && style.listNumber() == number) {
        style.setListStyle(QMTextLineListStyleNone);
        style.setIndentLevel(0);
    } else {
        // Read before the list style is set, because afterwards the line would count as a list
        // item whatever it was before.
        const bool wasListItem = style.isListItem();
        style.setListStyle(QMTextLineListStyleNumbered);
        // A line that already was an item keeps its own indent.
        if (!wasListItem && previous && previous->isListItem())
            style.setIndentLevel(previous->indentLevel());
        style.setListNumber(number);
    }
    identifier = style.ensuredIdentifier();
    return true;
}

bool QMEditorRichAutoStyler::applyCheckedState(QMMutableTextLineStyle& style, bool isChecked)
{
    style.setIsChecked(isChecked);
    return true;
}

bool QMEditorRichAutoStyler::applyHeaderLevel(QMMutableTextLineStyle& style, qint64 level)
{
    style.setHeaderLevel(level);
    return true;
}

bool QMEditorRichAutoStyler::applyBlockFlag(QMMutableTextLineStyle& style, BlockFlagSetter flag, QString& identifier)
{
    (style.*flag)(true);
    identifier = style.ensuredIdentifier();
    return true;
}

bool QMEditorRichAutoStyler::applyQuoted(QMMutableTextLineStyle& style, QString& identifier)
{
    return applyBlockFlag(style, &QMMutableTextLineStyle::setIsQuoted, identifier);
}

bool QMEditorRichAutoStyler::applyCodeBlock(QMMutableTextLineStyle& style, QString& identifier)
{
    return applyBlockFlag(style, &QMMutableTextLineStyle::setIsCodeBlock, identifier);
}
