#pragma once
// Drawing images by content mode, with rounded clipping, aspect-fill
// cropping and nine-part scaling, a mirrored copy and two image questions.
// Destinations are in the painter's coordinates, which are flipped (y grows
// downwards).

#include "qmxkitbase_export.h"
#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

class QPainter;

// How an image is placed in a rectangle. The numbers are stored and handed
// over as plain integers, so every value keeps its number; a value outside
// these scales to the rectangle like `scaleToFill`.
enum class QMXContentMode : int {
    scaleToFill = 0,
    // Whole image, aspect kept, centred.
    aspectFit = 1,
    // Covers the rectangle, aspect kept, centred, not clipped.
    aspectFill = 2,
    // Scales to the rectangle, as `scaleToFill`.
    redraw = 3,
    // The image's own size, centred.
    center = 4,
    // The rest place the image at its own size, clipped to the rectangle.
    top = 5,
    bottom = 6,
    left = 7,
    right = 8,
    topLeft = 9,
    topRight = 10,
    bottomLeft = 11,
    bottomRight = 12,
};

// Whether the mode places the image at its own size and clips it.
QMXKITBASE_EXPORT bool QMXContentModeClips(QMXContentMode mode);
// The rectangle the image is drawn into for the mode. Fit and fill compare
// only the image's own width and height.
QMXKITBASE_EXPORT QRectF QMXContentModeRect(const QSizeF& imageSize, const QRectF& rect, QMXContentMode contentMode);
// Draws the whole image into the mode's rectangle at the opacity (the
// clipped modes clip to `rect`). An image exactly the rectangle's size goes
// straight into it.
QMXKITBASE_EXPORT void QMXDrawImageInRect(
    QPainter& painter, const QImage& image, const QRectF& rect, QMXContentMode contentMode, double alpha = 1);
// The same, clipped to a rounded rectangle of the radius (none for 0).
QMXKITBASE_EXPORT void QMXDrawImageInRectWithRadius(QPainter& painter, const QImage& image, const QRectF& rect,
    double radius, QMXContentMode contentMode = QMXContentMode::scaleToFill);

// A rounded rectangle of a non-zero radius.
QMXKITBASE_EXPORT QPainterPath QMXRoundedRectPath(const QRectF& rect, float radius);
// The part of an image of `imageRect` that fills `destination` without
// letterboxing; a portrait image's crop moves towards its top.
QMXKITBASE_EXPORT QRectF QMXScaleAspectFillRect(const QRectF& destination, const QRectF& imageRect);
// Draws that part of the image into the rectangle, clipped to the radius.
QMXKITBASE_EXPORT void QMXDrawScaledAspectFilledInRect(
    QPainter& painter, const QImage& image, const QRectF& rect, double radius);
// Nine-part scaling: the corners kept, the edges and centre stretched. The
// points are in the image's upward coordinates: (left, top) and (right,
// bottom) cut it into its nine pieces.
QMXKITBASE_EXPORT void QMXDrawNinePartScaledInRect(
    QPainter& painter, const QImage& image, const QRectF& rect, const QPointF& topLeft, const QPointF& bottomRight);

// A mirror image (right to left); the image itself when it has no width or
// height.
QMXKITBASE_EXPORT QImage QMXFlippedRightToLeft(const QImage& image);
// Whether encoded image bytes hold more than one frame.
QMXKITBASE_EXPORT bool QMXIsAnimatedImageData(const QByteArray& data);
// Whether the image has an alpha channel.
QMXKITBASE_EXPORT bool QMXImageHasAlpha(const QImage& image);
