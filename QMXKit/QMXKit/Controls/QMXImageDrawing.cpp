// Drawing images by content mode: rounded clipping, aspect-fill cropping, nine-patch scaling,
// mirrored copies and image questions.
#include "QMXKit/Controls/QMXImageDrawing.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>

#include <cmath>

bool QMXContentModeClips(QMXContentMode mode)
{
    // This is a range check on the enum's numbers, 5 to 12, so a mode added between them would
    // clip too. `center` (4) also keeps the image's own size but lies outside the range and is not
    // clipped.
    return mode >= QMXContentMode::top && mode <= QMXContentMode::bottomRight;
}

// The longer side of the image decides which side of the rectangle is matched, and the other
// follows from the aspect. A 400 × 200 image fitted into 100 × 100 becomes 100 × 50, placed 25
// down; filling gives 200 × 100, placed 50 to the left of the rectangle's edge.
QRectF QMXContentModeRect(const QSizeF& i, const QRectF& r, QMXContentMode mode)
{
    const bool wide = i.width() > i.height();
    // Flooring the offset keeps the image on whole units from the rectangle's corner: 101 wide in
    // 200 starts at 49, not 49.5. An image larger than the rectangle gets a negative offset and
    // sticks out on both sides.
    const auto centred = [&](const QSizeF& s) {
        return QRectF(r.x() + std::floor(r.width() * 0.5 - s.width() * 0.5),
            r.y() + std::floor(r.height() * 0.5 - s.height() * 0.5), s.width(), s.height());
    };
    switch (mode) {
    case QMXContentMode::aspectFit:
        return centred(wide ? QSizeF(r.width(), std::floor(r.width() * i.height() / i.width()))
                            : QSizeF(std::floor(r.height() * i.width() / i.height()), r.height()));
    case QMXContentMode::aspectFill:
        return centred(wide ? QSizeF(std::floor(r.height() * i.width() / i.height()), r.height())
                            : QSizeF(r.width(), std::floor(r.width() * i.height() / i.width())));
    case QMXContentMode::center:
        return centred(i);
    case QMXContentMode::top:
        return QRectF(r.x() + std::floor(r.width() * 0.5 - i.width() * 0.5), r.y(), i.width(), i.height());
    case QMXContentMode::bottom:
        return QRectF(r.x() + std::floor(r.width() * 0.5 - i.width() * 0.5),
            r.y() + std::floor(r.height() - i.height()), i.width(), i.height());
    case QMXContentMode::left:
        return QRectF(r.x(), r.y() + std::floor(r.height() * 0.5 - i.height() * 0.5), i.width(), i.height());
    case QMXContentMode::right:
        return QRectF(r.x() + (r.width() - i.width()), r.y() + std::floor(r.height() * 0.5 - i.height() * 0.5),
            i.width(), i.height());
    case QMXContentMode::topLeft:
        return QRectF(r.topLeft(), i);
    case QMXContentMode::topRight:
        return QRectF(r.x() + r.width() - i.width(), r.y(), i.width(), i.height());
    case QMXContentMode::bottomLeft:
        return QRectF(r.x(), r.y() + std::floor(r.height() - i.height()), i.width(), i.height());
    case QMXContentMode::bottomRight:
        return QRectF(r.x() + (r.width() - i.width()), r.y() + (r.height() - i.height()), i.width(), i.height());
    case QMXContentMode::scaleToFill:
    case QMXContentMode::redraw:
        break;
    }
    return r;
}

void QMXDrawImageInRect(QPainter& painter, const QImage& image, const QRectF& rect, QMXContentMode mode, double alpha)
{
    if (image.isNull())
        return;
    // Sizes are in logical units: 200 × 100 pixels at a device pixel ratio of 2 count as 100 × 50.
    const QSizeF size = image.deviceIndependentSize();
    painter.save();
    // The opacity multiplies what the painter already has, so 0.5 on a painter at 0.5 draws at
    // 0.25. The save and restore around it also undo the hint and the clip.
    painter.setOpacity(painter.opacity() * alpha);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (size == rect.size()) {
        painter.drawImage(rect, image);
    } else {
        // Intersecting keeps a clip the caller has set, such as the rounded one from
        // QMXDrawImageInRectWithRadius(); replacing it would bring the square corners back.
        if (QMXContentModeClips(mode))
            painter.setClipRect(rect, Qt::IntersectClip);
        painter.drawImage(QMXContentModeRect(size, rect, mode), image);
    }
    painter.restore();
}

void QMXDrawImageInRectWithRadius(
    QPainter& painter, const QImage& image, const QRectF& rect, double radius, QMXContentMode mode)
{
    painter.save();
    if (radius != 0)
        painter.setClipPath(QMXRoundedRectPath(rect, float(radius)), Qt::IntersectClip);
    QMXDrawImageInRect(painter, image, rect, mode);
    painter.restore();
}

QPainterPath QMXRoundedRectPath(const QRectF& rect, float radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// Compares the two aspects and cuts the image's surplus side. For a 100 × 100 destination, a 400 ×
// 200 image has b = 2 over a = 1 and gives a 200 × 200 crop at x = 100. Both rectangles need a
// height above zero, as the aspects divide by it.
QRectF QMXScaleAspectFillRect(const QRectF& destination, const QRectF& imageRect)
{
    const double a = destination.width() / destination.height();
    const double W = imageRect.width();
    const double H = imageRect.height();
    const double b = W / H;
    QRectF crop;
    if (b > a) {
        const double height = std::floor(H);
        const double width = std::floor(height * a);
        crop = QRectF(std::floor((W - width) * 0.5), 0, width, height);
    } else {
        const double width = std::floor(W);
        const double height = std::floor(width / a);
        crop = QRectF(0, std::floor((H - height) * 0.5), width, height);
    }
    // A 100 × 300 portrait cropped to 100 × 100 starts centred at y = 100 and moves by 100 to the
    // power 0.89, about 60, to y = 160. The exponent below 1 keeps the move no larger than the
    // centring offset, so the crop cannot leave the image.
    if (b < 1) {
        // Upward coordinates: the crop moves towards a portrait's top.
        crop.moveTop(std::max(0.0, crop.y() + std::pow(std::floor((H - crop.height()) * 0.5), 0.89)));
    }
    return crop;
}

void QMXDrawScaledAspectFilledInRect(QPainter& painter, const QImage& image, const QRectF& rect, double radius)
{
    if (image.isNull())
        return;
    painter.save();
    if (radius != 0)
        painter.setClipPath(QMXRoundedRectPath(rect, float(radius)), Qt::IntersectClip);
    const QSizeF size = image.deviceIndependentSize();
    const QRectF upward
        = QMXScaleAspectFillRect(rect, QRectF(0, 0, std::floor(size.width()), std::floor(size.height())));
    // The crop is in upward coordinates; QImage rows run downwards.
    const double scale = image.devicePixelRatio();
    // A crop at y = 160, 100 high, in an image 300 high starts 300 - 160 - 100 = 40 rows from the
    // top. The source rectangle of drawImage() is in image pixels, hence the scale.
    const QRectF source((upward.x()) * scale, (size.height() - upward.y() - upward.height()) * scale,
        upward.width() * scale, upward.height() * scale);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(rect, image, source);
    painter.restore();
}

// The cuts must satisfy L ≤ R and B ≤ T, because y grows upwards in the image here. A 30 × 30
// image cut at (10, 20) and (20, 10) has borders of 10 on each side; drawn into 100 × 50, its
// centre stretches to 80 × 30.
void QMXDrawNinePartScaledInRect(
    QPainter& painter, const QImage& image, const QRectF& rect, const QPointF& topLeft, const QPointF& bottomRight)
{
    if (image.isNull())
        return;
    const QSizeF size = image.deviceIndependentSize();
    const double W = size.width();
    const double H = size.height();
    const double L = topLeft.x();
    const double T = topLeft.y();
    const double R = bottomRight.x();
    const double B = bottomRight.y();
    // Upward source parts → downward image rows: y' = H − (y + height).
    const auto piece = [&](double x, double y, double w, double h) {
        const double s = image.devicePixelRatio();
        return QRectF(x * s, (H - (y + h)) * s, w * s, h * s);
    };
    const double left = L;
    const double right = W - R;
    const double top = H - T;
    const double bottom = B;
    // A rectangle too small for both borders gets no middle piece, rather than one of negative
    // size; the corners keep their size.
    const double midW = std::max(0.0, rect.width() - left - right);
    const double midH = std::max(0.0, rect.height() - top - bottom);
    const double x0 = rect.x(), x1 = x0 + left, x2 = x1 + midW;
    const double y0 = rect.y(), y1 = y0 + top, y2 = y1 + midH;
    const struct {
        QRectF destination;
        QRectF source;
    } parts[] = {
        { QRectF(x0, y0, left, top), piece(0, T, L, H - T) },
        { QRectF(x1, y0, midW, top), piece(L, T, R - L, H - T) },
        { QRectF(x2, y0, right, top), piece(R, T, W - R, H - T) },
        { QRectF(x0, y1, left, midH), piece(0, B, L, T - B) },
        { QRectF(x1, y1, midW, midH), piece(L, B, R - L, T - B) },
        { QRectF(x2, y1, right, midH), piece(R, B, W - R, T - B) },
        { QRectF(x0, y2, left, bottom), piece(0, 0, L, B) },
        { QRectF(x1, y2, midW, bottom), piece(L, 0, R - L, B) },
        { QRectF(x2, y2, right, bottom), piece(R, 0, W - R, B) },
    };
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const auto& part : parts) {
        // An empty source would not draw nothing: QPainter takes it as the rest of the image. Cuts
        // on the image's edge, such as L = 0, do give such pieces.
        if (!part.destination.isEmpty() && !part.source.isEmpty())
            painter.drawImage(part.destination, image, part.source);
    }
    painter.restore();
}

QImage QMXFlippedRightToLeft(const QImage& image)
{
    if (image.width() == 0 || image.height() == 0)
        return image;
    QImage mirrored = image.mirrored(true, false);
    // The ratio keeps the copy's logical size equal to the original's, so it lays out the same.
    mirrored.setDevicePixelRatio(image.devicePixelRatio());
    return mirrored;
}

bool QMXIsAnimatedImageData(const QByteArray& data)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // QImageReader gives 0 for formats without animation and -1 on an error, so still images and
    // unreadable bytes both answer false. The buffer is declared first because the reader uses it
    // until its end.
    return reader.imageCount() > 1;
}

bool QMXImageHasAlpha(const QImage& image)
{
    // This asks about the pixel format, not the pixels: a fully opaque image stored with an alpha
    // channel answers true.
    return image.hasAlphaChannel();
}
