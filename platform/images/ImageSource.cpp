// Opening image bytes or files: the format, the first image's pixel size and properties from its
// headers, and decoding on request.
#include "platform/images/ImageSource.h"

#include "platform/images/ExifMetadata.h"
#include "platform/images/HeifImage.h"
#include "platform/images/ImageMetadataKeys.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

namespace platform {

namespace {

// Opens a reader on `bytes` that reports the stored pixels, untransformed.
std::unique_ptr<QImageReader> storedPixelReader(QBuffer& buffer, ImageFormat format)
{
    // The reader keeps only a pointer to the buffer, so the caller must keep both the buffer and
    // its byte array alive for as long as it uses the reader.
    buffer.open(QIODevice::ReadOnly);
    auto reader = std::make_unique<QImageReader>(&buffer, imageFormatName(format).toLatin1());
    // The Orientation tag is reported to callers; turning the pixels here as well would make them
    // rotate the picture twice.
    reader->setAutoTransform(false);
    return reader;
}

} // namespace

std::optional<ImageSource> ImageSource::fromData(QByteArray bytes)
{
    // The format is taken before the bytes are moved away below.
    const ImageFormat format = imageFormatOfData(bytes);
    if (format == ImageFormat::Unknown)
        return std::nullopt;
    return ImageSource(std::move(bytes), format);
}

std::optional<ImageSource> ImageSource::fromFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    // readAll returns what it got before a failure, so a read error shows only in the file's error
    // state.
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return fromData(std::move(bytes));
}

std::optional<QSize> ImageSource::pixelSize() const
{
    if (m_format == ImageFormat::HEIF)
        return heifPixelSize(m_data);
    // QBuffer needs a non-const array, and this method is const; the copy shares its bytes with
    // `m_data`.
    QByteArray bytes = m_data;
    QBuffer buffer(&bytes);
    const auto reader = storedPixelReader(buffer, m_format);
    const QSize size = reader->size();
    if (!size.isValid() || size.isEmpty())
        return std::nullopt;
    return size;
}

std::optional<QVariantMap> ImageSource::properties() const
{
    // A readable size is the condition for any result, so damaged headers give none instead of a
    // dictionary without dimensions.
    const std::optional<QSize> size = pixelSize();
    if (!size)
        return std::nullopt;
    QVariantMap properties;
    switch (m_format) {
    case ImageFormat::HEIF:
        properties = readExifBlock(heifExifBlock(m_data));
        // The decoder has already turned the picture.
        properties.remove(imagekeys::Orientation);
        break;
    case ImageFormat::GIF:
    case ImageFormat::BMP:
        break;
    default:
        properties = readImageMetadata(m_data);
        break;
    }
    // The size goes in after the switch, because its cases assign the whole map and would discard
    // earlier entries.
    properties.insert(imagekeys::PixelWidth, size->width());
    properties.insert(imagekeys::PixelHeight, size->height());
    return properties;
}

QImage ImageSource::decode() const
{
    if (m_format == ImageFormat::HEIF)
        return heifDecode(m_data);
    QByteArray bytes = m_data;
    QBuffer buffer(&bytes);
    const auto reader = storedPixelReader(buffer, m_format);
    // Photos can exceed Qt's default allocation limit.
    reader->setAllocationLimit(1024);
    // The limit above is in megabytes; an image that needs more fails to decode and comes back
    // null.
    return reader->read();
}

} // namespace platform
