// The entry upload client: preparing and removing upload files, the PUT on its session client, and
// reporting each upload once.
#include "core/sync/NetServices/Transfers/QMNSEntryUploadClient.h"

#include "core/sync/NetServices/QMBaseNetServices.h"
#include "core/sync/NetServices/Transfers/QMNSEntryUploadFile.h"
#include "core/foundation/Types/QMUUID.h"
#include "core/model/SyncRecords/QMSyncError.h"
#include "core/model/SyncRecords/QMSyncLog.h"
#include "core/model/SyncRecords/Stored/QMSyncSettings.h"
#include "core/sync/WebClient/QMHTTPErrors.h"

#include "platform/foundation/Files/AtomicFile.h"

#include <QDir>
#include <QFile>

namespace {

// Uploads entries from body files on disk. addRequest() writes the body, cancels an upload of the
// same entry and hands the request to the session client, which calls back here to make the task
// and again when it completes. Completion reads the reply, removes the file and tells the
// delegate. m_mutex guards the delegate, the invalidation flag and the background event state; the
// delegate is called with the lock released. The default blocker below gives a "paused" error when
// the user has opted out of sync or sync is paused.
std::optional<QMError> entryUploadSyncBlocker()
{
    if (QMSyncSettings::sharedUserHasOptedOutOfSync() || QMBaseNetServices::syncPaused())
        return QMSyncErrorMake(QMSyncError::paused);
    return std::nullopt;
}

// Gives null for a null request or one of another kind, so callers have to check the result.
std::shared_ptr<QMNSEntryUploadRequest> uploadOf(const std::shared_ptr<QMNSURLSessionClientRequest>& request)
{
    auto entryRequest = std::dynamic_pointer_cast<QMNSURLEntrySessionClientRequest>(request);
    return entryRequest ? entryRequest->uploadRequest() : nullptr;
}

} // namespace

QMNSEntryUploadClient::QMNSEntryUploadClient(Passkey, QString workingDirectory,
    std::shared_ptr<QMNSEntryUploadWebClient> webClient, std::weak_ptr<QMNSEntryUploadClientDelegate> delegate,
    std::shared_ptr<platform::OperationQueue> delegateQueue, Options options)
    : m_workingDirectory(std::move(workingDirectory))
    , m_webClient(std::move(webClient))
    , m_delegate(std::move(delegate))
    , m_delegateQueue(delegateQueue ? std::move(delegateQueue) : std::make_shared<platform::OperationQueue>())
    , m_options(std::move(options))
{
    // One operation at a time keeps queued notices in order. The limit is set on a queue passed in
    // by the caller too, but the main queue is left as it is.
    if (m_delegateQueue.get() != &platform::OperationQueue::main())
        m_delegateQueue->setMaxConcurrentOperationCount(1);
}

QMNSEntryUploadClient::~QMNSEntryUploadClient()
{
    // The pointer is null until create() has assigned it, as the constructor does not set it.
    if (m_sessionClient)
        m_sessionClient->finishTasksAndInvalidate();
}

QMResult<std::shared_ptr<QMNSEntryUploadClient>> QMNSEntryUploadClient::create(
    const QMURLSessionConfiguration& configuration, const QString& workingDirectory,
    std::shared_ptr<QMNSEntryUploadWebClient> webClient, std::weak_ptr<QMNSEntryUploadClientDelegate> delegate,
    std::shared_ptr<platform::OperationQueue> delegateQueue, Options options)
{
    if (!webClient) {
        QMLogError("Invalid parameter not satisfying: %@", "client");
        return QMError(QMCocoaErrorDomain, QMFileWriteUnknownError);
    }
    // Tasks of an earlier process carry their session requests in their
    // descriptions; this kind has to be known to decode there.
    QMNSURLEntrySessionClientRequest::registerClass();
    // Construction takes two steps because the session client is given this object as its
    // delegate, so the object must exist in a shared pointer first.
    auto client = std::make_shared<QMNSEntryUploadClient>(
        Passkey(), workingDirectory, std::move(webClient), std::move(delegate), delegateQueue, options);
    client->m_sessionClient
        = QMNSURLSessionClient::create(configuration, client, delegateQueue, options.sessionOptions);
    client->m_sessionClient->setMaxInFlightRequests(20);
    // Every code from 0 to 999 counts as success for the session client. A reply with status 409,
    // for example, is therefore not failed there for its status, but goes on to readReply(), where
    // the web client judges it.
    QSet<int> everyStatus;
    for (int code = 0; code <= 999; ++code)
        everyStatus.insert(code);
    client->m_sessionClient->setSuccessStatusCodes(everyStatus);
    if (!QDir().mkpath(workingDirectory)) {
        QMError error = QMError::withDescription(
            QMCocoaErrorDomain, QMFileWriteUnknownError, QStringLiteral("Could not create %1").arg(workingDirectory));
        QMSyncEngineLogError("Could not create working directory for upload queue - %@", error.description());
        // The session client already exists at this point, so it is shut down before the error is
        // returned.
        client->m_sessionClient->invalidateAndCancel();
        return error;
    }
    // The encryption service is asked for once, here. Without a delegate it stays null, and
    // readReply() then treats replies as unencrypted.
    if (auto strong = client->m_delegate.lock())
        client->m_encryptor = strong->encryptionServiceForEntryUploadClient(*client);
    // Resuming comes last, so that the working directory and the encryption service are in place
    // before uploads are started.
    client->m_sessionClient->resume();
    return client;
}

// The new body is prepared before the older upload is cancelled, so if preparation fails, an
// upload of the same entry that is already under way carries on. The delegate hears of the failure
// or the start through the delegate queue, not directly from this call.
void QMNSEntryUploadClient::addRequest(const std::shared_ptr<QMNSEntryUploadRequest>& request)
{
    if (!request) {
        QMLogError("Invalid parameter not satisfying: %@", "request");
        return;
    }
    // The queued notices hold the client weakly: they do not keep it alive, and do nothing once it
    // is gone.
    std::weak_ptr<QMNSEntryUploadClient> weakSelf = weak_from_this();
    QMStatus prepared = prepareUploadFile(*request);
    if (!prepared) {
        const QMError error = prepared.error();
        m_delegateQueue->addOperation([weakSelf, request, error] {
            auto self = weakSelf.lock();
            if (!self)
                return;
            std::shared_ptr<QMNSEntryUploadClientDelegate> delegate;
            {
                // The delegate is looked up when the notice runs, not when it is queued. After
                // invalidateAndCancel() there is none, so a notice still waiting is dropped.
                std::lock_guard lock(self->m_mutex);
                delegate = self->m_delegate.lock();
            }
            if (delegate)
                delegate->entryUploadClientRequestDidFail(*self, request, error);
        });
        return;
    }
    // Old and new uploads of an entry share one identifier, built from entry and journal ID, so
    // the old one has to leave the session client before the new one is added.
    cancelRequestForEntryID(request->entryID(), request->journalID());
    m_sessionClient->addRequest(
        std::make_shared<QMNSURLEntrySessionClientRequest>(request->absoluteIdentifier(), request));
    m_delegateQueue->addOperation([weakSelf, request] {
        auto self = weakSelf.lock();
        if (!self)
            return;
        std::shared_ptr<QMNSEntryUploadClientDelegate> delegate;
        {
            std::lock_guard lock(self->m_mutex);
            delegate = self->m_delegate.lock();
        }
        if (delegate)
            delegate->entryUploadClientDidStartRequest(*self, request);
    });
}

// Turns the proposed revision into a file. On success the request holds a file name and a boundary
// in place of the revision, so preparing it again needs a new revision; without one the call fails
// with QMCoderValueNotFoundError.
QMStatus QMNSEntryUploadClient::prepareUploadFile(QMNSEntryUploadRequest& request)
{
    const std::shared_ptr<QMNSUploadRevision> revision = request.proposedRevision();
    if (!revision) {
        QMLogError("Invalid parameter not satisfying: %@", "request.proposedRevision");
        return QMError(QMCocoaErrorDomain, QMCoderValueNotFoundError);
    }
    // A fresh name each time keeps this body apart from the file of an earlier upload of the same
    // entry, which may still be in use.
    request.setFileName(QStringLiteral("%1.json").arg(QMUUIDString()));
    if (revision->isDeletion()) {
        QMSyncEngineLogInfo("ENTRY UPLOAD - Uploading entry %@ DELETE", request.entryID());
    } else {
        const std::shared_ptr<QMNSUploadEntry> entry = revision->entry();
        QMSyncEngineLogInfo("ENTRY UPLOAD - Uploading entry %@, edit date %@, text length %lu", request.entryID(),
            revision->editDate().toString(Qt::ISODateWithMs),
            static_cast<unsigned long>(entry ? entry->bodyTextLength() : 0));
    }
    QMResult<QMNSEntryUploadBody> body
        = QMNSMakeEntryUploadBody(*revision, request.entryID(), request.journalID(), m_encryptor.get());
    if (!body)
        return body.error();
    // The body in the file is divided by this boundary. The HTTP request is built later, in
    // sessionClientTaskForRequest(), and has to name the same one, so it is stored with the
    // request.
    request.setMultipartBoundary(body->boundary);
    const QString path = QDir(m_workingDirectory).filePath(request.fileName());
    // Mode 0600 lets only the file's owner read and write the entry data. The atomic write keeps a
    // half-written body from appearing under this name.
    QMStatus written = platform::AtomicFile::write(path, body->data, 0600);
    if (!written) {
        QMSyncEngineLogError(
            "ENTRY UPLOAD: Unable to write proposed revision to file: %@", written.error().description());
        return written.error();
    }
    QMSyncEngineLogVerbose("QM SYNC: Wrote entry data to file - %@", path);
    // Dropped only once the file is written, since from here on the file holds the content to
    // send. After a failed write the request still has its revision.
    request.setProposedRevision(nullptr);
    return {};
}

void QMNSEntryUploadClient::removeUploadFile(const QMNSEntryUploadRequest& request)
{
    // With an empty name the path would be that of the working directory itself.
    if (request.fileName().isEmpty())
        return;
    const QString path = QDir(m_workingDirectory).filePath(request.fileName());
    QMSyncEngineLogVerbose("QM SYNC: REMOVING FILE - %@", path);
    // The result is ignored, so removing a file that is already gone does no harm.
    QFile::remove(path);
}

std::shared_ptr<QMNSEntryUploadRequest> QMNSEntryUploadClient::requestForEntryID(
    const QString& entryID, const QString& journalID) const
{
    if (entryID.isEmpty() || journalID.isEmpty())
        return nullptr;
    return uploadOf(m_sessionClient->requestForIdentifier(
        QMNSEntryUploadRequest::absoluteIdentifierForEntryID(entryID, journalID)));
}

// Does nothing when the entry has no upload. Otherwise the session request is cancelled first and
// its body file removed after that.
void QMNSEntryUploadClient::cancelRequestForEntryID(const QString& entryID, const QString& journalID)
{
    std::shared_ptr<QMNSEntryUploadRequest> existing = requestForEntryID(entryID, journalID);
    if (!existing)
        return;
    m_sessionClient->cancelRequestWithIdentifier(existing->absoluteIdentifier());
    removeUploadFile(*existing);
}

int QMNSEntryUploadClient::uploadCount() const
{
    return m_sessionClient->totalRequestCount();
}

bool QMNSEntryUploadClient::isSuspended() const
{
    return m_sessionClient->state() == QMNSURLSessionClient::State::suspended;
}

void QMNSEntryUploadClient::resume()
{
    m_sessionClient->resume();
}

void QMNSEntryUploadClient::suspend()
{
    m_sessionClient->suspend();
}

// The flag is set and the delegate dropped before the session is cancelled, so completions that
// arrive from the cancelling return early and report nothing. The lock is released first because
// those callbacks take m_mutex as well.
void QMNSEntryUploadClient::invalidateAndCancel()
{
    {
        std::lock_guard lock(m_mutex);
        m_isInvalidated = true;
        m_delegate.reset();
    }
    m_sessionClient->invalidateAndCancel();
}

// The handler and the end of the background events can come in either order. If the events are
// already done, the handler goes straight to the delegate queue; if not, it is kept until they
// are, and a later handler replaces it.
void QMNSEntryUploadClient::processBackgroundEventsWithCompletionHandler(std::function<void()> handler)
{
    std::lock_guard lock(m_mutex);
    if (m_processedBackgroundEvents) {
        if (handler)
            m_delegateQueue->addOperation(std::move(handler));
        return;
    }
    m_backgroundEventCompletionHandler = std::move(handler);
}

void QMNSEntryUploadClient::sessionClientDidFinishEventsForBackgroundURLSessionClient(QMNSURLSessionClient&)
{
    std::lock_guard lock(m_mutex);
    if (m_isInvalidated)
        return;
    m_processedBackgroundEvents = true;
    // The exchange empties the member, so a stored handler is queued once even if this callback
    // comes again.
    if (m_backgroundEventCompletionHandler)
        m_delegateQueue->addOperation(std::exchange(m_backgroundEventCompletionHandler, nullptr));
}

void QMNSEntryUploadClient::sessionClientDidFinishReconnectingToSession(QMNSURLSessionClient&)
{
    std::shared_ptr<QMNSEntryUploadClientDelegate> delegate;
    {
        std::lock_guard lock(m_mutex);
        delegate = m_delegate.lock();
    }
    // Called outside the lock, so the delegate may call methods that take m_mutex, such as
    // invalidateAndCancel().
    if (delegate)
        delegate->entryUploadClientDidFinishReconnectingToSession(*this);
}

QMNSSessionTaskResult QMNSEntryUploadClient::sessionClientTaskForRequest(
    QMNSURLSessionClient&, const std::shared_ptr<QMNSURLSessionClientRequest>& request, QMURLSession& session)
{
    // A blocker from the options replaces the default one. It is asked for each task, so a pause
    // that begins after addRequest() still stops uploads whose task has not been made.
    const auto blocker = m_options.syncBlocker ? m_options.syncBlocker : entryUploadSyncBlocker;
    if (std::optional<QMError> blocked = blocker())
        return { nullptr, blocked };
    std::shared_ptr<QMNSEntryUploadRequest> upload = uploadOf(request);
    if (!upload)
        return {};
    QMResult<QMHTTPRequest> http = m_webClient->requestForEntryUpload(
        upload->entryID(), upload->journalID(), upload->parentRevisionID(), upload->multipartBoundary());
    if (!http)
        return { nullptr, http.error() };
    // The session sends the file written by prepareUploadFile(), so that file has to stay in place
    // until the upload completes.
    QMResult<QMURLSessionTaskPtr> task
        = session.uploadTask(*http, QDir(m_workingDirectory).filePath(upload->fileName()));
    if (!task) {
        QMSyncEngineLogWarn("Exception when creating task - %@", task.error().description());
        // The session's own error is only logged; the caller gets a "no such file" error whatever
        // the cause.
        return { nullptr, QMError(QMCocoaErrorDomain, QMFileReadNoSuchFileError) };
    }
    return { *task, std::nullopt };
}

// Reports success or failure once per completed upload, and nothing after invalidation. The body
// file is removed even when the delegate is gone.
void QMNSEntryUploadClient::sessionClientDidCompleteTask(QMNSURLSessionClient&, const QMURLSessionTaskPtr& task,
    const std::shared_ptr<QMNSURLSessionClientRequest>& request, const std::optional<QMError>& error)
{
    std::shared_ptr<QMNSEntryUploadClientDelegate> delegate;
    {
        std::lock_guard lock(m_mutex);
        if (m_isInvalidated)
            return;
        delegate = m_delegate.lock();
    }
    std::shared_ptr<QMNSEntryUploadRequest> upload = uploadOf(request);
    if (!upload)
        return;
    if (error || !task) {
        // A completion with neither error nor task is reported as a bad server response.
        const QMError failure = error ? *error : QMError(QMURLErrorDomain, QMURLErrorBadServerResponse);
        if (delegate)
            delegate->entryUploadClientRequestDidFail(*this, upload, failure);
        removeUploadFile(*upload);
        return;
    }
    QMResult<QMNSEntryUploadResponse> response = readReply(task, *upload);
    removeUploadFile(*upload);
    if (!delegate)
        return;
    if (response)
        delegate->entryUploadClientRequestDidSucceed(*this, upload, *response);
    else
        delegate->entryUploadClientRequestDidFail(*this, upload, response.error());
}

QMResult<QMNSEntryUploadResponse> QMNSEntryUploadClient::readReply(
    const QMURLSessionTaskPtr& task, QMNSEntryUploadRequest& request)
{
    const std::optional<QMHTTPResponse> response = task->response();
    if (!response)
        return QMError(QMURLErrorDomain, QMURLErrorBadServerResponse);
    QMResult<QMNSEntryReply> reply
        = m_webClient->parseEntryReply(*response, task->clientResponseData(), task->originalRequest());
    if (!reply)
        return reply.error();
    // A reply that parses but names no revision counts as a failed upload.
    if (!reply->revision)
        return QMInvalidResponseWebError(task->originalRequest().url);
    const bool encrypted = m_encryptor && m_encryptor->isEncryptionConfiguredForJournalID(request.journalID());
    if (reply->entryBlob) {
        // A blob that cannot be opened leaves the revision without its
        // entry; the server has accepted the upload all the same.
        QMResult<std::shared_ptr<QMNSUploadEntry>> entry = QMError();
        // An encrypted journal needs a blob with content, and a plain one a revision that is not a
        // deletion. In the other cases, such as an empty blob in an encrypted journal, `entry`
        // keeps its initial error and the revision is left as parsed.
        if (encrypted && !reply->entryBlob->isEmpty())
            entry = m_encryptor->decryptedEntry(*reply->entryBlob, request.journalID());
        else if (!encrypted && !reply->revision->isDeletion())
            entry = m_webClient->entryFromJSON(*reply->entryBlob);
        // Both checks are needed: the result may hold an error, or succeed with a null entry.
        if (entry && *entry)
            reply->revision->setEntry(*entry);
    }
    return QMNSEntryUploadResponse { reply->revision, reply->outcome };
}
