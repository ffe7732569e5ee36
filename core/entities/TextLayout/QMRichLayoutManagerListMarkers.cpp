// The bullets and numbers the rich layout manager draws before list lines.

#include "core/entities/TextLayout/QMRichLayoutManager.h"

#include "core/foundation/Appearance/QMFont.h"
#include "core/entities/Editor/Storage/QMRichTextStorage.h"
#include "core/entities/Editor/Styles/QMTextAttributes.h"
#include "core/entities/Editor/Styles/QMTextLineStyle.h"
#include "core/entities/Editor/Styles/QMTextLineStyleListSymbol.h"
#include "core/entities/Editor/Styles/QMTextStylist.h"

#include "platform/text/TextContainer.h"
#include "platform/text/TextStorage.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {

QFont listMarkerFont(const QMRichTextStorage* storage)
{
    return storage && storage->defaultFont() ? *storage->defaultFont() : systemFontOfSize(15);
}

// The widest of "0" … "9" in `font`; measured once per font for every
// layout manager of the process.
double widestDigitWidth(const QFont& font)
{
    static std::mutex lock;
    static QHash<QString, double> widths;
    const QFont measured = platform::LayoutManager::layoutFont(font);
    const QString key = measured.key();
    const std::lock_guard guard(lock);
    if (const auto it = widths.constFind(key); it != widths.constEnd())
        return *it;
    const QFontMetricsF metrics(measured);
    double widest = 0;
    for (char16_t digit = u'0'; digit <= u'9'; ++digit)
        widest = std::max(widest, metrics.horizontalAdvance(QChar(digit)));
    widths.insert(key, widest);
    return widest;
}

// `symbol` laid out alone in a column `width` wide, for drawing.
struct MarkerLayout {
    platform::TextStorage storage;
    platform::LayoutManager layoutManager;
    std::shared_ptr<platform::TextContainer> container;

    MarkerLayout(const platform::AttributedString& symbol, double width)
        : storage(symbol)
        , container(std::make_shared<platform::TextContainer>(QSizeF(width, 1000)))
    {
        container->setLineFragmentPadding(0);
        layoutManager.addTextContainer(container);
        storage.addLayoutManager(&layoutManager);
        layoutManager.ensureLayoutForTextContainer(*container);
    }
    ~MarkerLayout() { storage.removeLayoutManager(&layoutManager); }
    MarkerLayout(const MarkerLayout&) = delete;
    MarkerLayout& operator=(const MarkerLayout&) = delete;
};

platform::WritingDirection markerDirection(int writingDirection)
{
    switch (writingDirection) {
    case 0:
        return platform::WritingDirection::LeftToRight;
    case 1:
        return platform::WritingDirection::RightToLeft;
    default:
        return platform::WritingDirection::Natural;
    }
}

} // namespace

QSizeF QMRichLayoutManager::symbolSize(const platform::AttributedString& symbol)
{
    if (const auto it = m_cachedSymbolSize.find(symbol.string()); it != m_cachedSymbolSize.end())
        return it->second;
    const QVariant fontValue = symbol.length() > 0 ? symbol.attribute(platform::AttributeName::font, 0) : QVariant();
    const QFont font = fontValue.metaType() == QMetaType::fromType<QFont>() ? fontValue.value<QFont>()
                                                                            : platform::LayoutManager::defaultFont();
    const QSizeF size(
        QFontMetricsF(layoutFont(font)).horizontalAdvance(symbol.string()), defaultLineHeightForFont(font));
    m_cachedSymbolSize[symbol.string()] = size;
    return size;
}

void QMRichLayoutManager::drawListMarkers(QPainter& painter, platform::TextRange glyphRange, QPointF origin)
{
    platform::TextStorage* storage = textStorage();
    const platform::TextContainer* container = textContainers().empty() ? nullptr : textContainers().front().get();
    if (!storage || !container)
        return;
    const platform::TextRange characters = glyphRange.intersection(platform::TextRange(0, storage->length()));
    if (characters.isEmpty())
        return;
    const QFont font = listMarkerFont(richStorage());
    const double digitWidth = widestDigitWidth(font);
    if (!m_cachedDotWidth)
        m_cachedDotWidth = QFontMetricsF(layoutFont(font)).horizontalAdvance(QLatin1Char('.'));
    const double dotWidth = *m_cachedDotWidth;
    storage->enumerateAttribute(QMTextAttributes::lineStyle(), characters, platform::EnumerationOptions::Forward,
        [&](const QVariant& value, platform::TextRange run, bool&) {
            if (const auto lineStyle = lineStyleIn(value))
                drawListMarker(painter, *lineStyle, run, *container, origin, digitWidth, dotWidth);
        });
}

void QMRichLayoutManager::drawListMarker(QPainter& painter, const QMTextLineStyle& lineStyle, platform::TextRange range,
    const platform::TextContainer& container, QPointF origin, double digitWidth, double dotWidth)
{
    const bool numbered = lineStyle.listStyle() == QMTextLineListStyleNumbered;
    if (lineStyle.listStyle() != QMTextLineListStyleBullet && !numbered)
        return;
    const int direction = writingDirectionForCharacterRange(range);
    const std::optional<FullBoundingRect> first = fullBoundingRect(platform::TextRange(range.location, 1), false);
    if (!first)
        return;
    const QFont font = listMarkerFont(richStorage());
    const std::optional<platform::AttributedString> symbol
        = listItemSymbolWithRightAlignNumbers(lineStyle, true, markerDirection(direction), font);
    if (!symbol)
        return;
    const QSizeF size = symbolSize(*symbol);
    double width = size.width();
    if (numbered)
        width = std::max(width, lineStyle.scalableOffset() + digitWidth + dotWidth);
    const double x = markerOriginX(lineStyle, direction, container, origin.x(), width);
    // The origin stands where the editor's view has its content margins:
    // the line's top on the painter.
    const double y = origin.y() + first->rect.y();
    const double baseline = y + std::round(QFontMetricsF(layoutFont(font)).ascent());

    MarkerLayout marker(*symbol, width);
    const double markerBaseline = marker.layoutManager.locationForGlyphAtIndex(0).y()
        + marker.layoutManager.lineFragmentRectForGlyphAtIndex(0).y();
    marker.layoutManager.drawGlyphsForGlyphRange(
        painter, platform::TextRange(0, symbol->length()), QPointF(x, baseline - markerBaseline));
}
