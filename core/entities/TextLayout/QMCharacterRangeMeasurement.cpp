// Where a range of characters lies in the rich editor's text container.

#include "core/entities/TextLayout/QMRichLayoutManager.h"

#include "core/entities/Editor/Content/QMEditorContentAnalyzer.h"
#include "core/entities/Editor/Storage/QMRichTextStorage.h"
#include "core/entities/Editor/Styles/QMTextStylist.h"

#include "platform/text/TextContainer.h"
#include "platform/text/TextStorage.h"

#include <QFontMetricsF>

#include <algorithm>
#include <limits>

namespace {

// A rectangle starting this close to the container's left edge is taken
// to start at it.
constexpr double measuredLeftEdge = 1.001;

// The descent of the font of `range` whose ascent plus x-height is the
// largest (the first of equals); 0 without a font run.
double largestFontDescent(const platform::AttributedString& text, platform::TextRange range)
{
    double largest = 0;
    double descent = 0;
    text.enumerateAttribute(platform::AttributeName::font, range, platform::EnumerationOptions::Forward,
        [&](const QVariant& value, platform::TextRange, bool&) {
            if (!value.isValid())
                return;
            const QFontMetricsF fontMetrics(platform::LayoutManager::layoutFont(value.value<QFont>()));
            const double size = fontMetrics.ascent() + fontMetrics.xHeight();
            if (size > largest) {
                largest = size;
                descent = fontMetrics.descent();
            }
        });
    return descent;
}

} // namespace

std::optional<QMRichLayoutManager::FullBoundingRect> QMRichLayoutManager::fullBoundingRect(
    platform::TextRange charRange, bool shouldUseAlternativeLastLineHeight, bool, bool)
{
    const platform::TextRange glyphs = glyphRangeForCharacterRange(charRange);
    platform::TextContainer* container = textContainerForGlyphAtIndex(glyphs.location);
    if (!container)
        return std::nullopt;
    QRectF bounds = glyphRangeBounds(glyphs, *container);

    if (shouldUseAlternativeLastLineHeight && textStorage()) {
        const platform::TextRange line = analyzer()->rangeOfLineTextForRange(charRange);
        // The last line of the text also holds the descent of its largest
        // font, which the line fragment leaves out.
        if (!line.isNotFound() && line.end() == textStorage()->length())
            bounds.setHeight(bounds.height() + largestFontDescent(*textStorage(), line));
    }

    FullBoundingRect result { bounds, container, false };
    if (result.rect.x() <= measuredLeftEdge) {
        const double indent = qmTextStorage().stylist()->defaultIndentForBaseParagraphStyle();
        result.rect = QRectF(bounds.x() + indent, bounds.y(), bounds.width() - 2 * indent, bounds.height());
        result.onEdge = true;
    }
    return result;
}

QRectF QMRichLayoutManager::boundingRectForCharRange(platform::TextRange charRange)
{
    const auto measured = fullBoundingRect(charRange, true, false, false);
    return measured ? measured->rect : QRectF(0, 0, 0, 0);
}

QRectF QMRichLayoutManager::glyphRangeBounds(platform::TextRange glyphRange, platform::TextContainer& container)
{
    const QRectF bounds = boundingRectForGlyphRange(glyphRange, container);
    if (writingDirectionForCharacterRange(characterRangeForGlyphRange(glyphRange)) != 1)
        return bounds;
    // Right-to-left lines fill their fragments from the right: their used
    // parts say where the text is.
    double minX = std::numeric_limits<double>::max();
    double maxWidth = 0;
    enumerateLineFragmentsForGlyphRange(
        glyphRange, [&](QRectF, QRectF usedRect, platform::TextContainer&, platform::TextRange, bool&) {
            minX = std::min(minX, usedRect.x());
            maxWidth = std::max(maxWidth, usedRect.width());
        });
    return QRectF(minX, bounds.y(), maxWidth, bounds.height());
}
