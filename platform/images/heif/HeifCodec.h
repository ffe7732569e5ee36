#pragma once
// The HEIF reader over libheif, built as a library of its own (platform_heif)
// that platform_images loads on first use: libheif brings several large
// codec libraries that most processes never need.

#include "platform/images/HeifImage.h"

namespace platform::heifcodec {

bool isSupportedFileType(const QByteArray& bytes);
std::optional<QSize> pixelSize(const QByteArray& bytes);
QImage decode(const QByteArray& bytes);
QByteArray exifBlock(const QByteArray& bytes);

} // namespace platform::heifcodec

extern "C" const platform::HeifFunctions* qm_platform_heif_functions();
