// The entries' map pin: tinted in the journal's colour with the entry count on its head.
#include "QMXKit/Map/QMXClusteredAnnotationView.h"

#include "QMXKit/Layout/QMXTextScale.h"
#include "QMXKit/Map/QMXMapPinImages.h"

#include "core/foundation/Appearance/QMColor.h"
#include "core/foundation/Appearance/QMImageTint.h"

#include <QFontMetricsF>
#include <QPainter>

// Paints a pin as three stacked images with the entry count on top. The tinted layer is kept in
// m_colorImage, which setColor renews and colorImage fills on first use, so repainting does not
// tint again. Both setters only store their value and schedule a repaint.
QMXClusteredAnnotationView::QMXClusteredAnnotationView(
    const QMMAnnotationRef& annotation, const QString& reuseIdentifier, QWidget* parent)
    : QMMAnnotationView(annotation, reuseIdentifier, parent)
    , m_defaultColor(RGBHex(0xC27BD2))
{
    // Must come before the centre offset, which reads height(): 32 gives -16.
    resize(kQMXMapPinSize);
    // The tip of the pin stands on the place.
    setCenterOffset(QPointF(0, -0.5 * height()));
    setRightCalloutOffset(QPointF(2, 0));
}

QMXClusteredAnnotationView::~QMXClusteredAnnotationView() = default;

QImage QMXClusteredAnnotationView::entryAnnotationImageForColor(const QColor& color)
{
    return tintedImage(QMXMapPinImage(QStringLiteral("map-pin-color")), color);
}

void QMXClusteredAnnotationView::setColor(const QColor& color)
{
    m_color = color;
    // effectiveColor reads m_color, so the new colour has to be stored before this line. An
    // invalid one tints with the default.
    m_colorImage = entryAnnotationImageForColor(effectiveColor());
    update();
}

QImage QMXClusteredAnnotationView::colorImage()
{
    // Null until setColor or an earlier paint has filled it.
    if (m_colorImage.isNull())
        m_colorImage = entryAnnotationImageForColor(effectiveColor());
    return m_colorImage;
}

void QMXClusteredAnnotationView::setEntryCount(qint64 count)
{
    m_entryCount = count;
    update();
}

void QMXClusteredAnnotationView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    // The order matters: the shadow lies under the tinted shape, and the disc covers the middle of
    // that shape so the count stays readable in the same colour.
    painter.drawImage(bounds, QMXMapPinImage(QStringLiteral("map-pin-shadow")));
    painter.drawImage(bounds, colorImage());
    painter.drawImage(bounds, QMXMapPinImage(QStringLiteral("map-pin-entry")));
    QFont font = painter.font();
    font.setBold(true);
    // 999 is written at 8 points and 1000 at 6, each times the font scale, so that four digits
    // take less width.
    font.setPointSizeF((m_entryCount >= 1000 ? 6 : 8) * QMXFontScale());
    painter.setFont(font);
    painter.setPen(effectiveColor());
    const QString text = QString::number(m_entryCount);
    const QFontMetricsF metrics(font);
    const QSizeF size(metrics.horizontalAdvance(text), metrics.height());
    // Measured with the font set above, so the box fits the text and left alignment still centres
    // it. On a 24 by 32 pin, text 10 wide starts at x = 12 - 5 = 7 and y = 6.4 + 1 = 7.4.
    const QRectF textRect(
        bounds.center().x() - size.width() / 2, 0.2 * bounds.height() + 1, size.width(), size.height());
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignTop, text);
}
