// Encoding decoded images as JPEG or PNG bytes.
#include "platform/images/ImageEncoding.h"

#include <QBuffer>
#include <QImageWriter>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

QByteArray encodeImageAs(const QImage& image, const char* format, int quality)
{
    if (image.isNull())
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (quality >= 0)
        writer.setQuality(quality);
    // JPEG has no alpha: flatten onto opaque pixels first.
    const QImage source = (qstrcmp(format, "jpeg") == 0 && image.hasAlphaChannel())
        ? image.convertToFormat(QImage::Format_RGB32)
        : image;
    if (!writer.write(source))
        return {};
    return bytes;
}

} // namespace

QByteArray encodeJPEG(const QImage& image, double quality)
{
    const int percent = int(std::lround(std::clamp(quality, 0.0, 1.0) * 100));
    return encodeImageAs(image, "jpeg", percent);
}

QByteArray encodePNG(const QImage& image)
{
    return encodeImageAs(image, "png", -1);
}

} // namespace platform
