// What a screen reader is told of each line of the entry text beyond its
// characters: the list marker drawn before it and its heading level.
#include "QMXKit/EditorText/QMXEditorTextView.h"

#include "core/entities/Editor/Styles/QMTextAttributes.h"
#include "core/entities/Editor/Styles/QMTextLineStyle.h"
#include "core/entities/Editor/Styles/QMTextLineStyleListSymbol.h"

#include "platform/text/TextStorage.h"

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
    if (style->isHeader())
        reading.headingLevel = int(style->visibleHeaderLevel());
    return reading;
}
