#include "QMXKit/DataModel/QMXImageCacheDatasource.h"

#include "platform/foundation/AtomicFile.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>

#include <cerrno>

namespace {

QImage readKitCacheImage(const QString& path)
{
    QImageReader reader(path);
    // Names end in ".jpg" whatever was written: the bytes decide.
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    return reader.read();
}

} // namespace

QStringList QMXImageCacheDatasource::allImageTypes()
{
    return { QMCacheImageTypeOriginal, QMCacheImageTypeTimelineThumbnail, QMCacheImageTypePhotosThumbnail,
             QMCacheImageTypeMultiEntryThumbnail, QMCacheImageTypePDFOptimized };
}

QStringList QMXImageCacheDatasource::diskCachedImageTypes(QMImageCache&)
{
    return { QMCacheImageTypeTimelineThumbnail, QMCacheImageTypePhotosThumbnail };
}

QImage QMXImageCacheDatasource::readImageAtURL(QMImageCache&, const QUrl& url)
{
    if (!url.isLocalFile())
        return {};
    return readKitCacheImage(url.toLocalFile());
}

QMStatus QMXImageCacheDatasource::writeImage(QMImageCache&, const QImage& image, const QMCacheImageType&,
                                             const QUrl& url)
{
    if (image.isNull() || !url.isLocalFile())
        return QMError::fromErrno(EINVAL, url.toLocalFile());
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, image.hasAlphaChannel() ? "PNG" : "JPEG"))
        return QMError::fromErrno(EIO, url.toLocalFile());
    // Another process may be reading the same file.
    return platform::AtomicFile::write(url.toLocalFile(), bytes);
}

std::uint64_t QMXImageCacheDatasource::costForImage(QMImageCache&, const QImage& image)
{
    return std::uint64_t(image.sizeInBytes());
}

QImage QMXImageCacheDatasource::aspectFilledThumbnail(const QImage& image, QSize size, qreal radius)
{
    if (image.isNull() || size.isEmpty())
        return {};
    const QImage filled = image.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    const QRect crop(QPoint((filled.width() - size.width()) / 2, (filled.height() - size.height()) / 2), size);
    QImage thumbnail(size, radius > 0 ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    thumbnail.fill(Qt::transparent);
    QPainter painter(&thumbnail);
    painter.setRenderHint(QPainter::Antialiasing);
    if (radius > 0) {
        QPainterPath rounded;
        rounded.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), radius, radius);
        painter.setClipPath(rounded);
    }
    painter.drawImage(QPoint(0, 0), filled, crop);
    painter.end();
    return thumbnail;
}

QMImageCacheProduct QMXImageCacheDatasource::produceImage(QMImageCache&, const QString&, const QUrl& originalDataURL,
                                                          const QMCacheImageType& imageType)
{
    if (!originalDataURL.isLocalFile())
        return std::monostate {};
    const QImage source = readKitCacheImage(originalDataURL.toLocalFile());
    if (source.isNull())
        return std::monostate {};
    if (imageType == QMCacheImageTypeTimelineThumbnail)
        return aspectFilledThumbnail(source, QMXThumbnailForTimelineImageSize, 10);
    if (imageType == QMCacheImageTypePhotosThumbnail)
        return aspectFilledThumbnail(source, QMXThumbnailForPhotosImageSize, 0);
    if (imageType == QMCacheImageTypeMultiEntryThumbnail) {
        if (source.width() <= QMXMultiEntryThumbnailMaximumWidth)
            return source;
        return source.scaledToWidth(QMXMultiEntryThumbnailMaximumWidth, Qt::SmoothTransformation);
    }
    return source;
}

QImage QMXImageCacheDatasource::placeholderImage(QMImageCache&, const QString&, const QMCacheImageType& imageType)
{
    QSize size(400, 300);
    if (imageType == QMCacheImageTypeTimelineThumbnail)
        size = QMXThumbnailForTimelineImageSize;
    else if (imageType == QMCacheImageTypePhotosThumbnail)
        size = QMXThumbnailForPhotosImageSize;
    QImage placeholder(size, QImage::Format_RGB32);
    placeholder.fill(QColor(0xd8, 0xd8, 0xd8));
    return placeholder;
}
