#pragma once
// Pictures for photo tests: marked JPEGs with chosen metadata, a GIF of any
// length and HEIC files when libheif can encode them.

#include "platform/images/ExifMetadata.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QVariantMap>

#include "platform/images/tests/HeicFixtures.h"

namespace phototest {

// Red top band (a quarter of the height), blue below: turns show.
inline QImage bandedImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(qRgb(0, 0, 255));
    for (int y = 0; y < qMax(1, height / 4); ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(255, 0, 0));
    return image;
}

inline QByteArray encodedImage(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A banded JPEG carrying `metadata` (ImageMetadataKeys layout).
inline QByteArray jpegWithMetadata(int width, int height, const QVariantMap& metadata)
{
    const QByteArray plain = encodedImage(bandedImage(width, height), "JPEG");
    return metadata.isEmpty() ? plain : platform::writeJPEGMetadata(plain, metadata).value();
}

// A one-pixel GIF padded after its trailer to `length` bytes (readers stop
// at the trailer).
inline QByteArray gifOfLength(qsizetype length)
{
    static const unsigned char pixel[] = { 'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0,
        0, 0x21, 0xF9, 4, 1, 0, 0, 0, 0, 0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 1, 0, 0x3B };
    QByteArray bytes(reinterpret_cast<const char*>(pixel), sizeof pixel);
    if (length > bytes.size())
        bytes.append(QByteArray(length - bytes.size(), '\0'));
    return bytes;
}

// A flat HEIC picture; empty when libheif has no HEVC encoder.
inline QByteArray heicOfSize(int width, int height)
{
    return heicfixtures::heicOfSize(width, height);
}

} // namespace phototest
