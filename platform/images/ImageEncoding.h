#pragma once
// Encoding decoded images as JPEG or PNG bytes. Any thread.

#include <QByteArray>
#include <QImage>

namespace platform {

// JPEG bytes at `quality` (0 lowest .. 1 best, clamped); no metadata. Empty
// for a null image or a failed encoding.
QByteArray encodeJPEG(const QImage& image, double quality);
// PNG bytes without extra properties; empty on failure.
QByteArray encodePNG(const QImage& image);

} // namespace platform
