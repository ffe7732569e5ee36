#pragma once
// Drawing images by content mode, with rounded clipping, aspect-fill
// cropping and nine-part scaling, a mirrored copy and two image questions.
// Destinations are in the painter's coordinates, which are flipped (y grows
// downwards), so modes 5 and 6 are the top and bottom centres, 7 and 8 the
// left and right centres, 9 to 12 the top-left, top-right, bottom-left and
// bottom-right corners.
//
// Content modes: 0, 3 and any value outside 1–12 scale to the rectangle; 1
// fits (aspect fit), 2 fills (aspect fill, not clipped), 4 centres at the
// image's own size; 5–12 place the image at its own size, clipped to the
// rectangle. Fit and fill compare only the image's own width and height.

#include "qmxkit_export.h"
#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

class QPainter;

// The rectangle the image is drawn into for the mode.
QMXKIT_EXPORT QRectF QMXContentModeRect(const QSizeF& imageSize, const QRectF& rect, int contentMode);
// Draws the whole image into the mode's rectangle at the opacity (the
// clipped modes clip to `rect`). An image exactly the rectangle's size goes
// straight into it.
QMXKIT_EXPORT void QMXDrawImageInRect(
    QPainter& painter, const QImage& image, const QRectF& rect, int contentMode, double alpha = 1);
// The same, clipped to a rounded rectangle of the radius (none for 0).
QMXKIT_EXPORT void QMXDrawImageInRectWithRadius(
    QPainter& painter, const QImage& image, const QRectF& rect, double radius, int contentMode = 0);

// A rounded rectangle of a non-zero radius.
QMXKIT_EXPORT QPainterPath QMXRoundedRectPath(const QRectF& rect, float radius);
// The part of an image of `imageRect` that fills `destination` without
// letterboxing; a portrait image's crop moves towards its top.
QMXKIT_EXPORT QRectF QMXScaleAspectFillRect(const QRectF& destination, const QRectF& imageRect);
// Draws that part of the image into the rectangle, clipped to the radius.
QMXKIT_EXPORT void QMXDrawScaledAspectFilledInRect(
    QPainter& painter, const QImage& image, const QRectF& rect, double radius);
// Nine-part scaling: the corners kept, the edges and centre stretched. The
// points are in the image's upward coordinates: (left, top) and (right,
// bottom) cut it into its nine pieces.
QMXKIT_EXPORT void QMXDrawNinePartScaledInRect(
    QPainter& painter, const QImage& image, const QRectF& rect, const QPointF& topLeft, const QPointF& bottomRight);

// A mirror image (right to left); the image itself when it has no width or
// height.
QMXKIT_EXPORT QImage QMXFlippedRightToLeft(const QImage& image);
// Whether encoded image bytes hold more than one frame.
QMXKIT_EXPORT bool QMXIsAnimatedImageData(const QByteArray& data);
// Whether the image has an alpha channel.
QMXKIT_EXPORT bool QMXImageHasAlpha(const QImage& image);
