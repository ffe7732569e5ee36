#pragma once
// The container format of encoded image bytes, recognised from their first
// bytes (never from a file name).

#include <QByteArray>
#include <QString>

namespace platform {

enum class ImageFormat { Unknown, JPEG, PNG, GIF, TIFF, WebP, HEIF, BMP };

// The format whose signature `bytes` begin with; Unknown for anything else.
ImageFormat imageFormatOfData(const QByteArray& bytes);

// "jpeg", "png", "gif", "tiff", "webp", "heic", "bmp"; "" for Unknown.
QString imageFormatName(ImageFormat format);

} // namespace platform
