#include "Quillmark/Timeline/QMXRoundedTextFieldCell.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

void QMXRoundedTextFieldCell::paintEvent(QPaintEvent* event)
{
    if (m_renderingLayer) {
        QLineEdit::paintEvent(event);
        return;
    }
    // A line edit paints on a painter of its own, so its drawing goes into
    // a layer first that is then clipped to the rounded shape.
    QImage layer(size() * devicePixelRatioF(), QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(devicePixelRatioF());
    layer.fill(Qt::transparent);
    m_renderingLayer = true;
    render(&layer, QPoint(), QRegion(), QWidget::DrawChildren);
    m_renderingLayer = false;

    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(rect()), 4, 4);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipPath(rounded);
    painter.drawImage(QPoint(0, 0), layer);
    if (hasFrame())
        painter.strokePath(rounded, QPen(QColor::fromRgbF(0.8f, 0.8f, 0.8f, 1.0f), 2));
}
