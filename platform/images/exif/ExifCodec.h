#pragma once
// The camera metadata reader and writer over exiv2, built as a library of its
// own (platform_exif) that platform_images loads on first use: most processes
// never read a photo's metadata, and exiv2 is among the largest libraries a
// process would otherwise load and relocate at every start.

#include "platform/images/ExifMetadata.h"

namespace platform::exifcodec {

QVariantMap readImageMetadata(const QByteArray& encoded);
QVariantMap readExifBlock(const QByteArray& tiffBlock);
std::optional<int> readImageRating(const QByteArray& encoded);
QMResult<QByteArray> writeJPEGMetadata(const QByteArray& jpeg, const QVariantMap& metadata);

} // namespace platform::exifcodec

extern "C" const platform::ExifFunctions* qm_platform_exif_functions();
