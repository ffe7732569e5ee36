// Encoding images as file bytes: bitmaps as they are, vector pictures first drawn into a bitmap of
// their own size.
#include "core/entities/Attachments/Photos/QMImageEncoding.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Both QMImageDataForType overloads end in one QImageWriter run over a memory buffer: the picture
// overload renders a bitmap and hands it to the image overload, and the JPEG and PNG helpers only
// choose the type and properties. A null input or a failed write comes out as an empty optional,
// so a returned array holds at least one byte.
const char* imageEncodingFormatName(QMBitmapFileType type)
{
    switch (type) {
    case QMBitmapFileType::jpeg:
        return "jpeg";
    case QMBitmapFileType::png:
        return "png";
    case QMBitmapFileType::bmp:
        return "bmp";
    }
    // Reached only by a value outside the enumerators, since the switch returns for each of them.
    return "png";
}

} // namespace

std::optional<QByteArray> QMImageDataForType(
    const QImage& image, QMBitmapFileType type, const QMBitmapEncodingProperties& properties)
{
    if (image.isNull())
        return std::nullopt;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, imageEncodingFormatName(type));
    if (type == QMBitmapFileType::jpeg && properties.compressionFactor) {
        const double factor = std::clamp(*properties.compressionFactor, 0.0, 1.0);
        // The writer takes a whole number from 0 to 100: a factor of 0.9 gives 90, and 1.7 is
        // first clamped to 1.0 and gives 100.
        writer.setQuality(int(std::lround(factor * 100)));
    }
    // A JPEG has no alpha: a transparent ground becomes white, not black.
    QImage source = image;
    if (type == QMBitmapFileType::jpeg && image.hasAlphaChannel()) {
        source = QImage(image.size(), QImage::Format_RGB32);
        source.fill(Qt::white);
        // The painter ends with this block, so nothing is painting on the image any more when the
        // writer reads it.
        QPainter painter(&source);
        painter.drawImage(0, 0, image);
    }
    if (!writer.write(source) || bytes.isEmpty())
        return std::nullopt;
    return bytes;
}

std::optional<QByteArray> QMImageDataForType(
    const QPicture& picture, QMBitmapFileType type, const QMBitmapEncodingProperties& properties)
{
    const QRect bounds = picture.boundingRect();
    // Measured from the origin, not from the left and top of the bounds: a picture spanning x 10
    // to 29 gives a width of 30 with ten transparent columns on the left. Parts at negative
    // coordinates are cut off.
    const QSize size(std::max(0, bounds.right() + 1), std::max(0, bounds.bottom() + 1));
    if (picture.isNull() || size.isEmpty())
        return std::nullopt;
    QImage bitmap(size, QImage::Format_ARGB32_Premultiplied);
    bitmap.fill(Qt::transparent);
    QPainter painter(&bitmap);
    painter.drawPicture(0, 0, picture);
    // Painting has to be finished before the bitmap is encoded, and the painter itself lives until
    // the function returns.
    painter.end();
    return QMImageDataForType(bitmap, type, properties);
}

std::optional<QByteArray> QMJPEGRepresentationWithCompressionQuality(const QImage& image, double quality)
{
    return QMImageDataForType(image, QMBitmapFileType::jpeg, QMBitmapEncodingProperties { quality });
}

std::optional<QByteArray> QMPNGData(const QImage& image)
{
    return QMImageDataForType(image, QMBitmapFileType::png);
}

std::optional<QByteArray> QMPNGData(const QPicture& picture)
{
    return QMImageDataForType(picture, QMBitmapFileType::png);
}
