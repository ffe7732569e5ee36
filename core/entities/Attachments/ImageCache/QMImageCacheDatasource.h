#pragma once
// What the image cache asks of the platform side: which image types exist
// and go to disk, how an image is read, written, costed and made from an
// attachment's data file, and (optionally) placeholders. The cache itself
// knows nothing of image formats or sizes. Calls come from any thread.

#include "qmcoreentities_export.h"
#include "core/entities/Attachments/ImageCache/QMImageCacheTypes.h"

#include "platform/foundation/QMError.h"

#include <QImage>
#include <QStringList>
#include <QUrl>

#include <cstdint>
#include <optional>
#include <variant>

class QMImageCache;

// A produced image, the marker to link the original file, or nothing.
using QMImageCacheProduct = std::variant<std::monostate, QImage, QMImageCacheUseOriginal>;

class QMCOREENTITIES_EXPORT QMImageCacheDatasource {
public:
    virtual ~QMImageCacheDatasource() = default;

    // Every type the data source knows.
    virtual QStringList allImageTypes() = 0;
    // The types besides "original" that go to disk.
    virtual QStringList diskCachedImageTypes(QMImageCache& cache) = 0;
    // The image in a cache file; a null image when it cannot be read.
    virtual QImage readImageAtURL(QMImageCache& cache, const QUrl& url) = 0;
    virtual QMStatus writeImage(
        QMImageCache& cache, const QImage& image, const QMCacheImageType& imageType, const QUrl& url)
        = 0;
    // The memory cost of an image (the memory tier's unit).
    virtual std::uint64_t costForImage(QMImageCache& cache, const QImage& image) = 0;
    virtual QMImageCacheProduct produceImage(QMImageCache& cache, const QString& attachmentIdentifier,
        const QUrl& originalDataURL, const QMCacheImageType& imageType)
        = 0;

    // Whether placeholderImage() is offered at all.
    virtual bool providesPlaceholders() const { return false; }
    // A substitute for an attachment whose data is not there; null for none.
    virtual QImage placeholderImage(
        QMImageCache& cache, const QString& attachmentIdentifier, const QMCacheImageType& imageType);
    // Types that never go into memory; none when the data source has no such list.
    virtual std::optional<QStringList> typesToExcludeFromMemCache() { return std::nullopt; }
    // For messages about the data source.
    virtual QString description() const { return QStringLiteral("QMImageCacheDatasource"); }
};
