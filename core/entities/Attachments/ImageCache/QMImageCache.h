#pragma once
// The images the user interface shows for attachments, kept in two tiers: a
// memory tier of ready images (with a cost cap) and a disk tier of image
// files in a cache folder, "<folder>/<type>/<identifier>.jpg". A data source
// (QMImageCacheDatasource) says how images of each type are made, read,
// written and costed; the cache decides where to look, when to make, the
// file layout, the queues and eviction.
//
// Queues: synchronous retrievals run on the caller's thread (a disk
// population they need, too); queued disk populations and asynchronous
// fetches run one at a time on "com.quillmarkapp.image-create", newest
// first; queued evictions run on "com.quillmarkapp.image-cache-read".
//
// Attachments are read only on their context's queue: the synchronous
// calls that take an attachment must be made there.

#include "qmcoreentities_export.h"
#include "core/entities/Attachments/ImageCache/QMImageCacheDatasource.h"
#include "core/entities/Attachments/ImageCache/QMImageCacheTypes.h"
#include "core/entities/Attachments/ImageCache/QMImageMemoryCache.h"

#include "platform/foundation/Notifications/ObserverToken.h"

#include <QHash>
#include <QImage>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace platform {
class OperationQueue;
}
class QMAttachment;
class QMEntry;
class QMImageCachePopulateDiskOperation;
class QMStackController;

// The memory tier's cap when none is given: 256 MiB of decoded pixels with
// the kit's data source.
inline constexpr std::uint64_t QMImageCacheDefaultMemoryCostLimit = 256ull * 1024 * 1024;

class QMCOREENTITIES_EXPORT QMImageCache : public std::enable_shared_from_this<QMImageCache> {
    struct Passkey {
        explicit Passkey() = default;
    };

public:
    // (image, isPlaceholder, fromThumbnail).
    using FetchHandler = std::function<void(const QImage&, bool, bool)>;

    QMImageCache(Passkey, const QUrl& directoryURL, int maxConcurrentOperations, std::uint64_t memoryCostLimit);
    ~QMImageCache();
    QMImageCache(const QMImageCache&) = delete;
    QMImageCache& operator=(const QMImageCache&) = delete;

    // A negative maxConcurrentOperations means the platform's default for
    // the read queue.
    static std::shared_ptr<QMImageCache> create(const QUrl& directoryURL, int maxConcurrentOperations = -1,
        std::uint64_t memoryCostLimit = QMImageCacheDefaultMemoryCostLimit);

    // The process's cache, set once by the platform side at start-up; none
    // until then.
    static void setSharedImageCache(std::shared_ptr<QMImageCache> cache);
    static std::shared_ptr<QMImageCache> sharedImageCache();

    const QUrl& cacheDirectoryURL() const { return m_cacheDir; }
    int maxConcurrentOperations() const { return m_maxConcurrentOperations; }
    std::shared_ptr<QMImageCacheDatasource> datasource() const;
    void setDatasource(std::shared_ptr<QMImageCacheDatasource> datasource);
    QMImageMemoryCache& memoryCache() { return m_memCache; }

    // ---- Retrieval ----

    // Looks where the options say, in order: wait for a pending write (2),
    // memory (4), disk (8), make it (16; a disk-eligible type through a
    // disk population on this thread). Null when nothing is found.
    QImage imageForAttachmentIdentifier(
        const QString& identifier, const QUrl& dataURL, const QMCacheImageType& imageType, QMImageCacheOptions options);
    // The same for an attachment (options 0 count as 31); see the .cpp for
    // which identifier and file an attachment uses.
    QImage imageForAttachment(QMAttachment* attachment, const QMCacheImageType& imageType, QMImageCacheOptions options);
    QImage imageForAttachment(QMAttachment* attachment, const QMCacheImageType& imageType);
    QImage imageOrPlaceholderForAttachment(QMAttachment* attachment, const QMCacheImageType& imageType);
    // The image of the entry's first photo.
    QImage imageForEntry(QMEntry* entry, const QMCacheImageType& imageType);

    // Calls `handler` at once with an image from memory (and then never
    // again), or at once with the thumbnail ("original") or placeholder,
    // and later, on the main queue, with the image made from the data. Call
    // on the attachment's context queue. The end of the process's store
    // work (QMStoreWork.h) waits for a fetch under way; one not begun by
    // then never begins.
    void fetchImageForAttachment(QMAttachment* attachment, const QMCacheImageType& imageType, FetchHandler handler);

    QImage memCachedImageForIdentifier(const QString& identifier, const QMCacheImageType& imageType);
    QImage memCachedImageForAttachment(QMAttachment* attachment, const QMCacheImageType& imageType);
    bool imageIsCachedInMemory(const QString& identifier, const QMCacheImageType& imageType);
    bool imageIsCachedInMemoryForAttachment(QMAttachment* attachment, const QMCacheImageType& imageType);
    // The data source's reading of the type's file.
    QImage diskCachedImageForIdentifier(const QString& identifier, const QMCacheImageType& imageType);
    void storeMemCachedImage(const QImage& image, const QString& identifier, const QMCacheImageType& imageType);

    // ---- Disk population and eviction ----

    // Links the data file as "original" and writes the type's file. Without
    // a data URL the identifier is evicted instead. `wait`: now, on this
    // thread; otherwise queued, newest first.
    void updateDiskCacheForIdentifier(
        const QString& identifier, const QMCacheImageType& imageType, const QUrl& dataURL, bool wait);
    // Every type of the data source, queued, under the attachment's cache
    // identifier and with its data URL.
    void updateCacheForAttachment(QMAttachment* attachment);
    // Memory entries and files of every type for the attachment.
    void clearCacheForAttachment(QMAttachment* attachment);
    // Memory entries of every type, then the files (now when waiting, else
    // queued on the read queue).
    void evictIdentifier(const QString& identifier, bool wait);
    void evictIdentifierFromMemCache(const QString& identifier);
    void clearMemCache();
    void clearDiskCache();
    void clearDiskCacheOfType(const QMCacheImageType& imageType);
    // Returns once the identifier's pending or running population (if any)
    // has finished; one not started yet runs on this thread.
    void waitOnCurrentOperationForIdentifier(const QString& identifier);
    // The population queued or running for the identifier; null for none.
    std::shared_ptr<QMImageCachePopulateDiskOperation> currentOperationForIdentifier(const QString& identifier);

    // ---- Rules ----

    bool imageTypeIsDiskCacheEligible(const QMCacheImageType& imageType);
    bool imageTypeIsMemCacheEligible(const QMCacheImageType& imageType);
    // Videos, and attachments without data whose thumbnail has its data.
    static bool useThumbnailDataForAttachment(QMAttachment* attachment);
    // The thumbnail's digest when useThumbnailDataForAttachment(), else the
    // attachment's identifier.
    static QString cacheIdentifierForAttachment(QMAttachment* attachment);
    // "<identifier>-<type>".
    static QString memCacheKeyForIdentifier(const QString& identifier, const QMCacheImageType& imageType);

private:
    friend class QMImageCachePopulateDiskOperation;
    friend class QMImageCacheEvictDiskOperation;

    QImage retrieve(
        const QString& identifier, const QUrl& dataURL, const QMCacheImageType& imageType, QMImageCacheOptions options);
    void photoWillDelete(const QString& identifier);
    void removeFinishedOperation(const QString& identifier, const QMImageCachePopulateDiskOperation* operation);

    const QUrl m_cacheDir;
    QMImageMemoryCache m_memCache;
    std::unique_ptr<platform::OperationQueue> m_imageRetrievalQueue;
    std::mutex m_inProcessOpsMutex;
    QHash<QString, std::shared_ptr<QMImageCachePopulateDiskOperation>> m_inProcessOps;
    mutable std::mutex m_datasourceMutex;
    std::shared_ptr<QMImageCacheDatasource> m_datasource;
    const int m_maxConcurrentOperations;
    std::shared_ptr<QMStackController> m_stackController;
    platform::ObserverToken m_photoWillDeleteObserver;
};
