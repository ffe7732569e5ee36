// The engine's media scans and what it does with their results: upload
// requests to the upload client, downloads to the download clients (with
// the progress a user's request watches), stored downloads resumed, and the
// imports of downloaded data.

#include "core/sync/Sync/Media/QMSyncEngineMediaTransfer.h"

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/sync/Encryption/Service/QMSyncCryptoService.h"
#include "core/entities/Entries/Media/QMPersistentMediaDownloadRequest.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/sync/NetServices/QMNetServicesSettings.h"
#include "core/sync/NetServices/Status/QMNetServicesStatus.h"
#include "core/sync/NetServices/Network/QMNetworkMonitor.h"
#include "core/sync/Sync/Media/QMAttachmentDataUpdater.h"
#include "core/sync/Sync/Engine/QMSyncEngineCollaborators.h"
#include "core/sync/Sync/Media/QMSyncMediaDownloadScan.h"
#include "core/sync/Sync/Media/QMSyncMediaUploadScan.h"
#include "core/sync/Sync/Operations/QMSyncSaveOperation.h"
#include "core/sync/Sync/Media/QMSyncThumbnailOperations.h"
#include "core/model/SyncRecords/QMSyncError.h"
#include "core/model/SyncRecords/QMSyncLog.h"

#include <QFile>

namespace {

// Turns an optional list into bracketed text for the logs. Absent and empty lists both give "[]",
// so a log line can't tell a scan of everything from a scan of no entries.
QString entryIDsText(const std::optional<QList<QMSyncEntryIdentifier>>& entryIDs)
{
    QStringList texts;
    for (const QMSyncEntryIdentifier& identifier : entryIDs.value_or(QList<QMSyncEntryIdentifier>()))
        texts << identifier.description();
    return QLatin1Char('[') + texts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

} // namespace

// Counts one more import under way for this digest. It is a count and not a flag because two
// imports can carry the same bytes: two adds give 2, the first removal leaves 1 and the digest
// still counts as pending, the second removal erases it.
void QMSyncEngineMediaTransfer::addPendingImport(const QString& md5)
{
    std::lock_guard lock(m_pendingLock);
    ++m_pendingImportMD5s[md5];
}

// Undoes one addPendingImport, and runs from the completion block of the import operation. A
// removal without a matching add changes nothing.
void QMSyncEngineMediaTransfer::removePendingImport(const QString& md5)
{
    std::lock_guard lock(m_pendingLock);
    auto found = m_pendingImportMD5s.find(md5);
    // The end check has to come first, since the decrement writes through the iterator. Erasing at
    // zero matters because isAwaitingImport asks whether the key exists and doesn't look at the
    // count.
    if (found != m_pendingImportMD5s.end() && --found.value() <= 0)
        m_pendingImportMD5s.erase(found);
}

// Tells whether bytes with this digest are already on disk with their import still to finish. The
// store doesn't show them as present yet, so without this answer a scan would request the same
// download again.
bool QMSyncEngineMediaTransfer::isAwaitingImport(const QString& md5) const
{
    std::lock_guard lock(m_pendingLock);
    // A request without an expected digest is never held back here, because an empty digest says
    // nothing about which bytes are meant.
    return !md5.isEmpty() && m_pendingImportMD5s.contains(md5);
}

// Hands a download to its client unless the same bytes already await import. `what` is used for
// the log line and nothing else. Without a client for that kind the request is dropped silently.
// The media download scan repeats the pending check itself because it needs the progress that
// addRequest returns, which this method discards.
void QMSyncEngineMediaTransfer::addToClient(
    ClientKind kind, const std::shared_ptr<QMNSMediaDownloadClientRequest>& request, const QString& what)
{
    if (isAwaitingImport(request->expectedContentHash)) {
        QMSyncEngineLogInfo("Skipping download of %@ %@ because it is already downloaded and awaiting import.", what,
            request->requestIdentifier());
        return;
    }
    if (const std::shared_ptr<QMSyncEngineMediaClient> client = m_host.mediaClient ? m_host.mediaClient(kind) : nullptr)
        client->addRequest(request);
}

// ---- Media upload scan ----

std::shared_ptr<platform::Operation> QMSyncEngineMediaTransfer::makeMediaUploadScan(
    std::optional<QList<QMSyncEntryIdentifier>> entryIDs)
{
    // The crypto service is asked for anew for every scan, so a scan works with the service the
    // host has at that time. It may be null, and the scan is then built without one.
    const std::shared_ptr<QMSyncCryptoService> crypto = m_host.cryptoService ? m_host.cryptoService() : nullptr;
    return finishMediaUploadScan(
        std::make_shared<QMSyncMediaUploadScan>(m_host.context, std::move(entryIDs), crypto, m_host.clock));
}

std::shared_ptr<platform::Operation> QMSyncEngineMediaTransfer::makeMediaUploadScan(
    std::shared_ptr<QMSyncEntryScanBurst> burst)
{
    const std::shared_ptr<QMSyncCryptoService> crypto = m_host.cryptoService ? m_host.cryptoService() : nullptr;
    return finishMediaUploadScan(
        std::make_shared<QMSyncMediaUploadScan>(m_host.context, std::move(burst), crypto, m_host.clock));
}

// Shared end of both upload scan factories: it attaches the result handling and the name, then
// returns the scan. It doesn't queue it; the caller has to do that.
std::shared_ptr<platform::Operation> QMSyncEngineMediaTransfer::finishMediaUploadScan(
    std::shared_ptr<QMSyncMediaUploadScan> scan)
{
    // The scan holds its own completion block, so capturing the scan strongly would form a cycle
    // and neither would be freed. The transfer object is held weakly as well, so a pending scan
    // doesn't keep it alive.
    std::weak_ptr<QMSyncMediaUploadScan> weakScan = scan;
    std::weak_ptr<QMSyncEngineMediaTransfer> weak = weak_from_this();
    scan->setCompletionBlock([weak, weakScan] {
        const auto self = weak.lock();
        const auto scan = weakScan.lock();
        // The running flag is read when the scan ends, not when it was made, so a scan that
        // finishes after the engine stopped leaves no uploads behind.
        if (self && scan && self->m_running)
            self->handleUploadScanResult(*scan);
    });
    scan->setName(QMSyncEngineCollaboratorFactory::workName(QMSyncEngineCollaboratorFactory::Work::mediaUploadScan));
    QMSyncEngineLogVerbose("MEDIA UPLOAD SCAN Enqueued");
    return scan;
}

// Acts on a finished upload scan in stages: an error may lead to new journal keys, requests found
// on an unsuitable network are dropped for now, and the remaining ones pass shouldStartRequest
// before they reach the upload client.
void QMSyncEngineMediaTransfer::handleUploadScanResult(const QMSyncMediaUploadScan& scan)
{
    const QMSyncMediaUploadScanResult& result = scan.result();
    QMSyncEngineLogVerbose("MEDIA UPLOAD SCAN Result - %@ - %@", entryIDsText(scan.entryIDs()), result.description());
    if (result.kind == QMSyncMediaUploadScanResult::Kind::error) {
        const std::shared_ptr<QMSyncCryptoService> crypto = m_host.cryptoService ? m_host.cryptoService() : nullptr;
        // The order of these conditions matters, because generateJournalKeysIfNeeded does work and
        // must run only for the missing key error. Journals are synced at once only when it
        // reports true. Other scan errors have been logged above and end here.
        if (result.error && QMSyncErrorIs(*result.error, QMSyncError::noActiveJournalKey) && crypto
            && crypto->generateJournalKeysIfNeeded() && m_host.syncJournalsNow)
            m_host.syncJournalsNow();
        return;
    }
    // A result that is neither an error nor complete leaves the Wi-Fi flag and the media state as
    // they were.
    if (result.kind != QMSyncMediaUploadScanResult::Kind::completed)
        return;
    // An empty result skips the network check and so clears the waiting flag below, as there is
    // nothing left to wait for. Without a network monitor uploads go ahead.
    if (!result.requests.isEmpty() && m_host.networkMonitor) {
        // Missing settings count as cellular not allowed.
        const bool cellular = m_host.settings && m_host.settings->allowsMediaNetworkingOverCellular();
        // Low data mode stops uploads even on Wi-Fi and even when cellular is allowed. Otherwise
        // Wi-Fi or the cellular setting is enough: on cellular with the setting on, both parts are
        // false and the uploads go on.
        if (m_host.networkMonitor->isLowDataModeEnabled()
            || (!m_host.networkMonitor->isReachableViaWiFi() && !cellular)) {
            // Not kept: the next scan finds the media again.
            enqueueSave();
            // Remembers that uploads were held back by the network. It is cleared by a later
            // completed scan that gets past this check.
            m_uploadsWaitForWifi = true;
            // Shows pending on the status board, because work exists although no transfer is
            // running.
            if (QMNetServicesStatus* board = m_host.statusBoard ? m_host.statusBoard() : nullptr)
                board->setMediaState(QMNetServicesStatusValue::of(QMNetServicesStatusValue::Kind::pending));
            return;
        }
    }
    m_uploadsWaitForWifi = false;
    // The client is fetched only when there is something to give it, so an empty scan doesn't ask
    // the host for one.
    const std::shared_ptr<QMSyncEngineMediaClient> client
        = result.requests.isEmpty() || !m_host.mediaClient ? nullptr : m_host.mediaClient(ClientKind::upload);
    for (const std::shared_ptr<QMNSMediaUploadClientRequest>& request : result.requests) {
        // The store may have changed since the scan read it, for instance because another upload
        // of the same moment has finished, so every request is checked once more just before it is
        // handed over.
        if (client && shouldStartRequest(*request)) {
            client->addRequest(request);
            continue;
        }
        QMSyncEngineLogVerbose("MEDIA UPLOAD - Skipping upload for %@/%@/%@ because the remote already has it.",
            request->journalID(), request->entryID(), request->momentID());
    }
}

// ---- Thumbnail download scan ----

std::shared_ptr<platform::Operation> QMSyncEngineMediaTransfer::makeThumbnailDownloadScan(
    std::optional<QMSyncEntryIdentifier> entryID)
{
    return finishThumbnailDownloadScan(
        std::make_shared<QMSyncThumbnailDownloadScan>(m_host.context, std::move(entryID), m_host.clock));
}

std::shared_ptr<platform::Operation> QMSyncEngineMediaTransfer::makeThumbnailDownloadScan(
    std::shared_ptr<QMSyncEntryScanBurst> burst)
{
    return finishThumbnailDownloadScan(
        std::make_shared<QMSyncThumbnailDownloadScan>(m_host.context, std::move(burst), m_host.clock));
}

// Shared end of both thumbnail scan factories. A completed scan passes its requests to the
// thumbnail client through addToClient, which leaves out those whose bytes already await import.
std::shared_ptr<platform::Operation> QMSyncEngineMediaTransfer::finishThumbnailDownloadScan(
    std::shared_ptr<QMSyncThumbnailDownloadScan> scan)
{
    std::weak_ptr<QMSyncThumbnailDownloadScan> weakScan = scan;
    std::weak_ptr<QMSyncEngineMediaTransfer> weak = weak_from_this();
    scan->setCompletionBlock([weak, weakScan] {
        const auto self = weak.lock();
        const auto scan = weakScan.lock();
        if (!self || !scan || !self->m_running)
            return;
        // Names what was scanned, for the log: the entries of a burst, the single entry, or "nil"
        // when the scan was limited to neither.
        const QString scope = scan->scansBurst() ? entryIDsText(scan->burstEntryIDs())
            : scan->entryID()                    ? scan->entryID()->description()
                                                 : QStringLiteral("nil");
        const QString line
            = QStringLiteral("THUMBNAIL DOWNLOAD SCAN Result - %1 - %2").arg(scope, scan->result().description());
        // Requests are taken from a completed scan only; with any other kind of result, the
        // outcome is logged and nothing is downloaded.
        if (scan->result().kind != QMSyncThumbnailDownloadScanResult::Kind::completed) {
            QMSyncEngineLogDebug("%@", line);
            return;
        }
        QMSyncEngineLogVerbose("%@", line);
        for (const std::shared_ptr<QMNSMediaDownloadClientRequest>& request : scan->result().requests)
            self->addToClient(ClientKind::thumbnailDownload, request, QStringLiteral("thumbnail"));
    });
    scan->setName(
        QMSyncEngineCollaboratorFactory::workName(QMSyncEngineCollaboratorFactory::Work::thumbnailDownloadScan));
    QMSyncEngineLogVerbose("THUMBNAIL DOWNLOAD SCAN Enqueued");
    return scan;
}

// ---- Media download scan ----

bool QMSyncEngineMediaTransfer::mayDownloadMedia(const QMMediaDownloadRequest& request) const
{
    const std::shared_ptr<QMNetworkMonitor>& monitor = m_host.networkMonitor;
    // Without a monitor nothing is known about the network, and downloads are allowed for every
    // reason, including sync with storage optimization on, since that check is not reached either.
    if (!monitor)
        return true;
    if (!monitor->isReachable())
        return false;
    using Reason = QMMediaDownloadRequest::Reason;
    switch (request.requestReason) {
    case Reason::userRequest:
        return true;
    case Reason::userOpportunistic:
        // The cellular setting plays no part here: an opportunistic download stays off cellular
        // even if the user allows media over it.
        return !monitor->isLowDataModeEnabled() && monitor->isReachableViaWiFi();
    case Reason::sync:
        break;
    }
    if (monitor->isLowDataModeEnabled())
        return false;
    const bool cellular = m_host.settings && m_host.settings->allowsMediaNetworkingOverCellular();
    if (!monitor->isReachableViaWiFi() && !cellular)
        return false;
    // With storage optimization on, sync doesn't fetch media ahead of use, so full media arrive
    // only through the two user reasons. An unset callback counts as off.
    return !(m_host.optimizesDeviceStorage && m_host.optimizesDeviceStorage());
}

// Returns null when mayDownloadMedia refuses, as the overloads below do. addOperation ignores a
// null operation, so the result can be passed straight on.
std::shared_ptr<platform::Operation> QMSyncEngineMediaTransfer::makeMediaDownloadScan(
    const QMMediaDownloadRequest& request)
{
    return makeMediaDownloadScan(request, nullptr, nullptr);
}

std::shared_ptr<platform::Operation> QMSyncEngineMediaTransfer::makeMediaDownloadScan(
    const QMMediaDownloadRequest& request, std::shared_ptr<QMSyncEntryScanBurst> burst)
{
    return makeMediaDownloadScan(request, nullptr, nullptr, std::move(burst));
}

// Does the work for the other overloads. `progress` collects one child for each download started
// and `scanned` stands for the scan itself; both are null when nobody watches, and the downloads
// then run without being tied to a parent progress.
std::shared_ptr<platform::Operation> QMSyncEngineMediaTransfer::makeMediaDownloadScan(
    const QMMediaDownloadRequest& request, std::shared_ptr<QMNSProgress> progress,
    std::shared_ptr<QMNSProgress> scanned, std::shared_ptr<QMSyncEntryScanBurst> burst)
{
    if (!mayDownloadMedia(request))
        return nullptr;
    // A burst takes a different constructor because its entries come from the burst object;
    // without one, the request alone sets what is scanned.
    auto scan = burst
        ? std::make_shared<QMSyncMediaDownloadScan>(m_host.context, request, std::move(burst), m_host.clock)
        : std::make_shared<QMSyncMediaDownloadScan>(m_host.context, request, m_host.clock);
    std::weak_ptr<QMSyncMediaDownloadScan> weakScan = scan;
    std::weak_ptr<QMSyncEngineMediaTransfer> weak = weak_from_this();
    scan->setCompletionBlock([weak, weakScan, progress, scanned] {
        const auto self = weak.lock();
        const auto scan = weakScan.lock();
        if (self && scan && self->m_running) {
            const QMSyncMediaDownloadScanResult& result = scan->result();
            QString scope = scan->mediaDownloadRequest().description();
            if (!scan->burstEntryIDs().isEmpty())
                scope += QLatin1Char(' ') + entryIDsText(scan->burstEntryIDs());
            const QString line
                = QStringLiteral("MEDIA DOWNLOAD SCAN Result - %1 - %2").arg(scope, result.description());
            if (result.kind != QMSyncMediaDownloadScanResult::Kind::completed) {
                QMSyncEngineLogDebug("%@", line);
            } else {
                QMSyncEngineLogVerbose("%@", line);
                // Both user reasons count here, the direct and the opportunistic one. Sync
                // downloads are not registered for reuse in m_downloadProgresses.
                const bool forUser = scan->mediaDownloadRequest().requestReason != QMMediaDownloadRequest::Reason::sync;
                const std::shared_ptr<QMSyncEngineMediaClient> client
                    = result.requests.isEmpty() || !self->m_host.mediaClient
                    ? nullptr
                    : self->m_host.mediaClient(ClientKind::download);
                for (const std::shared_ptr<QMNSMediaDownloadClientRequest>& request : result.requests) {
                    // The bytes are here already, so a second download would only repeat the
                    // import. The skipped request adds no unit to `progress`, and the total
                    // therefore counts started downloads alone.
                    if (self->isAwaitingImport(request->expectedContentHash)) {
                        QMSyncEngineLogInfo("Skipping download of attachment %@ because it is already downloaded and "
                                            "awaiting import.",
                            request->requestIdentifier());
                        continue;
                    }
                    auto importProgress = std::make_shared<QMNSProgress>(1);
                    // Has to be set before addRequest: once the client has the request it may
                    // finish it, and handleMediaDownloadResponse reads importProgress from the
                    // request to complete it.
                    request->importProgress = importProgress;
                    const std::shared_ptr<QMNSProgress> download = client ? client->addRequest(request) : nullptr;
                    // With a client but no watcher the download has been started by now; what is
                    // skipped is just the bookkeeping for `progress`.
                    if (!download || !progress)
                        continue;
                    // Makes room for one more child. The total starts at 1 for the scan, so three
                    // started downloads bring it to 4, with one unit for the scan and one for each
                    // download.
                    progress->setTotalUnitCount(progress->totalUnitCount() + 1);
                    // Ten units per attachment: nine for the transfer and one for the import. A
                    // file that has arrived but isn't imported yet stands at nine of ten, so the
                    // progress doesn't look complete before the data can be used.
                    auto entryProgress = std::make_shared<QMNSProgress>(10);
                    entryProgress->addChild(download, 9);
                    entryProgress->addChild(importProgress, 1);
                    // Stored under the moment's identifier, so a watcher of several downloads can
                    // find the progress of one attachment.
                    progress->setUserInfoProgress(request->momentID, entryProgress);
                    progress->addChild(entryProgress, 1);
                    if (request->mediaType == QMNSMediaDownloadType::attachment && forUser) {
                        std::lock_guard lock(self->m_progressLock);
                        // Lets enqueueMediaDownloadScan answer a second user request for this
                        // attachment with the same progress. The whole `progress` is stored, not
                        // the entry's part, so attachments from one scan share it. The entry is
                        // removed when the transfer completes.
                        self->m_downloadProgresses.insert(request->momentID, progress);
                    }
                }
            }
        }
        // Runs last and on every path, including a failed scan or a stopped engine. The downloads
        // have raised the total by then, so the finished scan counts as 1 of 4 with three
        // downloads. If none were started, 1 of 1 ends the progress.
        if (scanned)
            scanned->setCompletedUnitCount(1);
    });
    scan->setName(QMSyncEngineCollaboratorFactory::workName(QMSyncEngineCollaboratorFactory::Work::mediaDownloadScan));
    QMSyncEngineLogVerbose("MEDIA DOWNLOAD SCAN Enqueued");
    return scan;
}

// Starts a download scan and returns a progress for it, or null when the network or settings
// forbid it. A user request for an attachment that is already downloading gets the running
// progress back and no second scan.
std::shared_ptr<QMNSProgress> QMSyncEngineMediaTransfer::enqueueMediaDownloadScan(const QMMediaDownloadRequest& request)
{
    if (!mayDownloadMedia(request))
        return nullptr;
    if (request.requestReason != QMMediaDownloadRequest::Reason::sync) {
        // A download of the same attachment under way answers again.
        std::shared_ptr<QMNSProgress> running;
        platform::ManagedObjectContext& context = *m_host.context;
        // Attachments are managed objects and have to be read on the context's queue. The call
        // waits for that queue, so the result is ready when it returns.
        context.performAndWait([&] {
            const QList<platform::ManagedObjectID> ids = request.attachmentIDsNeedingDownload(context);
            // Looks at the first 100 attachments at most, which bounds the time spent on the
            // context's queue. A running download beyond them isn't noticed, and a new scan is
            // started instead.
            for (qsizetype index = 0; index < ids.size() && index < 100; ++index) {
                // An object deleted since the identifiers were read comes back as an error,
                // becomes null through valueOr and is skipped.
                auto* attachment
                    = dynamic_cast<QMAttachment*>(context.existingObjectWithID(ids[index]).valueOr(nullptr));
                if (!attachment)
                    continue;
                std::lock_guard lock(m_progressLock);
                const std::shared_ptr<QMNSProgress> found = m_downloadProgresses.value(attachment->identifier());
                // A finished progress isn't reused, as it would tell the new caller that the work
                // is done. If several attachments have running downloads, the last one found is
                // returned.
                if (found && found->fractionCompleted() < 1)
                    running = found;
            }
        });
        if (running)
            return running;
    }
    auto progress = std::make_shared<QMNSProgress>(1);
    auto scanned = std::make_shared<QMNSProgress>(1);
    // The scan is attached before it is queued, so the progress has a unit outstanding from the
    // start and doesn't look finished while the scan is still searching.
    progress->addChild(scanned, 1);
    addOperation(makeMediaDownloadScan(request, progress, scanned));
    return progress;
}

// ---- Stored downloads ----

void QMSyncEngineMediaTransfer::resumeStoredMediaDownloads()
{
    if (!m_running)
        return;
    QList<std::shared_ptr<QMNSMediaDownloadClientRequest>> requests;
    platform::ManagedObjectContext& context = *m_host.context;
    // The rows may be touched only on the context's queue, so they are turned into plain client
    // requests there. Handing those over happens outside the block and doesn't hold up the queue.
    context.performAndWait([&] {
        for (QMPersistentMediaDownloadRequest* stored :
            QMPersistentMediaDownloadRequest::allPersistentRequestsInContext(context))
            requests.append(std::make_shared<QMNSMediaDownloadClientRequest>(stored->downloadClientRequest()));
    });
    QMSyncEngineLogInfo("Triggering download for %@ persistent requests", QString::number(requests.size()));
    for (const std::shared_ptr<QMNSMediaDownloadClientRequest>& request : requests)
        addToClient(request->mediaType == QMNSMediaDownloadType::thumbnail ? ClientKind::thumbnailDownload
                                                                           : ClientKind::download,
            request, QStringLiteral("attachment"));
}

// ---- Imports ----

void QMSyncEngineMediaTransfer::enqueueUpdateAttachmentData(const QString& md5, const QUrl& dataURL,
    const std::optional<QMSyncAttachmentIdentifier>& attachmentID, const QString& bareMomentID,
    std::function<void()> completion)
{
    auto update = std::make_shared<QMSyncUpdateAttachmentDataOperation>(m_host.context, md5, dataURL);
    // Names the attachment the download was made for, in addition to the digest. The full
    // identifier wins; the bare moment identifier serves requests that lack a journal or an entry.
    // With neither, the digest alone remains.
    if (attachmentID)
        update->additionalAttachmentIDs = { *attachmentID };
    else if (!bareMomentID.isEmpty())
        update->additionalBareMomentIDs = { bareMomentID };
    // Registered before the operation is queued. The other way round, a fast import could remove
    // its count before it was added, and the digest would stay pending and hold back later
    // downloads.
    addPendingImport(md5);
    std::weak_ptr<QMSyncUpdateAttachmentDataOperation> weakUpdate = update;
    std::weak_ptr<QMSyncEngineMediaTransfer> weak = weak_from_this();
    update->setCompletionBlock([weak, weakUpdate, md5, dataURL, completion = std::move(completion)] {
        const auto self = weak.lock();
        // The pending mark goes even when the import failed, so that a later scan can request the
        // bytes again.
        if (self)
            self->removePendingImport(md5);
        if (const auto update = weakUpdate.lock()) {
            for (const QMAttachmentDataUpdater::AttachmentDataUpdatedResult& result : update->results()) {
                if (result.error)
                    QMSyncEngineLogWarn(
                        "UPDATE ATTACHMENT DATA Error. MD5: %@, Data url: %@, attachment identifier: %@ - %@", md5,
                        dataURL.toString(), result.momentID, result.error->description());
                else
                    QMSyncEngineLogDebug("UPDATE ATTACHMENT DATA Success with MD5 %@ for attachment identifier: %@",
                        md5, result.momentID);
            }
        }
        // The plain bytes leave the disk once the import has its own copy,
        // whether or not it took them.
        QFile::remove(dataURL.toLocalFile());
        if (completion)
            completion();
    });
    addOperation(update);
    // The save is queued after the import so that it can store what the import changed.
    enqueueSave();
}

// Counterpart of enqueueUpdateAttachmentData for one thumbnail. It needs the full attachment
// identifier and takes no completion callback, so nobody is told when the import ends.
void QMSyncEngineMediaTransfer::enqueueUpdateThumbnailData(
    const QString& md5, const QMSyncAttachmentIdentifier& attachmentID, const QUrl& dataURL)
{
    auto update = std::make_shared<QMSyncUpdateThumbnailDataOperation>(
        m_host.context, md5, dataURL, QList<QMSyncAttachmentIdentifier> { attachmentID });
    addPendingImport(md5);
    std::weak_ptr<QMSyncUpdateThumbnailDataOperation> weakUpdate = update;
    std::weak_ptr<QMSyncEngineMediaTransfer> weak = weak_from_this();
    update->setCompletionBlock([weak, weakUpdate, md5, dataURL] {
        if (const auto self = weak.lock())
            self->removePendingImport(md5);
        if (const auto update = weakUpdate.lock()) {
            if (update->result().kind == QMSyncUpdateThumbnailDataResult::Kind::error)
                QMSyncEngineLogWarn("UPDATE THUMBNAIL DATA Result - %@", update->result().description());
            else
                QMSyncEngineLogDebug("UPDATE THUMBNAIL DATA Result - %@", update->result().description());
        }
        // As with attachments, the decrypted file is removed whether the update succeeded or not.
        // From the moment it is queued, the operation's completion block is responsible for the
        // file.
        QFile::remove(dataURL.toLocalFile());
    });
    addOperation(update);
    enqueueSave();
}
