#pragma once
// Encoding decoded images as JPEG or PNG bytes. Any thread.

#include "platform_images_export.h"
#include <QByteArray>
#include <QImage>

namespace platform {

// JPEG bytes at `quality` (0 lowest .. 1 best, clamped); no metadata. Empty
// for a null image or a failed encoding.
PLATFORM_IMAGES_EXPORT QByteArray encodeJPEG(const QImage& image, double quality);
// PNG bytes without extra properties; empty on failure.
PLATFORM_IMAGES_EXPORT QByteArray encodePNG(const QImage& image);

} // namespace platform
