// The three map pin layers drawn in code: "map-pin-shadow", "map-pin-color" and "map-pin-entry".
#include "QMXKit/Map/QMXMapPinImages.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>

namespace {

// Draws each pin layer on first request and keeps it by name for the life of the process. The
// shadow and the coloured shape share one outline, pinPath, differing only in inset, so they line
// up when stacked. The hash has no lock, so calls must not overlap between threads.
constexpr qreal kPinImageScale = 2;

// A round head over a point at the bottom middle.
QPainterPath pinPath(qreal inset)
{
    const qreal w = kQMXMapPinSize.width();
    const qreal h = kQMXMapPinSize.height();
    // Inset 0 gives radius 11 and a tip at y = 31; a negative inset enlarges the outline.
    const qreal radius = w / 2 - 1 - inset;
    const QPointF centre(w / 2, w / 2);
    QPainterPath path;
    path.moveTo(w / 2, h - 1 - inset);
    path.cubicTo(QPointF(w / 2 - radius * 0.35, h * 0.72), QPointF(centre.x() - radius, centre.y() + radius * 0.75),
        QPointF(centre.x() - radius, centre.y()));
    // Starts at the left point where the curve ended and sweeps clockwise over the top to the
    // right point, so no joining line appears.
    path.arcTo(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius), 180, -180);
    path.cubicTo(QPointF(centre.x() + radius, centre.y() + radius * 0.75), QPointF(w / 2 + radius * 0.35, h * 0.72),
        QPointF(w / 2, h - 1 - inset));
    path.closeSubpath();
    return path;
}

QImage blankPinImage()
{
    // 48 by 64 pixels. With the ratio set to 2, painting still uses 24 by 32 points. A new QImage
    // has undefined pixels, hence the transparent fill.
    QImage image(kQMXMapPinSize * kPinImageScale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(kPinImageScale);
    image.fill(Qt::transparent);
    return image;
}

QImage drawPinImage(const QString& name)
{
    QImage image = blankPinImage();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal w = kQMXMapPinSize.width();
    if (name == QLatin1String("map-pin-shadow")) {
        painter.setPen(Qt::NoPen);
        // Insets of -1.5, -1 and -0.5 give radii 12.5, 12 and 11.5. The faint fills add up where
        // they overlap, so the shadow fades outwards.
        for (int ring = 3; ring >= 1; --ring) {
            painter.setBrush(QColor(0, 0, 0, 28));
            painter.drawPath(pinPath(-ring * 0.5).translated(0, 0.8));
        }
    } else if (name == QLatin1String("map-pin-color")) {
        // The pen straddles the outline and adds half a point: 11 + 0.5 stays within the half
        // width of 12.
        painter.setPen(QPen(QColor(255, 255, 255), 1));
        painter.setBrush(QColor(255, 255, 255));
        painter.drawPath(pinPath(0));
    } else if (name == QLatin1String("map-pin-entry")) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255));
        const qreal radius = w / 2 - 5;
        painter.drawEllipse(QPointF(w / 2, w / 2), radius, radius);
    } else {
        return {};
    }
    return image;
}

} // namespace

QImage QMXMapPinImage(const QString& name)
{
    static QHash<QString, QImage> images;
    const auto found = images.constFind(name);
    if (found != images.constEnd())
        return *found;
    const QImage image = drawPinImage(name);
    // Unknown names are not stored, so the hash holds at most the three layers.
    if (!image.isNull())
        images.insert(name, image);
    return image;
}
