#pragma once
// Pictures for photo tests: marked JPEGs with chosen metadata, a GIF of any
// length and HEIC files when libheif can encode them.

#include "platform/images/ExifMetadata.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QVariantMap>

#include <libheif/heif.h>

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
    static const unsigned char pixel[] = { 'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0xFF, 0xFF,
                                           0xFF, 0, 0, 0, 0x21, 0xF9, 4, 1, 0, 0, 0, 0, 0x2C, 0, 0, 0, 0, 1, 0,
                                           1, 0, 0, 2, 2, 0x44, 1, 0, 0x3B };
    QByteArray bytes(reinterpret_cast<const char*>(pixel), sizeof pixel);
    if (length > bytes.size())
        bytes.append(QByteArray(length - bytes.size(), '\0'));
    return bytes;
}

inline heif_error appendPhotoHeifBytes(heif_context*, const void* data, size_t size, void* target)
{
    static_cast<QByteArray*>(target)->append(static_cast<const char*>(data), qsizetype(size));
    return heif_error { heif_error_Ok, heif_suberror_Unspecified, "" };
}

// A flat HEIC picture; empty when libheif has no HEVC encoder.
inline QByteArray heicOfSize(int width, int height)
{
    if (!heif_have_encoder_for_format(heif_compression_HEVC))
        return {};
    heif_context* context = heif_context_alloc();
    heif_image* image = nullptr;
    heif_image_create(width, height, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image);
    heif_image_add_plane(image, heif_channel_interleaved, width, height, 8);
    int stride = 0;
    uint8_t* pixels = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width * 3; ++x)
            pixels[y * stride + x] = uint8_t(x % 3 == 1 ? 180 : 60);
    heif_encoder* encoder = nullptr;
    heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder);
    QByteArray bytes;
    if (encoder) {
        heif_encoder_set_lossy_quality(encoder, 30);
        if (heif_context_encode_image(context, image, encoder, nullptr, nullptr).code == heif_error_Ok) {
            heif_writer writer { 1, &appendPhotoHeifBytes };
            heif_context_write(context, &writer, &bytes);
        }
        heif_encoder_release(encoder);
    }
    heif_image_release(image);
    heif_context_free(context);
    return bytes;
}

} // namespace phototest
