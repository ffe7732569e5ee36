#pragma once
// The container format of encoded image bytes, recognised from their first
// bytes (never from a file name).

#include "platform_images_export.h"
#include <QByteArray>
#include <QString>

namespace platform {

enum class ImageFormat { Unknown, JPEG, PNG, GIF, TIFF, WebP, HEIF, BMP };

// The format whose signature `bytes` begin with; Unknown for anything else.
PLATFORM_IMAGES_EXPORT ImageFormat imageFormatOfData(const QByteArray& bytes);

// "jpeg", "png", "gif", "tiff", "webp", "heic", "bmp"; "" for Unknown.
PLATFORM_IMAGES_EXPORT QString imageFormatName(ImageFormat format);

} // namespace platform
