// Tinting an image: the colour drawn over it with source-atop, so only its opaque shape changes.
#include "core/foundation/Appearance/QMImageTint.h"

#include <QPainter>

QImage tintedImage(const QImage& image, const QColor& color)
{
    if (image.isNull())
        return {};
    QImage tinted(image.size(), QImage::Format_ARGB32_Premultiplied);
    tinted.setDevicePixelRatio(image.devicePixelRatio());
    tinted.fill(Qt::transparent);
    QPainter painter(&tinted);
    painter.drawImage(QPoint(0, 0), image);
    painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    painter.fillRect(QRect(QPoint(0, 0), image.size()), color);
    painter.end();
    return tinted;
}
