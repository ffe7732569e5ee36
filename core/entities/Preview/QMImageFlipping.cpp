// The image flip kept beside the preview formatting.

#include "core/entities/Preview/QMEntryPreviewGenerator.h"

#include <QImage>
#include <QPainter>
#include <QTransform>

QImage flipVertically(const QImage& image)
{
    if (image.isNull())
        return {};
    QImage flipped(image.size(), QImage::Format_ARGB32_Premultiplied);
    flipped.setDevicePixelRatio(image.devicePixelRatio());
    flipped.fill(Qt::transparent);
    QPainter painter(&flipped);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setOpacity(1.0);
    // Drawing into a flipped coordinate system: y runs from the bottom up.
    const qreal height = image.height() / image.devicePixelRatio();
    painter.setTransform(QTransform(1, 0, 0, -1, 0, height));
    painter.drawImage(QRectF(QPointF(0, 0), image.deviceIndependentSize()), image, QRectF(image.rect()));
    painter.end();
    return flipped;
}
