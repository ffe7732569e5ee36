// A widget part's ground: its colour, an optional covering picture kept in aspect, optionally
// blurred, painted on resize.
#include "widgets/QMWidgetSurface.h"

#include "widgets/QMWidgetStyle.h"

#include <QGraphicsBlurEffect>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QPainter>

namespace {

// Fills a widget with a colour and draws an optional covering picture over it. Scaling and
// blurring run once, in the first paint that needs them, and the result is kept in m_drawn; a new
// picture or a resize empties m_drawn so the next paint rebuilds it. The helper here blurs by
// rendering the picture through a throwaway graphics scene.
QPixmap blurred(const QPixmap& picture, double radius)
{
    // The blur runs over the picture grown by its radius on every side, so
    // the edges do not fade into transparency.
    QGraphicsScene scene;
    auto* item = new QGraphicsPixmapItem(picture);
    auto* blur = new QGraphicsBlurEffect;
    // The effect counts its radius in device pixels: 10 at a pixel ratio of 2 becomes 20.
    blur->setBlurRadius(radius * picture.devicePixelRatio());
    blur->setBlurHints(QGraphicsBlurEffect::QualityHint);
    item->setGraphicsEffect(blur);
    scene.addItem(item);
    QImage result(picture.size(), QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    const QRectF source(
        0, 0, picture.width() / picture.devicePixelRatio(), picture.height() / picture.devicePixelRatio());
    scene.render(&painter, QRectF(result.rect()), source);
    painter.end();
    QPixmap pixmap = QPixmap::fromImage(result);
    // Without the ratio a picture made for a 2x screen would be drawn at twice its size.
    pixmap.setDevicePixelRatio(picture.devicePixelRatio());
    return pixmap;
}

} // namespace

QMWidgetSurface::QMWidgetSurface(const QColor& color, QWidget* parent)
    : QWidget(parent)
    , m_color(color)
{
}

void QMWidgetSurface::setColor(const QColor& color)
{
    // m_drawn stays valid, since the colour is painted beneath it and is not part of it.
    m_color = color;
    update();
}

void QMWidgetSurface::setPicture(const QPixmap& picture, double blurRadius)
{
    m_picture = picture;
    m_blurRadius = blurRadius;
    m_drawn = QPixmap();
    update();
}

void QMWidgetSurface::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_drawn = QPixmap();
}

void QMWidgetSurface::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_color);
    if (m_picture.isNull())
        return;
    if (m_drawn.isNull()) {
        QPixmap source = m_picture;
        // Set on a copy, so m_picture keeps the ratio it came with.
        source.setDevicePixelRatio(devicePixelRatioF());
        m_drawn = QMAspectFilled(source, size());
        if (m_blurRadius > 0)
            m_drawn = blurred(m_drawn, m_blurRadius * QMWidgetPointScale());
    }
    painter.drawPixmap(0, 0, m_drawn);
}
