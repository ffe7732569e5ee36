// What a screen reader is told of each line of the entry text beyond its
// characters: the list marker drawn before it, its list's kind and level and its heading level.
#include "QMXKit/EditorText/QMXEditorTextView.h"

#include "core/entities/Editor/Styles/QMTextAttributes.h"
#include "core/entities/Editor/Styles/QMTextLineStyle.h"
#include "core/entities/Editor/Styles/QMTextLineStyleListSymbol.h"

#include "platform/text/TextStorage.h"

#include <algorithm>

platform::ParagraphReading QMXEditorTextView::readingOfParagraph(qsizetype paragraphStart) const
{
    const platform::TextStorage* storage = textStorage();
    if (!storage || paragraphStart < 0 || paragraphStart >= storage->length())
        return {};
    const std::shared_ptr<const QMTextLineStyle> style
        = lineStyleIn(storage->attributesAt(paragraphStart).value(QMTextAttributes::lineStyle()));
    if (!style)
        return {};
    platform::ParagraphReading reading;
    // The marker as drawn (a bullet, the item's number, a checkbox).
    reading.marker = listItemSymbolText(*style);
    if (style->isListItem()) {
        const QMTextLineListStyle kind = style->listStyle();
        reading.listKind = kind == QMTextLineListStyleChecked ? QStringLiteral("task")
            : kind == QMTextLineListStyleNumbered             ? QStringLiteral("number")
                                                              : QStringLiteral("bullet");
        // A list of the outer level stands at indent 1.
        reading.listLevel = std::max(1, int(style->indentLevel()));
    }
    if (style->isHeader())
        reading.headingLevel = int(style->visibleHeaderLevel());
    return reading;
}
