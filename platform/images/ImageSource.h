#pragma once
// Encoded image bytes opened for reading: the format, the property
// dictionary of the first image (read from the headers without decoding the
// pixels) and, on request, the decoded first image.
//
// Pixels are returned as stored: the orientation tag is reported, not
// applied. HEIF is the exception: libheif applies the file's own rotation
// and mirroring, so its properties carry the displayed size and no
// orientation.
//
// Values only; any thread.

#include "platform_images_export.h"
#include "platform/images/ImageFormat.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace platform {

class PLATFORM_IMAGES_EXPORT ImageSource {
public:
    // None when the bytes are of no image format this library reads.
    static std::optional<ImageSource> fromData(QByteArray bytes);
    // None also when the file cannot be read.
    static std::optional<ImageSource> fromFile(const QString& path);

    ImageFormat format() const { return m_format; }
    const QByteArray& data() const { return m_data; }

    // PixelWidth, PixelHeight, Orientation (when tagged) and the Exif, TIFF
    // and GPS groups that have values (ImageMetadataKeys.h); none when the
    // image's header cannot be read.
    std::optional<QVariantMap> properties() const;
    // The stored pixel size; none when the header cannot be read.
    std::optional<QSize> pixelSize() const;
    // The first image's pixels; null when they cannot be decoded.
    QImage decode() const;

private:
    ImageSource(QByteArray bytes, ImageFormat format)
        : m_data(std::move(bytes))
        , m_format(format)
    {
    }

    QByteArray m_data;
    ImageFormat m_format = ImageFormat::Unknown;
};

} // namespace platform
