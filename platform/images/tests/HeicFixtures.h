#pragma once
// HEIC files of a flat blue picture, written with libheif's HEVC encoder, for the
// tests of the image library and of the photo attachments.

#include <QByteArray>

#include <libheif/heif.h>

namespace heicfixtures {

inline heif_error appendHeicFixtureBytes(heif_context*, const void* data, size_t size, void* target)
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
            pixels[y * stride + x] = uint8_t(x % 3 == 2 ? 200 : 40);
    heif_encoder* encoder = nullptr;
    heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder);
    QByteArray bytes;
    if (encoder) {
        heif_encoder_set_lossy_quality(encoder, 30);
        if (heif_context_encode_image(context, image, encoder, nullptr, nullptr).code == heif_error_Ok) {
            heif_writer writer { 1, &appendHeicFixtureBytes };
            heif_context_write(context, &writer, &bytes);
        }
        heif_encoder_release(encoder);
    }
    heif_image_release(image);
    heif_context_free(context);
    return bytes;
}

} // namespace heicfixtures
