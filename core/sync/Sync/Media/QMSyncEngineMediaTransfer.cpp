// The engine as the delegate of its media clients: whether a transfer is
// still worth starting, the upload file, and what finished transfers change.

#include "core/sync/Sync/Media/QMSyncEngineMediaTransfer.h"

#include "core/foundation/Files/QMWholeFile.h"
#include "core/sync/Sync/Journals/QMSyncJournalEncryption.h"

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Attachments/Photos/QMPhotoThumbnail.h"
#include "core/model/UsageEvents/QMMediaTransferEvents.h"
#include "core/sync/Encryption/Service/QMSyncCryptoService.h"
#include "core/foundation/Files/QMTemporaryPaths.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/sync/NetServices/Status/QMNetServicesStatus.h"
#include "core/foundation/Support/QMMD5.h"
#include "core/sync/Sync/Operations/QMBlockOperation.h"
#include "core/sync/Sync/Engine/QMSyncEngineCollaborators.h"
#include "core/sync/Sync/Media/QMSyncRemoveMissingPhotoOperation.h"
#include "core/sync/Sync/Requests/QMSyncRequestHandlers.h"
#include "core/sync/Sync/Operations/QMSyncSaveOperation.h"
#include "core/model/SyncRecords/Stored/QMRemoteMoment.h"
#include "core/model/SyncRecords/QMSyncError.h"
#include "core/model/SyncRecords/QMSyncLog.h"
#include "core/foundation/Scheduling/QMAsyncDefer.h"
#include "core/sync/WebClient/QMHTTPErrors.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/objectstore/context/ManagedObjectContext.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

using platform::Expression;

namespace {

// Gives the word for a media type in log lines. A value outside the enum falls through the switch
// and gets a text of its own.
QString mediaKindName(QMNSMediaDownloadType type)
{
    switch (type) {
    case QMNSMediaDownloadType::attachment:
        return QStringLiteral("attachment");
    case QMNSMediaDownloadType::thumbnail:
        return QStringLiteral("thumbnail");
    }
    return QStringLiteral("unknown media type");
}

// Recognizes a 404 in either form: as a web error with that code, or as some other error that
// comes with an HTTP response of status 404. A response without an error never counts as not
// found.
bool isNotFound(const QMNSMediaClientResponse& response)
{
    if (response.error && response.error->is(QMWebErrorDomain, QMHTTPStatusNotFound))
        return true;
    return response.error && response.HTTPResponse && response.HTTPResponse->statusCode == QMHTTPStatusNotFound;
}

// Whether any record of `entity` with that digest still lacks its data (a
// flag never set counts as lacking). A failed count counts as yes.
bool someRecordLacksData(platform::ManagedObjectContext& context, const QString& entity, const QString& md5Key,
    const QString& flagKey, const QString& md5)
{
    platform::FetchRequest request;
    request.entityName = entity;
    request.predicate = Expression::keyPath(md5Key).equalTo(md5)
        && (Expression::keyPath(flagKey).equalTo(false) || Expression::keyPath(flagKey).equalTo(nullptr));
    const QMResult<qint64> count = context.countForFetchRequest(request);
    // One record without data is enough: with three attachments of the same digest, two of them
    // filled, the count is 1 and the download is still wanted. A count of 0 also arises when no
    // record has the digest at all, and then the answer is no.
    return !count || *count > 0;
}

// Fills in the system clock when the host brings none, because the code below uses the clock
// without checking it for null.
QMSyncEngineMediaTransfer::Host withDefaultClock(QMSyncEngineMediaTransfer::Host host)
{
    if (!host.clock)
        host.clock = QMClock::system();
    return host;
}

} // namespace

QMSyncEngineMediaTransfer::QMSyncEngineMediaTransfer(Host host)
    : m_host(withDefaultClock(std::move(host)))
{
}

QMSyncEngineMediaTransfer::~QMSyncEngineMediaTransfer() = default;

// Turns the handling of results on or off. Work already queued isn't cancelled; its blocks read
// the flag when they run. Starting also empties the folder for decrypted media, so it has to
// happen before an import puts a file there.
void QMSyncEngineMediaTransfer::setRunning(bool running)
{
    m_running = running;
    if (!running)
        return;
    // Files of imports a crash cut short: nothing refers to them any more.
    const QDir folder(m_host.decryptedMediaDirectory);
    // Hidden and system entries are listed too, since a plain file listing would leave them behind
    // and decrypted bytes could stay on disk.
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System))
        QFile::remove(folder.filePath(name));
}

// Ignores a null operation, which is what makeMediaDownloadScan returns when downloads are not
// allowed, and does nothing when the host has no queue to offer.
void QMSyncEngineMediaTransfer::addOperation(std::shared_ptr<platform::Operation> operation) const
{
    if (operation && m_host.addOperation)
        m_host.addOperation(std::move(operation));
}

// Queues a save of the context as an operation of its own, so callers need not be on the context's
// queue and don't wait for the write.
void QMSyncEngineMediaTransfer::enqueueSave() const
{
    addOperation(std::make_shared<QMSyncSaveOperation>(m_host.context));
}

// Shows media as active, or as idle since now. The pending state isn't set here but by the upload
// scan that waits for a network.
void QMSyncEngineMediaTransfer::setMediaState(bool active) const
{
    QMNetServicesStatus* board = m_host.statusBoard ? m_host.statusBoard() : nullptr;
    if (!board)
        return;
    board->setMediaState(active ? QMNetServicesStatusValue::of(QMNetServicesStatusValue::Kind::active)
                                : QMNetServicesStatusValue::idle(m_host.clock->now()));
}

// Returns a new path in the folder for decrypted media, preparing that folder on every call in
// case it has been removed meanwhile. Without a configured folder it fails and doesn't fall back
// to a shared temporary directory.
QMResult<QString> QMSyncEngineMediaTransfer::newDecryptedMediaFile() const
{
    const QString& directory = m_host.decryptedMediaDirectory;
    if (directory.isEmpty())
        return QMError::fromErrno(ENOENT, directory);
    if (QMStatus folder = QMPreparePrivateFolder(directory); !folder)
        return folder.error();
    return tempFilePathInDirectory(directory);
}

// ---- Should a transfer start ----

bool QMSyncEngineMediaTransfer::mediaClientShouldStartRequest(
    QMNSMediaClient&, const std::shared_ptr<QMNSMediaClientRequest>& request)
{
    return request && shouldStartRequest(*request);
}

// Answers whether a transfer is still needed, judged by the store as it is now. Kinds of request
// it doesn't know and downloads without a digest are let through. Refusing a download has a side
// effect: its stored row is deleted.
bool QMSyncEngineMediaTransfer::shouldStartRequest(const QMNSMediaClientRequest& request)
{
    if (!m_running)
        return false;
    bool answer = true;
    platform::ManagedObjectContext& context = *m_host.context;
    if (const auto* upload = dynamic_cast<const QMNSMediaUploadClientRequest*>(&request)) {
        {
            // The lock ends with this block, before the wait on the context's queue. The block
            // queued by handleCompletedRequest takes the same lock on that queue, so holding it
            // while waiting could stop both sides.
            std::lock_guard lock(m_pendingLock);
            // Covers the time between the end of an upload and the date written to the remote
            // moment. In between, the store still looks as if nothing had been sent, and a scan
            // would upload the file a second time.
            if (m_uploadsAwaitingMark.contains(upload->requestIdentifier()))
                return false;
        }
        context.performAndWait([&] {
            QMRemoteMoment* moment = QMRemoteMoment::fetchRemoteMoment(
                { upload->journalID(), upload->entryID(), upload->momentID() }, context);
            // Two signs that the server has the media: a digest on the remote moment, or a recent
            // upload date set by handleMediaUploadResponse while the digest is still missing. If
            // there is no remote moment, the upload starts.
            if (moment && (!moment->fileMD5().isEmpty() || moment->wasUploadedRecently(m_host.clock->now())))
                answer = false;
        });
        return answer;
    }
    const auto* download = dynamic_cast<const QMNSMediaDownloadClientRequest*>(&request);
    // Without an expected digest there is nothing to look up in the store, so the download is
    // allowed.
    if (!download || download->expectedContentHash.isEmpty())
        return answer;
    context.performAndWait([&] {
        // Attachments and thumbnails keep their digest and data flag in different entities, so the
        // media type selects which one is counted. Any other type leaves the answer at yes.
        if (download->mediaType == QMNSMediaDownloadType::attachment)
            answer = someRecordLacksData(context, QMAttachment::entityName(), QMAttachmentAttributes::md5(),
                QMAttachmentAttributes::hasData(), download->expectedContentHash);
        else if (download->mediaType == QMNSMediaDownloadType::thumbnail)
            answer = someRecordLacksData(context, QMPhotoThumbnail::entityName(), QMPhotoThumbnailAttributes::md5(),
                QMPhotoThumbnailAttributes::hasThumbnailData(), download->expectedContentHash);
    });
    // The store has the bytes already, so the stored row has done its work; left in place, it
    // would be offered to the client again at every resume.
    if (!answer) {
        QMLogDebug("Skipping download request for %@ because it already has been fulfilled by another request.",
            download->requestIdentifier());
        // The client holds the request; a copy carries the stored row away.
        deleteOriginatingPersistentRequest(std::make_shared<QMNSMediaDownloadClientRequest>(*download));
    }
    return answer;
}

void QMSyncEngineMediaTransfer::mediaClientDidStartRequest(
    QMNSMediaClient&, const std::shared_ptr<QMNSMediaClientRequest>&)
{
    setMediaState(true);
    if (m_host.scheduleStatusCounts)
        m_host.scheduleStatusCounts();
}

void QMSyncEngineMediaTransfer::mediaClientDidFinishReconnectingToSession(QMNSMediaClient& client)
{
    // A session that reconnects with no requests leaves the media state alone, because showing it
    // as active would have no completed request to end it.
    if (client.requestCount() > 0)
        setMediaState(true);
    if (m_host.scheduleStatusCounts)
        m_host.scheduleStatusCounts();
}

// Reports that a background session has delivered its events. This goes through the operation
// queue as a block, so the report is made from there and not directly from the client's callback.
void QMSyncEngineMediaTransfer::mediaClientDidFinishEventsForBackgroundURLSession(QMNSMediaClient& client)
{
    // Copied now because the block runs later and must not depend on the client still being there.
    const QString identifier = client.sessionConfiguration().identifier;
    std::weak_ptr<QMSyncEngineMediaTransfer> weak = weak_from_this();
    std::shared_ptr<QMBlockOperation> finish = QMBlockOperation::create([weak, identifier] {
        const auto self = weak.lock();
        if (!self || identifier.isEmpty() || !self->m_host.finishSessionEvents)
            return;
        // The handler belongs to the main queue; waiting for it here could
        // hold the engine's queue behind a main thread that waits for it.
        platform::DispatchQueue::main().async(
            [finishEvents = self->m_host.finishSessionEvents, identifier] { finishEvents(identifier); });
    });
    finish->setName(QStringLiteral("Media Client did finish"));
    addOperation(finish);
}

// ---- Finished transfers ----

void QMSyncEngineMediaTransfer::mediaClientDidCompleteRequest(QMNSMediaClient& client,
    const std::shared_ptr<QMNSMediaClientRequest>& request, const std::shared_ptr<QMNSMediaClientResponse>& response)
{
    handleCompletedRequest(client.requestCount(), request, response);
}

// Common handling for a finished transfer. Downloads are handled at once on the calling thread,
// while uploads move to the context's queue because their handling changes the store. The status
// is updated even when the engine is stopped.
void QMSyncEngineMediaTransfer::handleCompletedRequest(int remainingRequests,
    const std::shared_ptr<QMNSMediaClientRequest>& request, const std::shared_ptr<QMNSMediaClientResponse>& response)
{
    if (!request || !response)
        return;
    // The state turns idle when the client has no more requests; with some left, it stays active.
    if (remainingRequests == 0)
        setMediaState(false);
    if (response->error)
        QMSyncEngineLogInfo(
            "mediaClient didCompleteRequest %@ response %@", request->description(), response->description());
    else
        QMSyncEngineLogVerbose(
            "mediaClient didCompleteRequest %@ response %@", request->description(), response->description());
    // A stopped engine leaves the store alone; a later scan finds the work.
    if (m_running) {
        if (auto download = std::dynamic_pointer_cast<QMNSMediaDownloadClientRequest>(request)) {
            handleMediaDownloadResponse(download, response);
        } else if (auto upload = std::dynamic_pointer_cast<QMNSMediaUploadClientRequest>(request)) {
            // A response without an error isn't enough: a request held back before it was sent has
            // no HTTP response either, and it must not be taken for a finished upload.
            const bool wentUp = !response->error && response->HTTPResponse;
            if (wentUp) {
                // Marked before the block below is queued, so there is no gap. For a finished
                // upload X the order is: X is marked, shouldStartRequest refuses X, the block
                // writes the upload date, X is unmarked, and from then on the date does the
                // refusing.
                std::lock_guard lock(m_pendingLock);
                m_uploadsAwaitingMark.insert(upload->requestIdentifier());
            }
            std::weak_ptr<QMSyncEngineMediaTransfer> weak = weak_from_this();
            m_host.context->perform([weak, upload, response, wentUp] {
                const auto self = weak.lock();
                if (!self)
                    return;
                // Checked again because the engine may have stopped while the block waited for the
                // context's queue.
                if (self->m_running)
                    self->handleMediaUploadResponse(*upload, response);
                // Unmarks even when the engine has stopped meanwhile. A mark left behind would
                // make shouldStartRequest refuse this upload for as long as the object lives.
                if (wentUp) {
                    std::lock_guard lock(self->m_pendingLock);
                    self->m_uploadsAwaitingMark.remove(upload->requestIdentifier());
                }
            });
        }
    }
    if (m_host.scheduleStatusCounts)
        m_host.scheduleStatusCounts();
}

// Records the outcome of an upload. It must run on the context's queue, as it reads and changes
// managed objects directly; handleCompletedRequest sees to that.
void QMSyncEngineMediaTransfer::handleMediaUploadResponse(
    const QMNSMediaUploadClientRequest& request, const std::shared_ptr<QMNSMediaClientResponse>& response)
{
    platform::ManagedObjectContext& context = *m_host.context;
    if (response->error) {
        const QMError& error = *response->error;
        // The upload failed for want of a journal key, so a request to fetch that key is stored
        // and saved. The upload itself isn't repeated here; a later scan has to find it again.
        if (QMSyncErrorIs(error, QMSyncError::journalKeyNotDownloaded)) {
            FetchJournalKeysHandler::enqueueRequest(request.journalID(), context);
            enqueueSave();
        }
        QMSyncEngineLogWarn(
            "MEDIA UPLOAD - Failed to upload media for %@: %@", request.requestIdentifier(), error.description());
        QMMediaTransferEvents::trackAttachmentUploadFailedIfNeeded(request.momentType(), error);
        return;
    }
    // A request held back before its task was built ends with an empty
    // response: nothing went up.
    if (!response->HTTPResponse)
        return;
    QMSyncEngineLogInfo("MEDIA UPLOAD - Successfully uploaded media for %@", request.requestIdentifier());
    QMMediaTransferEvents::trackAttachmentUploadSuccess(request.momentType());
    QMRemoteMoment* moment = QMRemoteMoment::remoteMomentWithIdentifier(
        request.momentID(), request.entryID(), request.momentType(), context);
    if (moment)
        moment->setLastUploadDate(m_host.clock->now());
    else
        QMSyncEngineLogInfo(
            "MEDIA UPLOAD - Unable to find remote moment for uploaded media %@", request.requestIdentifier());
    enqueueSave();
}

// Handles a finished download: a missing file is noted in the store, other errors are left for a
// later attempt, and downloaded bytes go on to the import. The request's import progress is
// completed in all of these cases.
void QMSyncEngineMediaTransfer::handleMediaDownloadResponse(
    const std::shared_ptr<QMNSMediaDownloadClientRequest>& request,
    const std::shared_ptr<QMNSMediaClientResponse>& response)
{
    // Ends the import progress once the handling, and any import it starts,
    // is over.
    std::weak_ptr<QMSyncEngineMediaTransfer> weak = weak_from_this();
    // The block runs when the last reference to `finish` is gone. On an early return that is the
    // end of this method; with an attachment import, the callback passed below holds a reference
    // until the operation ends.
    const std::shared_ptr<QMAsyncDefer> finish = QMAsyncDefer::create([weak, progress = request->importProgress] {
        if (!progress)
            return;
        if (const auto self = weak.lock(); self && self->m_running) {
            platform::ManagedObjectContext& context = *self->m_host.context;
            // Saves before the progress reaches its end, so that someone who waits for the
            // progress finds the imported data already saved. A failed save doesn't hold the
            // progress back.
            context.performAndWait([&] { (void)context.save(); });
        }
        progress->setCompletedUnitCount(progress->totalUnitCount());
    });
    const int mediaType = static_cast<int>(request->mediaType);
    if (request->mediaType == QMNSMediaDownloadType::attachment) {
        std::lock_guard lock(m_progressLock);
        // Removed before the error check, so it happens for failed downloads too. Otherwise a new
        // user request could be answered with the progress of a transfer that has ended.
        m_downloadProgresses.remove(request->momentID);
    }
    if (response->error) {
        QMMediaTransferEvents::trackAttachmentDownloadFailedIfNeeded(mediaType, *response->error);
        // Only a 404 is treated as final: the missing media is noted and the stored row goes.
        // After any other error the row stays, and resumeStoredMediaDownloads can offer the
        // download again.
        if (isNotFound(*response)) {
            QMSyncEngineLogInfo(
                "Media download failed for %@ because it was not found on the server.", request->requestIdentifier());
            removeMissingMedia(*request);
            deleteOriginatingPersistentRequest(request);
        }
        return;
    }
    // No error and no file either, as with a request that was never sent. The stored row is kept,
    // since nothing has been downloaded.
    const auto* download = dynamic_cast<const QMNSMediaDownloadClientResponse*>(response.get());
    if (!download || !download->downloadedFilePath)
        return;
    QMMediaTransferEvents::trackAttachmentDownloadSuccess(mediaType);
    deleteOriginatingPersistentRequest(request);
    QMSyncEngineLogInfo("Downloaded media for %@ %@/%@/%@", mediaKindName(request->mediaType),
        request->journalID.isEmpty() ? QStringLiteral("-") : request->journalID,
        request->entryID.isEmpty() ? QStringLiteral("-") : request->entryID, request->momentID);
    // The callback exists to hold `finish`. While the import keeps it, the import progress stays
    // open; if the import isn't started, the callback is dropped and the progress ends with this
    // method.
    importDownloadedFile(request, *download->downloadedFilePath, [finish] { finish->extendLifetime(); });
}

// Opens a downloaded file, writes the plain bytes to a private file and queues the import. True
// means the import was queued, not that it succeeded. On false `importEnded` is never called, only
// released.
bool QMSyncEngineMediaTransfer::importDownloadedFile(const std::shared_ptr<QMNSMediaDownloadClientRequest>& request,
    const QString& downloadedPath, std::function<void()> importEnded)
{
    const bool isThumbnail = request->mediaType == QMNSMediaDownloadType::thumbnail;
    if (!isThumbnail && request->mediaType != QMNSMediaDownloadType::attachment)
        return false;
    const std::shared_ptr<QMSyncCryptoService> crypto = m_host.cryptoService ? m_host.cryptoService() : nullptr;
    // Three outcomes in order: a read error is passed on, a missing crypto service is an error of
    // its own, and otherwise the service opens the blob. Without the service nothing is imported,
    // even for a journal that may not use encryption.
    QMResult<QByteArray> sealed = QMReadWholeFile(downloadedPath);
    // A journal that wants encryption takes its media only as sealed blobs;
    // the GCM tag and any signature are checked while opening.
    QMResult<QByteArray> plain = !sealed ? QMResult<QByteArray>(sealed.error())
        : !crypto                        ? QMResult<QByteArray>(QMSyncErrorMake(QMSyncError::undefinedClientError))
                                         : crypto->decryptedMediaObject(*sealed, request->journalID);
    if (!plain) {
        QMSyncEngineLogError("Unable to decrypt media object: %@", plain.error().localizedDescription());
        return false;
    }
    // The digest is taken from the opened bytes, not from the file as downloaded, because the
    // attachments to fill are matched by the digest of their plain content.
    const QString md5 = qm_MD5(*plain);
    const QMResult<QString> path = newDecryptedMediaFile();
    const QMStatus written = path ? QMWriteWholeFile(*path, *plain) : QMStatus(path.error());
    if (!written) {
        QMSyncEngineLogError("Error writing media file %@ - %@", md5, written.error().description());
        // A write that failed halfway may leave part of the decrypted bytes on disk. No import
        // will take over this file, so it has to be removed here.
        if (path)
            QFile::remove(*path);
        return false;
    }
    // The download is removed only after the plain copy has been written completely.
    QFile::remove(downloadedPath);
    const QUrl dataURL = QUrl::fromLocalFile(*path);
    // Journal and entry are both needed to name an attachment in full. An attachment can do
    // without them, through its digest and the bare moment identifier; a thumbnail can't.
    const bool identified = !request->entryID.isEmpty() && !request->journalID.isEmpty();
    const QMSyncAttachmentIdentifier identifier { request->journalID, request->entryID, request->momentID };
    if (isThumbnail) {
        if (!identified) {
            QMSyncEngineLogWarn("Cannot update thumbnail data request %@ because we have no journal ID or entry ID",
                request->requestIdentifier());
            // No operation has taken over the decrypted file yet, so this path has to remove it
            // itself.
            QFile::remove(*path);
            return false;
        }
        // `importEnded` isn't passed on for thumbnails. It is released on return, so their import
        // progress ends once the import is queued and doesn't wait for its result.
        enqueueUpdateThumbnailData(md5, identifier, dataURL);
        return true;
    }
    // From here the file belongs to the import operation. One of the two identifiers is always
    // left empty: the full one is passed if it is known, the bare moment identifier if not.
    enqueueUpdateAttachmentData(md5, dataURL, identified ? std::optional(identifier) : std::nullopt,
        identified ? QString() : request->momentID, std::move(importEnded));
    return true;
}

// Queues an operation that notes in the store that the server lacks this file. Without an entry
// identifier the attachment can't be found, and nothing is done.
void QMSyncEngineMediaTransfer::removeMissingMedia(const QMNSMediaDownloadClientRequest& request)
{
    if (request.entryID.isEmpty())
        return;
    using FileType = QMSyncRemoveMissingPhotoOperation::FileType;
    FileType type;
    // The fallback check must come first. A request that used the fallback hash can also be of
    // type attachment, and testing the media type earlier would report the full content as missing
    // when only the fallback is.
    if (request.usesFallbackHash)
        type = FileType::fallbackFullContent;
    else if (request.mediaType == QMNSMediaDownloadType::attachment)
        type = FileType::fullContent;
    else if (request.mediaType == QMNSMediaDownloadType::thumbnail)
        type = FileType::thumbnail;
    else
        return;
    auto remove
        = std::make_shared<QMSyncRemoveMissingPhotoOperation>(m_host.context, type, request.momentID, request.entryID);
    std::weak_ptr<QMSyncRemoveMissingPhotoOperation> weakOperation = remove;
    std::weak_ptr<QMSyncEngineMediaTransfer> weak = weak_from_this();
    remove->setCompletionBlock([weak, weakOperation] {
        const auto self = weak.lock();
        const auto operation = weakOperation.lock();
        // A save is worth queuing only if the operation changed something.
        if (self && operation && operation->result() == QMSyncRemoveMissingPhotoOperation::Result::removed)
            self->enqueueSave();
    });
    addOperation(remove);
}

// Deletes the stored row a download came from, if there is one. The deletion runs later on the
// context's queue, so the row may still exist when this returns.
void QMSyncEngineMediaTransfer::deleteOriginatingPersistentRequest(
    const std::shared_ptr<QMNSMediaDownloadClientRequest>& request)
{
    if (!request->originatingPersistentRequestID)
        return;
    const platform::ManagedObjectID objectID = *request->originatingPersistentRequestID;
    // Cleared on the request itself, which makes a second call for the same request do nothing.
    // The identifier has been copied for the block first.
    request->originatingPersistentRequestID.reset();
    std::weak_ptr<QMSyncEngineMediaTransfer> weak = weak_from_this();
    m_host.context->perform([weak, objectID] {
        const auto self = weak.lock();
        // If the engine stops before the block runs, the row stays and the download can be offered
        // again after the next start.
        if (!self || !self->m_running)
            return;
        platform::ManagedObjectContext& context = *self->m_host.context;
        // The row may have been deleted meanwhile; the lookup then gives null and there is nothing
        // to delete.
        if (platform::ManagedObject* object = context.existingObjectWithID(objectID).valueOr(nullptr))
            context.deleteObject(object);
        self->enqueueSave();
    });
}

// ---- The upload file ----

QMResult<QMMediaUploadContents> QMSyncEngineMediaTransfer::contentsForUploadRequest(
    const QMNSMediaUploadClientRequest& request)
{
    // Starts empty because the result is produced inside the block. If the block never ran, the
    // caller gets an error and not a made-up result.
    std::optional<QMResult<QMMediaUploadContents>> prepared;
    m_host.context->performAndWait([&] { prepared = prepareMediaUploadContents(request); });
    if (!prepared)
        return QMSyncErrorMake(QMSyncError::undefinedClientError);
    return *prepared;
}

// Builds the content type from the two stored types. "image" with an empty type gives
// "image/jpeg", "video" with "mp4" gives "video/mp4", and "image" with "image/png" stays as it is.
// For any other moment type the attachment's type is returned without a prefix, or "jpeg" when it
// is empty.
QString QMSyncEngineMediaTransfer::contentType(const QString& momentType, const QString& attachmentType)
{
    const QString type = attachmentType.isEmpty() ? QStringLiteral("jpeg") : attachmentType;
    for (const QString& family : { QStringLiteral("image"), QStringLiteral("video") }) {
        if (momentType == family)
            return type.startsWith(family + QLatin1Char('/')) ? type : family + QLatin1Char('/') + type;
    }
    return type;
}

// Reads the attachment, seals it if the journal wants encryption and writes the result to a
// temporary file. It touches managed objects, so it has to run on the context's queue.
QMResult<QMMediaUploadContents> QMSyncEngineMediaTransfer::prepareMediaUploadContents(
    const QMNSMediaUploadClientRequest& request)
{
    if (!m_running)
        return QMSyncErrorMake(QMSyncError::undefinedClientError);
    platform::ManagedObjectContext& context = *m_host.context;
    QMAttachment* attachment
        = QMAttachment::fetchAttachment({ request.journalID(), request.entryID(), request.momentID() }, context);
    const QUrl dataURL = attachment ? attachment->dataURL() : QUrl();
    // Covers an attachment that was deleted after the scan as well as one whose data isn't on this
    // device. An empty URL isn't a local file, so the last test catches that case too.
    if (!attachment || !attachment->hasDataValue() || !dataURL.isLocalFile())
        return QMSyncErrorMake(QMSyncError::photoDataNotFound);
    // Failures from here on are reported as usage events before they are returned; the two checks
    // above return without one. A full disk gets an extra log line.
    const auto fail = [&](const QMError& error) -> QMResult<QMMediaUploadContents> {
        QMMediaTransferEvents::trackAttachmentUploadFailedIfNeeded(request.momentType(), error);
        if (error.is(QMPOSIXErrorDomain, QMPOSIXErrorCode(ENOSPC)))
            QMSyncEngineLogError("MEDIA UPLOAD - Unable to prepare file for %@ because there is not enough space.",
                request.requestIdentifier());
        return error;
    };
    QMResult<QByteArray> bytes = QMReadWholeFile(dataURL.toLocalFile());
    if (!bytes)
        return fail(bytes.error());
    const std::shared_ptr<QMSyncCryptoService> crypto = m_host.cryptoService ? m_host.cryptoService() : nullptr;
    QString type;
    // Without a crypto service the store still says whether the journal
    // wants encryption; such media never go up in the clear.
    const bool mustSeal = crypto ? crypto->isEncryptionConfigured(request.journalID())
                                 : QMSyncJournalRequiresEncryption(request.journalID(), context);
    // Stops the upload when sealing is required and nothing can seal. Going on would reach the
    // branch below that sends the bytes as they are.
    if (mustSeal && !crypto)
        return fail(QMSyncErrorMake(QMSyncError::encryptionKeyNotFound));
    if (mustSeal) {
        QMResult<QByteArray> sealed = crypto->encryptedMediaObject(*bytes, request.journalID());
        if (!sealed)
            return fail(sealed.error());
        // Replaces the plain bytes, so the digest and the file below are made from the sealed
        // ones.
        bytes = std::move(sealed);
        type = QStringLiteral("vnd/quillmark-encrypted");
    } else {
        // Media that go up unsealed keep their real type, since the server receives the bytes as
        // they are.
        type = contentType(request.momentType(), attachment->type());
    }
    // Digest of the bytes that are sent. For a sealed upload it therefore differs from the
    // attachment's own digest, which belongs to the plain content.
    const QString md5 = qm_MD5(*bytes);
    const QMResult<QString> path = tempFilePath();
    if (!path)
        return fail(path.error());
    if (QMStatus written = QMWriteWholeFile(*path, *bytes); !written)
        return fail(written.error());
    return QMMediaUploadContents(*path, md5, type, true);
}
