#pragma once
// The kit's data source of the image cache: the thumbnail kinds the
// windows ask for, how they are drawn from an attachment's file, and how
// cache files are written (PNG for images with transparency, JPEG else,
// always under the cache's ".jpg" names) and read.

#include "qmxkitbase_export.h"
#include "core/entities/Attachments/ImageCache/QMImageCacheDatasource.h"
#include "QMXKit/Foundation/QMXExportedIdentifiers.h"

#include <QSize>

// The thumbnail kinds and sizes are the kit's exported names.
inline constexpr int QMXMultiEntryThumbnailMaximumWidth = 400;

class QMXKITBASE_EXPORT QMXImageCacheDatasource : public QMImageCacheDatasource {
public:
    QStringList allImageTypes() override;
    QStringList diskCachedImageTypes(QMImageCache& cache) override;
    QImage readImageAtURL(QMImageCache& cache, const QUrl& url) override;
    QMStatus writeImage(
        QMImageCache& cache, const QImage& image, const QMCacheImageType& imageType, const QUrl& url) override;
    // The bytes the decoded image holds.
    std::uint64_t costForImage(QMImageCache& cache, const QImage& image) override;
    QMImageCacheProduct produceImage(QMImageCache& cache, const QString& attachmentIdentifier,
        const QUrl& originalDataURL, const QMCacheImageType& imageType) override;
    bool providesPlaceholders() const override { return true; }
    // The grey card of the timeline or photos kind (the same image at every
    // call); none for the other kinds.
    QImage placeholderImage(
        QMImageCache& cache, const QString& attachmentIdentifier, const QMCacheImageType& imageType) override;
    // "original": full-size images stay out of memory.
    std::optional<QStringList> typesToExcludeFromMemCache() override
    {
        return QStringList { QMCacheImageTypeOriginal };
    }
    QString description() const override { return QStringLiteral("QMXImageCacheDatasource"); }

    // The image filling `size` (cropped to keep its proportions; a portrait
    // picture towards its upper part), with transparent rounded corners of
    // `radius` when it is above 0.
    static QImage aspectFilledThumbnail(const QImage& image, QSize size, qreal radius);
    // A card of `size` in 0xE1E1E1 (rounded by `cornerRadius`, transparent
    // outside) with the picture glyph as a square of `iconMagnitude` whose
    // left and top edges lie `inset` from the card's (clamped at 0).
    static QImage producePlaceholderImage(QSize size, int iconMagnitude, int inset, qreal cornerRadius = 0);
    // The card of a photo that has neither its file nor a thumbnail: the
    // photo's pixel size, icon 75 at inset 45.
    static QImage producePlaceholderImageForPhoto(class QMPhoto* photo);

private:
    QImage m_placeholderImageForTimelineThumbnail;
    QImage m_placeholderImageForPhotosThumbnail;
};
