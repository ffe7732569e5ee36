#pragma once
// HEIF (HEIC) reading through libheif: the primary image's displayed size,
// its pixels with the file's rotation and mirroring applied, and its Exif
// block.

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <optional>

namespace platform {

// Width and height of the primary image as displayed; none when the bytes
// are no readable HEIF file.
std::optional<QSize> heifPixelSize(const QByteArray& bytes);
// The primary image decoded to RGBA, turned as the file says; null on
// failure.
QImage heifDecode(const QByteArray& bytes);
// The first Exif block of the primary image from its TIFF header on (the
// block's leading offset removed); empty when there is none.
QByteArray heifExifBlock(const QByteArray& bytes);

} // namespace platform
