#pragma once
// Reading and writing the camera metadata the photo pipeline uses, in the
// property-dictionary layout of ImageMetadataKeys.h. Only the tags of the
// table in ExifMetadata.cpp are read or written; anything else in a file is
// ignored on reading and dropped on writing. exiv2 is loaded with its
// library on first use; when it cannot be loaded, no bytes carry readable
// metadata and writing fails.

#include "platform_images_export.h"
#include "platform/foundation/QMError.h"

#include <QByteArray>
#include <QVariantMap>

#include <optional>

namespace platform {

// Orientation and the Exif, TIFF and GPS groups of encoded image bytes (JPEG,
// PNG, TIFF, WebP). Groups without values are left out; bytes without
// readable metadata give an empty dictionary.
PLATFORM_IMAGES_EXPORT QVariantMap readImageMetadata(const QByteArray& encoded);
// The same for a raw Exif block: a TIFF header and its directories, as
// HEIF files carry it.
PLATFORM_IMAGES_EXPORT QVariantMap readExifBlock(const QByteArray& tiffBlock);

// The star rating (XMP "xmp:Rating", -1 rejected, 0 to 5) photo tools
// write into a picture; none when the bytes carry none.
PLATFORM_IMAGES_EXPORT std::optional<int> readImageRating(const QByteArray& encoded);

// `jpeg` with its metadata replaced by the tags of `metadata` (the top-level
// Orientation and the three groups); the pixels are untouched. An error when
// the bytes are no JPEG or a value cannot be written.
PLATFORM_IMAGES_EXPORT QMResult<QByteArray> writeJPEGMetadata(const QByteArray& jpeg, const QVariantMap& metadata);

struct PLATFORM_IMAGES_EXPORT ExifFunctions {
    QVariantMap (*readImageMetadata)(const QByteArray& encoded);
    QVariantMap (*readExifBlock)(const QByteArray& tiffBlock);
    std::optional<int> (*readImageRating)(const QByteArray& encoded);
    QMResult<QByteArray> (*writeJPEGMetadata)(const QByteArray& jpeg, const QVariantMap& metadata);
};

} // namespace platform
