#pragma once
// An image in one colour: the image's opaque shape filled with the colour,
// its transparent parts kept (drawn over the image with source-atop).

#include "qmcorefoundation_export.h"
#include <QColor>
#include <QImage>

// The same size as `image`; a null image stays null.
QMCOREFOUNDATION_EXPORT QImage tintedImage(const QImage& image, const QColor& color);
