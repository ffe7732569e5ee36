// Recognising encoded image bytes' container format from their first bytes, never from a file name.
#include "platform/images/ImageFormat.h"

#include "platform/images/HeifImage.h"

namespace platform {

namespace {

// The length is passed separately because the TIFF signatures contain a zero byte, where a C
// string would end. The size is checked first, so bytes shorter than the signature never match.
bool imageBytesStartWith(const QByteArray& bytes, qsizetype offset, const char* signature, qsizetype length)
{
    return bytes.size() >= offset + length && bytes.mid(offset, length) == QByteArray(signature, length);
}

} // namespace

ImageFormat imageFormatOfData(const QByteArray& bytes)
{
    if (imageBytesStartWith(bytes, 0, "\xFF\xD8\xFF", 3))
        return ImageFormat::JPEG;
    if (imageBytesStartWith(bytes, 0, "\x89PNG\r\n\x1A\n", 8))
        return ImageFormat::PNG;
    if (imageBytesStartWith(bytes, 0, "GIF87a", 6) || imageBytesStartWith(bytes, 0, "GIF89a", 6))
        return ImageFormat::GIF;
    if (imageBytesStartWith(bytes, 0, "II*\0", 4) || imageBytesStartWith(bytes, 0, "MM\0*", 4))
        return ImageFormat::TIFF;
    // Bytes 4 to 7 hold the RIFF size, which differs per file and is skipped. Other RIFF files,
    // such as WAV, fail the second test.
    if (imageBytesStartWith(bytes, 0, "RIFF", 4) && imageBytesStartWith(bytes, 8, "WEBP", 4))
        return ImageFormat::WebP;
    // Two letters match easily by chance, so a minimum length is required too: the three bytes
    // "BMW" are not taken for a bitmap.
    if (imageBytesStartWith(bytes, 0, "BM", 2) && bytes.size() >= 26)
        return ImageFormat::BMP;
    // Only ISO media files ask the HEIF library, which loads on first use.
    if (imageBytesStartWith(bytes, 4, "ftyp", 4) && heifIsSupportedFileType(bytes))
        return ImageFormat::HEIF;
    // An "ftyp" file that the HEIF library rejects, such as an MP4 video, also ends here.
    return ImageFormat::Unknown;
}

QString imageFormatName(ImageFormat format)
{
    // The names also select the decoder in ImageSource's storedPixelReader, so they must stay
    // names that QImageReader knows.
    switch (format) {
    case ImageFormat::JPEG:
        return QStringLiteral("jpeg");
    case ImageFormat::PNG:
        return QStringLiteral("png");
    case ImageFormat::GIF:
        return QStringLiteral("gif");
    case ImageFormat::TIFF:
        return QStringLiteral("tiff");
    case ImageFormat::WebP:
        return QStringLiteral("webp");
    case ImageFormat::HEIF:
        return QStringLiteral("heic");
    case ImageFormat::BMP:
        return QStringLiteral("bmp");
    case ImageFormat::Unknown:
        break;
    }
    return {};
}

} // namespace platform
