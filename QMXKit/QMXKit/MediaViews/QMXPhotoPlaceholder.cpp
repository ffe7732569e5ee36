// The grey card with a picture glyph that stands for a photo whose
// picture is not here.

#include "QMXKit/MediaViews/QMXPhotoPlaceholder.h"

#include "core/entities/Attachments/Photos/QMPhoto.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

// Everything is painted into a premultiplied ARGB image, so the corners outside a rounded card can
// stay transparent. The card goes down first and the glyph over it, with strokes and radii scaled
// from `iconMagnitude`.
QImage QMXPhotoPlaceholderImage(QSize size, int iconMagnitude, int inset, qreal cornerRadius)
{
    // A width or height of zero or less gives a null image, so callers must be ready for one.
    if (size.isEmpty())
        return {};
    QImage card(size, QImage::Format_ARGB32_Premultiplied);
    card.fill(Qt::transparent);
    QPainter painter(&card);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor grey(0xE1, 0xE1, 0xE1);
    if (cornerRadius > 0) {
        QPainterPath rounded;
        rounded.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), cornerRadius, cornerRadius);
        painter.fillPath(rounded, grey);
    } else {
        painter.fillRect(card.rect(), grey);
    }
    // The picture glyph: a frame with a sun and a hill.
    const QRectF icon(std::max(0, inset), std::max(0, inset), iconMagnitude, iconMagnitude);
    const QColor ink(0x9a, 0x9a, 0x9a);
    painter.setPen(QPen(ink, std::max(1.0, iconMagnitude / 12.0)));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(icon.adjusted(1, 1, -1, -1), iconMagnitude / 8.0, iconMagnitude / 8.0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    // At magnitude 75 and inset 45 the icon spans 45 to 120, which puts the sun's centre at (69,
    // 70.5) with a radius of 7.5.
    painter.drawEllipse(QPointF(icon.left() + icon.width() * 0.32, icon.top() + icon.height() * 0.34),
        icon.width() * 0.1, icon.width() * 0.1);
    QPainterPath hill;
    hill.moveTo(icon.left() + icon.width() * 0.15, icon.bottom() - icon.height() * 0.18);
    hill.lineTo(icon.left() + icon.width() * 0.45, icon.top() + icon.height() * 0.5);
    hill.lineTo(icon.left() + icon.width() * 0.62, icon.top() + icon.height() * 0.66);
    hill.lineTo(icon.left() + icon.width() * 0.72, icon.top() + icon.height() * 0.56);
    hill.lineTo(icon.right() - icon.width() * 0.15, icon.bottom() - icon.height() * 0.18);
    hill.closeSubpath();
    painter.drawPath(hill);
    painter.end();
    // With square corners the opaque grey covers every pixel, so the alpha channel can be dropped.
    // A rounded card has to keep it for its corners.
    return cornerRadius > 0 ? card : card.convertToFormat(QImage::Format_RGB32);
}

QImage QMXPhotoPlaceholderImageForPhoto(QMPhoto* photo)
{
    if (!photo)
        return {};
    // The radius stays at its default of 0, so the result is opaque RGB32. A photo with no
    // recorded size ends in the null image of the empty-size check.
    return QMXPhotoPlaceholderImage(QSize(int(photo->widthValue()), int(photo->heightValue())), 75, 45);
}
