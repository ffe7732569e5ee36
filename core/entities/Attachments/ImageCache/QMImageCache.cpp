// The image cache: creation, the shared instance, the rules of the data
// model and synchronous retrieval by identifier and by attachment.

#include "core/entities/Attachments/ImageCache/QMImageCache.h"

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Attachments/ImageCache/QMImageCacheOperations.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Attachments/Photos/QMPhotoThumbnail.h"
#include "core/entities/Attachments/Video/QMVideo.h"
#include "core/model/Store/QMEntryNotificationNames.h"
#include "core/foundation/Scheduling/QMStackController.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/OperationQueue.h"
#include "platform/foundation/Notifications/NotificationCenter.h"

namespace {

// Finds images by identifier and type in memory, then on disk, and otherwise has them produced
// from the attachment's data file. imageForAttachment picks the identifier and the data URL and
// passes them to retrieve(), where option bits and eligibility rules decide which levels are
// searched and filled. Reading, producing and costing images is the datasource's work, so without
// one nothing beyond memory can be found. The shared cache and the datasource each have their own
// mutex and are handed out as shared pointers, so a caller's copy outlives a replacement.
std::mutex g_sharedImageCacheMutex;
// Null until setSharedImageCache is called, so users of the shared cache must expect none.
std::shared_ptr<QMImageCache> g_sharedImageCache;

} // namespace

// The default is a null image. imageForAttachment gets here only after providesPlaceholders() has
// returned true.
QImage QMImageCacheDatasource::placeholderImage(QMImageCache&, const QString&, const QMCacheImageType&)
{
    return {};
}

// Meant to be reached through create(), which also registers the deletion observer; the
// constructor alone does not.
QMImageCache::QMImageCache(
    Passkey, const QUrl& directoryURL, int maxConcurrentOperations, std::uint64_t memoryCostLimit)
    : m_cacheDir(directoryURL)
    , m_memCache(memoryCostLimit)
    , m_imageRetrievalQueue(
          std::make_unique<platform::OperationQueue>(QStringLiteral("com.quillmarkapp.image-cache-read")))
    , m_maxConcurrentOperations(maxConcurrentOperations)
{
    // A negative count selects the queue's own default; 0 and above are passed on unchanged.
    m_imageRetrievalQueue->setMaxConcurrentOperationCount(maxConcurrentOperations < 0
            ? platform::OperationQueue::defaultMaxConcurrentOperationCount
            : maxConcurrentOperations);
    // Creation runs one operation at a time, on a serial queue, apart from the retrieval queue
    // above.
    auto createQueue = std::make_shared<platform::OperationQueue>(QStringLiteral("com.quillmarkapp.image-create"));
    createQueue->setQualityOfService(platform::QualityOfService::UserInitiated);
    createQueue->setMaxConcurrentOperationCount(1);
    createQueue->setUnderlyingQueue(platform::DispatchQueue::serial(
        QStringLiteral("com.quillmarkapp.image-create"), platform::QualityOfService::UserInitiated));
    m_stackController = QMStackController::create(std::move(createQueue));
}

// Defined here, where the queue's header is included, because destroying the unique_ptr member
// needs the complete type.
QMImageCache::~QMImageCache() = default;

std::shared_ptr<QMImageCache> QMImageCache::create(
    const QUrl& directoryURL, int maxConcurrentOperations, std::uint64_t memoryCostLimit)
{
    auto cache = std::make_shared<QMImageCache>(Passkey {}, directoryURL, maxConcurrentOperations, memoryCostLimit);
    // The observer is stored in the cache itself, so a strong pointer in its callback would keep
    // the cache alive through its own member.
    std::weak_ptr<QMImageCache> weakCache = cache;
    cache->m_photoWillDeleteObserver = platform::NotificationCenter::defaultCenter().addObserver(
        QMPhotoWillDeleteNotification, nullptr, {}, [weakCache](const platform::Notification& notification) {
            // Posted on the photo's context queue, so the photo may be read here.
            auto* photo = static_cast<QMAttachment*>(const_cast<void*>(notification.object));
            // Holds the cache for the length of the call; if it is already gone, the notification
            // is ignored.
            std::shared_ptr<QMImageCache> self = weakCache.lock();
            if (self && photo)
                self->photoWillDelete(photo->identifier());
        });
    return cache;
}

void QMImageCache::setSharedImageCache(std::shared_ptr<QMImageCache> cache)
{
    std::lock_guard lock(g_sharedImageCacheMutex);
    g_sharedImageCache = std::move(cache);
}

std::shared_ptr<QMImageCache> QMImageCache::sharedImageCache()
{
    std::lock_guard lock(g_sharedImageCacheMutex);
    return g_sharedImageCache;
}

std::shared_ptr<QMImageCacheDatasource> QMImageCache::datasource() const
{
    std::lock_guard lock(m_datasourceMutex);
    return m_datasource;
}

void QMImageCache::setDatasource(std::shared_ptr<QMImageCacheDatasource> datasource)
{
    std::lock_guard lock(m_datasourceMutex);
    m_datasource = std::move(datasource);
}

// ---- Rules ----

bool QMImageCache::imageTypeIsDiskCacheEligible(const QMCacheImageType& imageType)
{
    // These two fixed rules come before the datasource's list, which can therefore neither add the
    // PDF type nor leave out the original.
    if (imageType == QMCacheImageTypePDFOptimized)
        return false;
    if (imageType == QMCacheImageTypeOriginal)
        return true;
    const std::shared_ptr<QMImageCacheDatasource> source = datasource();
    // Other types must be listed by the datasource; without one they stay off the disk.
    return source && source->diskCachedImageTypes(*this).contains(imageType);
}

bool QMImageCache::imageTypeIsMemCacheEligible(const QMCacheImageType& imageType)
{
    if (imageType == QMCacheImageTypePDFOptimized)
        return false;
    const std::shared_ptr<QMImageCacheDatasource> source = datasource();
    // The reverse of the disk rule: a type is kept in memory unless the datasource excludes it, so
    // no datasource or no list means eligible.
    if (!source)
        return true;
    const std::optional<QStringList> excluded = source->typesToExcludeFromMemCache();
    return !excluded || !excluded->contains(imageType);
}

// A video is shown by its thumbnail even when it has its own data. Other attachments fall back to
// the thumbnail only when their data is missing and the thumbnail has some.
bool QMImageCache::useThumbnailDataForAttachment(QMAttachment* attachment)
{
    if (!attachment)
        return false;
    if (dynamic_cast<QMVideo*>(attachment))
        return true;
    QMPhotoThumbnail* thumbnail = attachment->thumbnail();
    return !attachment->hasDataValue() && thumbnail && thumbnail->hasThumbnailDataValue();
}

// When the thumbnail stands in, its md5 is the identifier, so attachments with the same md5 share
// an entry. No attachment, or a video without a thumbnail, gives an empty string, which the
// lookups treat as a miss.
QString QMImageCache::cacheIdentifierForAttachment(QMAttachment* attachment)
{
    if (!attachment)
        return {};
    if (useThumbnailDataForAttachment(attachment)) {
        QMPhotoThumbnail* thumbnail = attachment->thumbnail();
        return thumbnail ? thumbnail->md5() : QString();
    }
    return attachment->identifier();
}

// Each type of one image gets its own entry: identifier "A1" with type "icon" gives "A1-icon".
QString QMImageCache::memCacheKeyForIdentifier(const QString& identifier, const QMCacheImageType& imageType)
{
    return identifier + QLatin1Char('-') + imageType;
}

// ---- Memory ----

QImage QMImageCache::memCachedImageForIdentifier(const QString& identifier, const QMCacheImageType& imageType)
{
    if (identifier.isEmpty())
        return {};
    // A miss becomes a null image, so callers test isNull().
    return m_memCache.object(memCacheKeyForIdentifier(identifier, imageType)).value_or(QImage());
}

QImage QMImageCache::memCachedImageForAttachment(QMAttachment* attachment, const QMCacheImageType& imageType)
{
    return memCachedImageForIdentifier(cacheIdentifierForAttachment(attachment), imageType);
}

bool QMImageCache::imageIsCachedInMemory(const QString& identifier, const QMCacheImageType& imageType)
{
    return !identifier.isEmpty() && m_memCache.contains(memCacheKeyForIdentifier(identifier, imageType));
}

bool QMImageCache::imageIsCachedInMemoryForAttachment(QMAttachment* attachment, const QMCacheImageType& imageType)
{
    return imageIsCachedInMemory(cacheIdentifierForAttachment(attachment), imageType);
}

// Does not check whether the type may be kept in memory; retrieve() decides that beforehand. Null
// images are dropped, so a failed load is not remembered, and without a datasource there is no
// cost to store with.
void QMImageCache::storeMemCachedImage(
    const QImage& image, const QString& identifier, const QMCacheImageType& imageType)
{
    const std::shared_ptr<QMImageCacheDatasource> source = datasource();
    if (image.isNull() || identifier.isEmpty() || !source)
        return;
    m_memCache.setObject(memCacheKeyForIdentifier(identifier, imageType), image, source->costForImage(*this, image));
}

// Like the memory lookup, leaves eligibility to the caller. A null image stands for no datasource,
// no URL and a failed read alike.
QImage QMImageCache::diskCachedImageForIdentifier(const QString& identifier, const QMCacheImageType& imageType)
{
    const std::shared_ptr<QMImageCacheDatasource> source = datasource();
    const QUrl url = QMDiskCacheURL(m_cacheDir, imageType, identifier);
    if (!source || url.isEmpty())
        return {};
    return source->readImageAtURL(*this, url);
}

// ---- Retrieval ----

QImage QMImageCache::imageForAttachmentIdentifier(
    const QString& identifier, const QUrl& dataURL, const QMCacheImageType& imageType, QMImageCacheOptions options)
{
    return retrieve(identifier, dataURL, imageType, options);
}

// Goes through memory, disk and production in that order and returns at the first image found.
// Each step needs its option bit, so without the produce bit nothing new is made.
QImage QMImageCache::retrieve(
    const QString& identifier, const QUrl& dataURL, const QMCacheImageType& imageType, QMImageCacheOptions options)
{
    if (identifier.isEmpty())
        return {};
    const bool memoryEligible = imageTypeIsMemCacheEligible(imageType);
    const bool diskEligible = imageTypeIsDiskCacheEligible(imageType);
    // Needs both the caller's option and an eligible type; it governs disk hits and produced
    // images alike.
    const bool keepInMemory = (options & QMImageCacheOptionStoreInMemory) && memoryEligible;

    // Comes before the searches, which could otherwise miss an image whose write is still running.
    if (options & QMImageCacheOptionWaitForPendingWrite)
        waitOnCurrentOperationForIdentifier(identifier);

    if ((options & QMImageCacheOptionSearchMemory) && memoryEligible) {
        const QImage found = memCachedImageForIdentifier(identifier, imageType);
        if (!found.isNull())
            return found;
    }

    if ((options & QMImageCacheOptionSearchDisk) && diskEligible) {
        const QImage found = diskCachedImageForIdentifier(identifier, imageType);
        if (!found.isNull()) {
            // Copies the disk hit up, so the next memory search can find it without reading the
            // file.
            if (keepInMemory)
                storeMemCachedImage(found, identifier, imageType);
            return found;
        }
    }

    // Production needs a source file, so an empty URL ends in a null image.
    if ((options & QMImageCacheOptionProduce) && !dataURL.isEmpty()) {
        QImage produced;
        if (diskEligible) {
            updateDiskCacheForIdentifier(identifier, imageType, dataURL, true);
            // Reads back what the update wrote. With the disk bit alone, the inner call can
            // neither produce again nor store in memory, so the recursion ends after one level and
            // the storing is left to the code below.
            produced = retrieve(identifier, dataURL, imageType, QMImageCacheOptionSearchDisk);
        } else if (const std::shared_ptr<QMImageCacheDatasource> source = datasource()) {
            const QMImageCacheProduct product = source->produceImage(*this, identifier, dataURL, imageType);
            // Only a product that holds a QImage is used; another alternative of the variant
            // leaves the result null.
            if (const QImage* image = std::get_if<QImage>(&product))
                produced = *image;
        }
        if (!produced.isNull() && keepInMemory)
            storeMemCachedImage(produced, identifier, imageType);
        return produced;
    }
    return {};
}

QImage QMImageCache::imageForAttachment(
    QMAttachment* attachment, const QMCacheImageType& imageType, QMImageCacheOptions options)
{
    if (!attachment)
        return {};
    // Only 0 stands for the defaults. A caller that passes a single bit gets just that step.
    if (options == 0)
        options = QMImageCacheDefaultOptions;
    const bool hasData = attachment->hasDataValue();
    QMPhotoThumbnail* thumbnail = attachment->thumbnail();
    // Comes before the placeholder step, so a thumbnail is preferred to a placeholder. It is filed
    // under the thumbnail's md5, apart from entries under the attachment's identifier.
    if (!hasData && thumbnail && thumbnail->hasThumbnailDataValue()) {
        const QUrl thumbnailURL = thumbnail->dataURL();
        if (!thumbnailURL.isEmpty())
            return retrieve(thumbnail->md5(), thumbnailURL, imageType, options);
    }
    if ((options & QMImageCacheOptionPlaceholder) && !hasData) {
        const std::shared_ptr<QMImageCacheDatasource> source = datasource();
        // qFatal ends the process, so the placeholder option may be used only with a datasource
        // that provides placeholders.
        if (!source || !source->providesPlaceholders())
            qFatal(
                "datasource (%s) does not implement (imageCache:placeholderImageForAttachmentIdentifier:imageType:), "
                "but I was requested to return a placeholder image.",
                qPrintable(source ? source->description() : QStringLiteral("(null)")));
        return source->placeholderImage(*this, attachment->identifier(), imageType);
    }
    // For a video this is the thumbnail's file, not the video's own. A video without a thumbnail
    // has no URL and gives a null image.
    const QUrl dataURL = useThumbnailDataForAttachment(attachment) ? (thumbnail ? thumbnail->dataURL() : QUrl())
                                                                   : attachment->dataURL();
    if (dataURL.isEmpty())
        return {};
    return retrieve(attachment->identifier(), dataURL, imageType, options);
}

QImage QMImageCache::imageForAttachment(QMAttachment* attachment, const QMCacheImageType& imageType)
{
    return imageForAttachment(attachment, imageType, QMImageCacheDefaultOptions);
}

QImage QMImageCache::imageOrPlaceholderForAttachment(QMAttachment* attachment, const QMCacheImageType& imageType)
{
    if (!attachment)
        return {};
    // Adds the bit to the defaults, because the placeholder bit alone is not 0 and would switch
    // off the searches and production.
    return imageForAttachment(attachment, imageType, QMImageCacheDefaultOptions | QMImageCacheOptionPlaceholder);
}
