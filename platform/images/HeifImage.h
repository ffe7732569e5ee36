#pragma once
// HEIF (HEIC) reading through libheif: the primary image's displayed size,
// its pixels with the file's rotation and mirroring applied, and its Exif
// block. libheif is loaded with its library on first use; when it cannot be
// loaded, HEIF files read as unreadable.

#include "platform_images_export.h"
#include <QByteArray>
#include <QImage>
#include <QSize>

#include <optional>

namespace platform {

// Whether the bytes (an ISO media file) are a HEIF image libheif reads.
PLATFORM_IMAGES_EXPORT bool heifIsSupportedFileType(const QByteArray& bytes);

// Width and height of the primary image as displayed; none when the bytes
// are no readable HEIF file.
PLATFORM_IMAGES_EXPORT std::optional<QSize> heifPixelSize(const QByteArray& bytes);
// The primary image decoded to RGBA, turned as the file says; null on
// failure.
PLATFORM_IMAGES_EXPORT QImage heifDecode(const QByteArray& bytes);
// The first Exif block of the primary image from its TIFF header on (the
// block's leading offset removed); empty when there is none.
PLATFORM_IMAGES_EXPORT QByteArray heifExifBlock(const QByteArray& bytes);

struct PLATFORM_IMAGES_EXPORT HeifFunctions {
    bool (*isSupportedFileType)(const QByteArray& bytes);
    std::optional<QSize> (*pixelSize)(const QByteArray& bytes);
    QImage (*decode)(const QByteArray& bytes);
    QByteArray (*exifBlock)(const QByteArray& bytes);
};

} // namespace platform
