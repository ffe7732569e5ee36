// The image cache's disk tier: file locations, the populate and evict
// operations, queued and waiting disk work, and clearing.

#include "core/entities/Attachments/ImageCache/QMImageCacheOperations.h"

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Attachments/QMAttachmentFileNames.h"
#include "core/entities/Attachments/ImageCache/QMImageCache.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/foundation/Scheduling/QMStackController.h"
#include "core/model/Store/QMStoreWork.h"

#include "platform/dispatch/OperationQueue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

// Whatever is at `path` (a file, a link, a folder) is removed; a link is
// removed itself, never what it points to.
void removeImageCacheEntry(const QString& path)
{
    const QFileInfo info(path);
    // QFileInfo follows links, so isDir() is also true for a link to a folder. Without the
    // isSymLink() test, removeRecursively() would empty the folder the link points to.
    if (info.isDir() && !info.isSymLink())
        QDir(path).removeRecursively();
    else
        QFile::remove(path);
}

// A symbolic link at `linkPath` to `targetPath`, replacing whatever was there.
bool linkImageCacheEntry(const QString& targetPath, const QString& linkPath, QString* failure)
{
    // symlink() never replaces an existing entry but fails with EEXIST, so the old one has to go
    // first.
    removeImageCacheEntry(linkPath);
    if (::symlink(QFile::encodeName(targetPath).constData(), QFile::encodeName(linkPath).constData()) == 0)
        return true;
    *failure = QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

} // namespace

// Goes from the cache folder to the type's folder to the file, stopping where the arguments stop.
// With folder /c, no type gives /c, type "original" gives /c/original, and identifier A1 as well
// gives /c/original/A1.jpg. An empty URL means no usable path, and callers must test for it before
// touching the disk.
QUrl QMDiskCacheURL(
    const QUrl& cacheFolder, const std::optional<QMCacheImageType>& imageType, const std::optional<QString>& identifier)
{
    if (cacheFolder.isEmpty() || !cacheFolder.isLocalFile())
        return {};
    QUrl folder = QUrl::fromLocalFile(QDir::cleanPath(cacheFolder.toLocalFile()));
    if (imageType) {
        folder = QMAttachmentSubfolderURL(folder, *imageType);
        if (folder.isEmpty())
            return {};
    }
    if (!identifier)
        return folder;
    // The jpg ending is a fixed part of the name and says nothing about the content: an "original"
    // entry is a link to a data file of whatever format.
    return QMAttachmentFileURL(folder, *identifier, QStringLiteral("jpg"));
}

// An existing folder is fine for mkpath(). Its result is not looked at, so a folder that could not
// be made shows up as a failure of the link or write that follows.
void QMEnsureDiskCacheURL(const QUrl& cacheFolder, const QMCacheImageType& imageType)
{
    const QUrl folder = QMDiskCacheURL(cacheFolder, imageType, std::nullopt);
    if (!folder.isEmpty())
        QDir().mkpath(folder.toLocalFile());
}

// ---- Populate ----

QMImageCachePopulateDiskOperation::QMImageCachePopulateDiskOperation(std::weak_ptr<QMImageCache> imageCache,
    const QUrl& cacheDir, const QUrl& imageFile, const QString& identifier, const QMCacheImageType& imageType)
    : m_imageCache(std::move(imageCache))
    , m_cacheDir(cacheDir)
    , m_imageFile(imageFile)
    , m_identifier(identifier)
    , m_imageType(imageType)
{
}

// exchange() hands back the former value, so of the queue's block and a waiting thread, the first
// gets false and runs the operation. The other returns at once without waiting for it to finish.
void QMImageCachePopulateDiskOperation::startUnlessStarted()
{
    if (!m_startClaimed.exchange(true))
        start();
}

// The cache is locked for the whole run, so it cannot be destroyed in the middle of populate(). If
// it is already gone, the completion is still called, with false.
void QMImageCachePopulateDiskOperation::main()
{
    const std::shared_ptr<QMImageCache> cache = m_imageCache.lock();
    const bool success = cache && populate(*cache);
    if (PopulateCompletion completion = std::move(m_populateCompletionBlock))
        completion(success);
    // A moved-from std::function is in an unspecified state, so it is cleared explicitly; this
    // also ensures the block's captures are let go.
    m_populateCompletionBlock = nullptr;
}

// Two steps: link the data file as "original", then make the file of the requested type. A failure
// in the second step leaves the new link in place. The result decides whether the completion drops
// the identifier's memory entries.
bool QMImageCachePopulateDiskOperation::populate(QMImageCache& cache)
{
    const QUrl original = QMDiskCacheURL(m_cacheDir, QMCacheImageTypeOriginal, m_identifier);
    if (original.isEmpty() || !m_imageFile.isLocalFile()) {
        QMLogInfo("CACHE SYM LINK FAILED: %@ - %@", original.toLocalFile(), QStringLiteral("no usable file name"));
        return false;
    }
    // symlink() does not create parent folders, so the type's folder must exist before the link is
    // made.
    QMEnsureDiskCacheURL(m_cacheDir, QMCacheImageTypeOriginal);
    const QString imagePath = m_imageFile.toLocalFile();
    if (QString failure; !linkImageCacheEntry(imagePath, original.toLocalFile(), &failure)) {
        QMLogInfo("CACHE SYM LINK FAILED: %@ - %@", original.toLocalFile(), failure);
        return false;
    }
    QMLogVerbose("DID CACHE original: %@", original.toLocalFile());

    const std::shared_ptr<QMImageCacheDatasource> source = cache.datasource();
    // For a type that does not go to disk the link was the whole job, which counts as success.
    // "original" ends here too, since the data source lists the types besides it.
    if (!source || !source->diskCachedImageTypes(cache).contains(m_imageType))
        return true;
    const QUrl target = QMDiskCacheURL(m_cacheDir, m_imageType, m_identifier);
    if (target.isEmpty()) {
        QMLogInfo("CACHE FAILURE (couldn't produce image file): %@", m_identifier);
        return false;
    }
    // Three outcomes: the marker links the data file, a usable image is written, and both an empty
    // product and a null image fall through to the failure at the end.
    const QMImageCacheProduct product = source->produceImage(cache, m_identifier, m_imageFile, m_imageType);
    if (std::holds_alternative<QMImageCacheUseOriginal>(product)) {
        QMEnsureDiskCacheURL(m_cacheDir, m_imageType);
        QString failure;
        // Linked to the data file itself, not to the "original" entry, so this link still works
        // after that entry is removed.
        const bool linked = linkImageCacheEntry(imagePath, target.toLocalFile(), &failure);
        if (!linked)
            QMLogInfo("CACHE SYMLINK FAILED: %@", failure);
        return linked;
    }
    if (const QImage* image = std::get_if<QImage>(&product); image && !image->isNull()) {
        QMEnsureDiskCacheURL(m_cacheDir, m_imageType);
        const QMStatus written = source->writeImage(cache, *image, m_imageType, target);
        if (!written)
            QMLogInfo("CACHE POPULATE ERROR - %@ : %@", target.toLocalFile(), written.error().description());
        return written.ok();
    }
    QMLogInfo("CACHE FAILURE (couldn't produce image file): %@", m_identifier);
    return false;
}

// ---- Evict ----

QMImageCacheEvictDiskOperation::QMImageCacheEvictDiskOperation(
    std::weak_ptr<QMImageCache> imageCache, const QUrl& cacheDir, const QString& identifier)
    : m_imageCache(std::move(imageCache))
    , m_cacheDir(cacheDir)
    , m_identifier(identifier)
{
}

void QMImageCacheEvictDiskOperation::main()
{
    const std::shared_ptr<QMImageCache> cache = m_imageCache.lock();
    const std::shared_ptr<QMImageCacheDatasource> source = cache ? cache->datasource() : nullptr;
    QStringList types = source ? source->diskCachedImageTypes(*cache) : QStringList();
    // The data source's list leaves "original" out, so it is added here. With no cache or data
    // source left, it is the one entry removed.
    types.append(QMCacheImageTypeOriginal);
    for (const QString& type : types) {
        const QUrl url = QMDiskCacheURL(m_cacheDir, type, m_identifier);
        if (url.isEmpty())
            continue;
        const QString path = url.toLocalFile();
        // unlink() removes a link and not its target, so the attachment's data file stays. An
        // entry that was never there counts as evicted.
        if (::unlink(QFile::encodeName(path).constData()) == 0 || errno == ENOENT)
            QMLogDebug("DID CACHE EVICT: %@", path);
        else
            QMLogDebug("CACHE EVICT FAILED: %@", QMError::fromErrno(errno, path).description());
    }
}

// ---- The cache's disk work ----

void QMImageCache::updateDiskCacheForIdentifier(
    const QString& identifier, const QMCacheImageType& imageType, const QUrl& dataURL, bool wait)
{
    if (dataURL.isEmpty()) {
        evictIdentifier(identifier, wait);
        return;
    }
    QMLogVerbose("CACHING - %@", identifier);
    auto operation = std::make_shared<QMImageCachePopulateDiskOperation>(
        weak_from_this(), m_cacheDir, dataURL, identifier, imageType);
    operation->setQualityOfService(
        wait ? platform::QualityOfService::UserInteractive : platform::QualityOfService::Background);
    std::weak_ptr<QMImageCache> weakSelf = weak_from_this();
    // The block compares this pointer and never follows it. A shared_ptr here would make the
    // operation own itself through its own completion block, and a strong reference to the cache
    // would do the same through m_inProcessOps.
    const QMImageCachePopulateDiskOperation* raw = operation.get();
    operation->setPopulateCompletionBlock([weakSelf, identifier, raw](bool success) {
        std::shared_ptr<QMImageCache> self = weakSelf.lock();
        if (!self)
            return;
        // Images in memory may come from the files just replaced, so they are dropped and the next
        // retrieval looks again. After a failure they stay.
        if (success)
            self->evictIdentifierFromMemCache(identifier);
        self->removeFinishedOperation(identifier, raw);
    });
    {
        // Recorded before the start, because the completion removes the entry. The lock ends with
        // this block: a waited-for operation completes on this same thread and takes the mutex
        // again, which would deadlock. A later population of the identifier replaces the entry,
        // but the earlier one still runs, held by its queued block.
        std::lock_guard lock(m_inProcessOpsMutex);
        m_inProcessOps.insert(identifier, operation);
    }
    if (wait)
        operation->startUnlessStarted();
    else
        // The process's end waits for one under way; one not begun by then
        // does not begin.
        m_stackController->addBlock([operation, hold = QMStoreWork::hold()] {
            if (!QMStoreWork::ending())
                operation->startUnlessStarted();
        });
}

void QMImageCache::removeFinishedOperation(
    const QString& identifier, const QMImageCachePopulateDiskOperation* operation)
{
    // This drops the map's reference while the operation is still inside main(). Whoever started
    // it holds a shared_ptr of its own, which keeps it alive until it returns.
    std::lock_guard lock(m_inProcessOpsMutex);
    // A newer population of the identifier may have replaced this one: it stays.
    if (auto found = m_inProcessOps.constFind(identifier); found != m_inProcessOps.cend() && found->get() == operation)
        m_inProcessOps.remove(identifier);
}

std::shared_ptr<QMImageCachePopulateDiskOperation> QMImageCache::currentOperationForIdentifier(
    const QString& identifier)
{
    std::lock_guard lock(m_inProcessOpsMutex);
    return m_inProcessOps.value(identifier);
}

void QMImageCache::waitOnCurrentOperationForIdentifier(const QString& identifier)
{
    // Taken under the lock, waited for outside it: the operation's own
    // completion needs the lock. One still queued is run here: the queue
    // may be busy with a fetch that waits for this very thread (the main
    // context's), and would never reach it.
    if (const std::shared_ptr<QMImageCachePopulateDiskOperation> operation
        = currentOperationForIdentifier(identifier)) {
        operation->startUnlessStarted();
        // Needed when another thread claimed the start, as the call above then returns at once.
        // The map holds the latest population of an identifier, so earlier ones still queued are
        // not waited for.
        operation->waitUntilFinished();
    }
}

void QMImageCache::evictIdentifierFromMemCache(const QString& identifier)
{
    const std::shared_ptr<QMImageCacheDatasource> source = datasource();
    QStringList types = source ? source->allImageTypes() : QStringList();
    // These two types are cleared even when the data source does not list them or there is none.
    for (const QString& type : { QMCacheImageTypeOriginal, QMCacheImageTypePDFOptimized })
        if (!types.contains(type))
            types.append(type);
    for (const QString& type : types)
        m_memCache.remove(memCacheKeyForIdentifier(identifier, type));
}

void QMImageCache::evictIdentifier(const QString& identifier, bool wait)
{
    QMLogDebug("EVICTING FROM CACHE - %@", identifier);
    evictIdentifierFromMemCache(identifier);
    auto operation = std::make_shared<QMImageCacheEvictDiskOperation>(weak_from_this(), m_cacheDir, identifier);
    operation->setQualityOfService(
        wait ? platform::QualityOfService::UserInteractive : platform::QualityOfService::Background);
    // Evictions are not entered in m_inProcessOps, so waitOnCurrentOperationForIdentifier() does
    // not wait for a queued one.
    if (wait)
        operation->start();
    else
        m_imageRetrievalQueue->addOperation(operation);
}

void QMImageCache::photoWillDelete(const QString& identifier)
{
    if (!identifier.isEmpty())
        evictIdentifier(identifier, false);
}

void QMImageCache::updateCacheForAttachment(QMAttachment* attachment)
{
    const std::shared_ptr<QMImageCacheDatasource> source = datasource();
    if (!attachment || !source)
        return;
    const QString identifier = cacheIdentifierForAttachment(attachment);
    const QUrl dataURL = attachment->dataURL();
    // One population is queued per type, and each links "original" anew. The queue takes the
    // newest first, so of types a, b and c, c tends to run first. With an empty data URL each
    // round queues an eviction instead.
    for (const QString& type : source->allImageTypes())
        updateDiskCacheForIdentifier(identifier, type, dataURL, false);
}

void QMImageCache::clearCacheForAttachment(QMAttachment* attachment)
{
    const std::shared_ptr<QMImageCacheDatasource> source = datasource();
    if (!attachment || !source)
        return;
    const QString cacheIdentifier = cacheIdentifierForAttachment(attachment);
    const QString identifier = attachment->identifier();
    for (const QString& type : source->allImageTypes()) {
        m_memCache.remove(memCacheKeyForIdentifier(cacheIdentifier, type));
        // Done at once on the calling thread. Removing a linked entry leaves its target alone, and
        // a missing file is ignored.
        if (const QUrl file = QMDiskCacheURL(m_cacheDir, type, identifier); !file.isEmpty())
            QFile::remove(file.toLocalFile());
    }
}

void QMImageCache::clearMemCache()
{
    m_memCache.removeAll();
}

void QMImageCache::clearDiskCache()
{
    const QUrl folder = QMDiskCacheURL(m_cacheDir, std::nullopt, std::nullopt);
    // An empty path would make QDir mean the current working directory, and the next step would
    // delete its contents.
    if (folder.isEmpty())
        return;
    // Links are removed without following them, so attachment data stays. The type folders go as
    // well and are made again by the next population. Memory entries are not touched.
    QDir(folder.toLocalFile()).removeRecursively();
    QDir().mkpath(folder.toLocalFile());
}

void QMImageCache::clearDiskCacheOfType(const QMCacheImageType& imageType)
{
    const QUrl folder = QMDiskCacheURL(m_cacheDir, imageType, std::nullopt);
    if (folder.isEmpty())
        return;
    QDir(folder.toLocalFile()).removeRecursively();
    QDir().mkpath(folder.toLocalFile());
}
