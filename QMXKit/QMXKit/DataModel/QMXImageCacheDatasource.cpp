// The image cache's data source: thumbnail kinds, drawing them from attachments, and reading and
// writing cache files.
#include "QMXKit/DataModel/QMXImageCacheDatasource.h"
#include "QMXKit/Controls/QMXImageDrawing.h"
#include "QMXKit/MediaViews/QMXPhotoPlaceholder.h"

#include "core/entities/Attachments/Photos/QMPhoto.h"

#include "platform/foundation/Files/AtomicFile.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>

#include <cerrno>
#include <cmath>

namespace {

// Draws, encodes and reads back the images an image cache asks for. produceImage decodes the
// original through the same reader as cached files, then scales or crops it by kind, and
// writeImage picks the file format from the pixels' format. An image that can't be read or made
// comes back as a null image or an empty product rather than an error, while failed writes return
// a status. The only state kept is the two placeholder cards, each drawn at its first request.
QImage readKitCacheImage(const QString& path)
{
    QImageReader reader(path);
    // Names end in ".jpg" whatever was written: the bytes decide.
    reader.setDecideFormatFromContent(true);
    // Applies the orientation stored in the file, so the widths and heights tested in produceImage
    // are those of the upright picture.
    reader.setAutoTransform(true);
    return reader.read();
}

} // namespace

QStringList QMXImageCacheDatasource::allImageTypes()
{
    return { QMCacheImageTypePhotosThumbnail, QMCacheImageTypeTimelineThumbnail, QMCacheImageTypeOriginal };
}

QStringList QMXImageCacheDatasource::diskCachedImageTypes(QMImageCache&)
{
    // The original kind is left out, so of the kinds in allImageTypes only the two thumbnails are
    // named for disk.
    return { QMCacheImageTypeTimelineThumbnail, QMCacheImageTypePhotosThumbnail };
}

QImage QMXImageCacheDatasource::readImageAtURL(QMImageCache&, const QUrl& url)
{
    if (!url.isLocalFile())
        return {};
    return readKitCacheImage(url.toLocalFile());
}

QMStatus QMXImageCacheDatasource::writeImage(
    QMImageCache&, const QImage& image, const QMCacheImageType&, const QUrl& url)
{
    if (image.isNull() || !url.isLocalFile())
        return QMError::fromErrno(EINVAL, url.toLocalFile());
    // Encoded in memory first, so a failed encoding returns before the destination file is
    // touched.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Decided by the pixel format, not by whether a pixel is really transparent. Timeline
    // thumbnails (radius 10) carry alpha and become PNG; photos thumbnails (radius 0) become JPEG
    // at quality 95. The -1 leaves PNG at Qt's default.
    const bool alpha = image.hasAlphaChannel();
    if (!image.save(&buffer, alpha ? "PNG" : "JPEG", alpha ? -1 : 95))
        return QMError::fromErrno(EIO, url.toLocalFile());
    // Another process may be reading the same file.
    return platform::AtomicFile::write(url.toLocalFile(), bytes);
}

std::uint64_t QMXImageCacheDatasource::costForImage(QMImageCache&, const QImage& image)
{
    // The area in points.
    const QSizeF points = QSizeF(image.size()) / image.devicePixelRatio();
    // A 400 by 200 pixel image at device pixel ratio 2 counts as 200 by 100, a cost of 20000.
    return std::uint64_t(points.width() * points.height());
}

QImage QMXImageCacheDatasource::aspectFilledThumbnail(const QImage& image, QSize size, qreal radius)
{
    if (image.isNull() || size.isEmpty())
        return {};
    // Rounded corners need an alpha channel; a square thumbnail goes without, which later makes
    // writeImage choose JPEG.
    QImage thumbnail(size, radius > 0 ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    thumbnail.fill(Qt::transparent);
    QPainter painter(&thumbnail);
    painter.setRenderHint(QPainter::Antialiasing);
    QMXDrawScaledAspectFilledInRect(painter, image, QRectF(QPointF(0, 0), QSizeF(size)), radius);
    painter.end();
    return thumbnail;
}

QMImageCacheProduct QMXImageCacheDatasource::produceImage(
    QMImageCache&, const QString&, const QUrl& originalDataURL, const QMCacheImageType& imageType)
{
    if (!originalDataURL.isLocalFile())
        return std::monostate {};
    const QImage source = readKitCacheImage(originalDataURL.toLocalFile());
    if (source.isNull())
        return std::monostate {};
    if (imageType == QMCacheImageTypeTimelineThumbnail)
        return aspectFilledThumbnail(source, QMXThumbnailForTimelineImageSize.toSize(), 10);
    if (imageType == QMCacheImageTypePhotosThumbnail)
        return aspectFilledThumbnail(source, QMXThumbnailForPhotosImageSize.toSize(), 0);
    if (imageType == QMCacheImageTypeMultiEntryThumbnail) {
        // Narrow pictures are returned as they are, never enlarged. One of 800 by 600 becomes 400
        // by 300.
        if (source.width() <= QMXMultiEntryThumbnailMaximumWidth)
            return source;
        return source.scaledToWidth(QMXMultiEntryThumbnailMaximumWidth, Qt::SmoothTransformation);
    }
    // The bound applies to both sides with proportions kept: 3000 by 2000 becomes 1500 by 1000,
    // and 1200 by 900 stays.
    if (imageType == QMCacheImageTypePDFOptimized) {
        // JPEG, at most 1500 pixels on the longer side.
        QImage bounded = source.width() > 1500 || source.height() > 1500
            ? source.scaled(1500, 1500, Qt::KeepAspectRatio, Qt::SmoothTransformation)
            : source;
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        if (!bounded.convertToFormat(QImage::Format_RGB32).save(&buffer, "JPEG", 90))
            return std::monostate {};
        // The JPEG is decoded again, so the product holds the pixels as compression left them,
        // without transparency.
        return QImage::fromData(jpeg, "JPEG");
    }
    // Other kinds, the original among them, have no product here.
    return std::monostate {};
}

QImage QMXImageCacheDatasource::placeholderImage(QMImageCache&, const QString&, const QMCacheImageType& imageType)
{
    if (imageType == QMCacheImageTypeTimelineThumbnail) {
        // A null member means the card has not been drawn yet; later calls return the kept image.
        if (m_placeholderImageForTimelineThumbnail.isNull())
            m_placeholderImageForTimelineThumbnail
                = producePlaceholderImage(QMXThumbnailForTimelineImageSize.toSize(), 24, 10, 10);
        return m_placeholderImageForTimelineThumbnail;
    }
    // No corner radius is passed, so this card is square like the photos thumbnail it stands in
    // for, while the timeline card shares its thumbnail's radius of 10.
    if (imageType == QMCacheImageTypePhotosThumbnail) {
        if (m_placeholderImageForPhotosThumbnail.isNull())
            m_placeholderImageForPhotosThumbnail
                = producePlaceholderImage(QMXThumbnailForPhotosImageSize.toSize(), 58, 25);
        return m_placeholderImageForPhotosThumbnail;
    }
    return {};
}

QImage QMXImageCacheDatasource::producePlaceholderImage(QSize size, int iconMagnitude, int inset, qreal cornerRadius)
{
    return QMXPhotoPlaceholderImage(size, iconMagnitude, inset, cornerRadius);
}

QImage QMXImageCacheDatasource::producePlaceholderImageForPhoto(QMPhoto* photo)
{
    return QMXPhotoPlaceholderImageForPhoto(photo);
}
