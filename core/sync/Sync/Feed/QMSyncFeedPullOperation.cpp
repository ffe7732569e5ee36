// Pulling one journal's entry feed after its stored position with one streaming GET, handed out in
// batches.
#include "core/sync/Sync/Feed/QMSyncFeedPullOperation.h"

#include "core/foundation/Logging/QMLog.h"
#include "core/sync/NetServices/Sessions/QMURLSession.h"
#include "core/sync/Sync/Journals/QMSyncJournalEncryption.h"
#include "core/model/SyncRecords/QMSyncLog.h"
#include "core/model/SyncRecords/Stored/QMRemoteJournal.h"
#include "core/sync/WebClient/QMHTTPErrors.h"
#include "core/sync/WebClient/QMHTTPResponseParser.h"
#include "core/sync/WebClient/QMWebClient.h"

#include "platform/objectstore/context/ManagedObjectContext.h"

// Streams one journal's feed through QMSyncFeedParser and hands the finished records on in
// batches. create() builds the operation and then its session; main() ends at once, when cancelled
// or already up to date, or starts one data task. From there the session's callbacks drive it:
// chunks go to the parser, and completion flushes the rest and sets the result. m_urlSession is
// replaced on m_urlSessionQueue, while m_result and m_finished are guarded by m_mutex. setResult
// has to come before finishOnce, since a result set after the finish is ignored.
QMError QMSyncFeedPullErrorMake(QMSyncFeedPullError error)
{
    const QString text = error == QMSyncFeedPullError::unableToDecrypt
        ? QStringLiteral("A feed record could not be decrypted.")
        : QStringLiteral("A feed record's payload could not be parsed.");
    return QMError::withDescription(QMSyncFeedPullErrorDomain, error, text);
}

namespace {

QMURLRequest urlRequestFrom(const QMHTTPRequest& request)
{
    QMURLRequest url;
    url.url = request.url;
    url.httpMethod = request.method;
    url.headerFields = request.headers;
    return url;
}

} // namespace

std::shared_ptr<QMSyncFeedPullOperation> QMSyncFeedPullOperation::create(
    std::shared_ptr<platform::ManagedObjectContext> context, const QString& journalID, const QMWebSession& webSession,
    std::optional<QString> cursor, std::optional<QString> targetCursor,
    std::shared_ptr<QMSyncFeedEntryDecrypting> cryptoService, bool onlySyncTrashed)
{
    auto operation = std::make_shared<QMSyncFeedPullOperation>(Token {}, std::move(context), journalID, webSession,
        std::move(cursor), std::move(targetCursor), std::move(cryptoService), onlySyncTrashed);
    QMURLSessionConfiguration configuration = QMURLSessionConfiguration::defaultConfiguration();
    configuration.additionalCACertificates = QMWebClient::clientForWebSession(webSession)->certificateAuthorities();
    // The feed parser takes the bytes as they come and bounds what it keeps.
    configuration.delegateConsumesReplies = true;
    // The operation owns the session, so the delegate is handed over as a weak pointer. It can
    // only be made once the operation exists, which is why the session is not created in the
    // constructor.
    std::weak_ptr<QMURLSessionDelegate> delegate = operation;
    operation->m_urlSessionQueue.sync(
        [&] { operation->m_urlSession = QMURLSession::create(configuration, delegate, operation->m_delegateQueue); });
    return operation;
}

// m_cryptoService takes a copy because the parser's initializer moves from the same parameter.
// Initializers run in the order the members are declared, so the parser has to be declared after
// m_cryptoService.
QMSyncFeedPullOperation::QMSyncFeedPullOperation(Token, std::shared_ptr<platform::ManagedObjectContext> context,
    const QString& journalID, const QMWebSession& webSession, std::optional<QString> cursor,
    std::optional<QString> targetCursor, std::shared_ptr<QMSyncFeedEntryDecrypting> cryptoService, bool onlySyncTrashed)
    : QMAsynchronousSyncOperation(std::move(context))
    , m_journalID(journalID)
    , m_webSession(webSession)
    , m_cursor(std::move(cursor))
    , m_targetCursor(std::move(targetCursor))
    , m_cryptoService(cryptoService)
    , m_onlySyncTrashed(onlySyncTrashed)
    , m_urlSessionQueue(platform::DispatchQueue::serial(QStringLiteral("QMSyncFeedPull.URLSession")))
    , m_delegateQueue(std::make_shared<platform::OperationQueue>(QStringLiteral("QMSyncFeedPull.delegate")))
    , m_feedParser(std::move(cryptoService))
{
    // One operation at a time keeps the session's callbacks in sequence; they use the parser,
    // m_failed and m_responseChecked without a lock.
    m_delegateQueue->setMaxConcurrentOperationCount(1);
}

QMSyncFeedPullOperation::~QMSyncFeedPullOperation()
{
    if (m_urlSession)
        m_urlSession->invalidateAndCancel();
}

QMSyncFeedPullOperationResult QMSyncFeedPullOperation::result() const
{
    std::lock_guard lock(m_mutex);
    return m_result;
}

void QMSyncFeedPullOperation::setResult(QMSyncFeedPullOperationResult result)
{
    std::lock_guard lock(m_mutex);
    if (!m_finished)
        m_result = std::move(result);
}

void QMSyncFeedPullOperation::main()
{
    markExecuting();
    if (isCancelled()) {
        finishOnce();
        return;
    }
    if (isUpToDateAndNoteEncryption()) {
        setResult({ QMSyncFeedPullOperationResult::Kind::alreadyUpToDate, std::nullopt });
        finishOnce();
        return;
    }
    bool started = false;
    // Testing the session and resuming the task in one block on the queue leaves no gap for
    // cancel(): it either removed the session before, or it cancels a task that has already
    // started. finishOnce waits until after the block because it enters the same queue itself.
    m_urlSessionQueue.sync([&] {
        if (!m_urlSession)
            return;
        const QMURLRequest request = QMWebClient::clientForWebSession(m_webSession)
                                         ->requestForJournalFeed(m_journalID, m_cursor, m_onlySyncTrashed, false);
        m_urlSession->dataTask(QMHTTPRequestForURLRequest(request))->resume();
        started = true;
    });
    // Cancelled between the checks: no transfer will report an end.
    if (!started)
        finishOnce();
}

bool QMSyncFeedPullOperation::isUpToDateAndNoteEncryption()
{
    bool upToDate = false;
    bool requiresEncryption = false;
    platform::ManagedObjectContext& store = context();
    store.performAndWait([&] {
        requiresEncryption = QMSyncJournalRequiresEncryption(m_journalID, store);
        // The encryption setting is read before this return, so the parser gets it even without a
        // target cursor; such a pull always goes to the server.
        if (!m_targetCursor)
            return;
        QMRemoteJournal* remote = QMRemoteJournal::journalWithID(m_journalID, store, false);
        // A journal that is not stored, or is stored without a cursor, counts as not up to date.
        // Stored "c7" against target "c7" skips the transfer.
        upToDate = remote && !remote->cursor().isNull() && remote->cursor() == *m_targetCursor;
    });
    m_feedParser.setRequiresEncryption(requiresEncryption);
    return upToDate;
}

std::optional<QMError> QMSyncFeedPullOperation::checkResponse(const QMURLSessionTaskPtr& task) const
{
    const std::optional<QMHTTPResponse> http = task->response();
    if (!http)
        return QMError(QMWebErrorDomain, QMWebErrorInvalidResponse);
    QMURLResponse response;
    response.url = task->originalRequest().url;
    response.statusCode = http->statusCode;
    response.headerFields = http->headers;
    QMError error;
    // Only status and headers are judged; no body is passed, since the feed's bytes go to the
    // parser.
    const std::optional<std::any> parsed = QMWebResponseParser::sharedParser().parseResponse(
        &response, std::nullopt, urlRequestFrom(task->originalRequest()), &error, m_webSession.baseURL);
    if (parsed)
        return std::nullopt;
    // An empty domain means the response parser refused the reply without filling in an error, so
    // a general one stands in.
    return error.domain().isEmpty() ? QMError(QMWebErrorDomain, QMWebErrorInvalidResponse) : error;
}

void QMSyncFeedPullOperation::deliver(const QMSyncFeedParser::Records& records)
{
    if (!records.isEmpty() && m_resultsBlock)
        m_resultsBlock(records);
}

void QMSyncFeedPullOperation::sessionTaskDidReceiveData(
    QMURLSession&, const QMURLSessionTaskPtr& task, const QByteArray& data)
{
    if (m_failed)
        return;
    // The check comes before any byte is parsed, so the body of an error reply is not read as
    // record lines.
    if (!m_responseChecked) {
        // The response's status and headers are there before its first bytes.
        m_responseChecked = true;
        if (std::optional<QMError> error = checkResponse(task)) {
            // Callbacks that still arrive, the completion included, see this flag and leave the
            // result alone.
            m_failed = true;
            QMSyncEngineLogWarn("FEED PULL - Error parsing the feed response: %@", error->description());
            setResult(QMSyncFeedPullOperationResult::failure(*error));
            invalidateSession(false);
            finishOnce();
            return;
        }
    }
    QMSyncEngineLogVerbose("FEED PULL %@ - didReceiveData %@", m_journalID, QString::number(data.size()));
    QMResult<QMSyncFeedParser::Records> records = m_feedParser.addData(data);
    if (!records) {
        m_failed = true;
        QMSyncEngineLogWarn("FEED PULL - Error adding data to the feed: %@", records.error().description());
        setResult(QMSyncFeedPullOperationResult::failure(records.error()));
        invalidateSession(false);
        finishOnce();
        return;
    }
    deliver(*records);
}

void QMSyncFeedPullOperation::sessionTaskDidFinishCollectingMetrics(
    QMURLSession&, const QMURLSessionTaskPtr& task, double seconds)
{
    const QMHTTPRequest& request = task->originalRequest();
    const QString method = request.method.isEmpty() ? QStringLiteral("[]") : QString::fromLatin1(request.method);
    const QString path = request.url.path().isEmpty() ? QStringLiteral("[]") : request.url.path();
    const std::optional<QMHTTPResponse> response = task->response();
    // The text is passed as an argument to "%@", so a percent sign in the path is not read as a
    // format. 1.26 seconds is logged as 1.3s, and a task without a response as status -1.
    QMLogVerbose("%@",
        QString::asprintf("finished in %0.1fs - %s %s: %ld", seconds, qUtf8Printable(method), qUtf8Printable(path),
            static_cast<long>(response ? response->statusCode : -1)));
}

void QMSyncFeedPullOperation::sessionTaskDidComplete(
    QMURLSession&, const QMURLSessionTaskPtr& task, const std::optional<QMError>& error)
{
    // Done ahead of the m_failed test, so that a pull that has already failed lets go of the
    // cancelled session too.
    m_urlSessionQueue.sync([&] { m_cancelledSession.reset(); });
    if (m_failed)
        return; // finished already; a late report changes nothing
    if (error) {
        QMSyncEngineLogWarn("FEED PULL %@ - failed with error: %@", m_journalID, error->description());
        setResult(QMSyncFeedPullOperationResult::failure(*error));
        finishOnce();
        return;
    }
    const std::optional<QMHTTPResponse> response = task->response();
    QMSyncEngineLogVerbose("FEED PULL %@ - didCompleteWithStatusCode %@", m_journalID,
        QString::number(response ? response->statusCode : 0));
    std::optional<QMError> failure;
    // A feed too short to start a parse in addData, say 40000 bytes under the default threshold
    // and a larger cap, delivers all its records here.
    QMResult<QMSyncFeedParser::Records> records = m_feedParser.finish();
    if (records)
        deliver(*records);
    else
        failure = records.error();
    // A parse error takes precedence. The check is repeated for replies without a body, which
    // never reached sessionTaskDidReceiveData; they have no records either, so delivering first
    // hands out nothing unchecked.
    if (!failure)
        failure = checkResponse(task);
    if (!failure) {
        setResult({ QMSyncFeedPullOperationResult::Kind::success, std::nullopt });
        finishOnce();
        return;
    }
    QMSyncEngineLogWarn("FEED PULL %@ - Error parsing the feed response: %@", m_journalID,
        QStringLiteral("Error Domain=%1 Code=%2").arg(failure->domain()).arg(failure->code()));
    setResult(QMSyncFeedPullOperationResult::failure(*failure));
    invalidateSession(false);
    finishOnce();
}

void QMSyncFeedPullOperation::invalidateSession(bool keepUntilCompletion)
{
    m_urlSessionQueue.sync([&] {
        if (!m_urlSession)
            return;
        m_urlSession->invalidateAndCancel();
        // This second reference keeps the session object alive after the reset below, until the
        // task reports its completion.
        if (keepUntilCompletion)
            m_cancelledSession = m_urlSession;
        m_urlSession.reset();
    });
}

void QMSyncFeedPullOperation::cancel()
{
    // Marked first: the cancelled task may finish the pull on another thread
    // before the session call returns, and a finished operation takes no mark.
    QMAsynchronousSyncOperation::cancel();
    // The operation is not finished here. A running task ends it through its completion, and a
    // main() that has yet to start finds the mark or the missing session and finishes itself.
    invalidateSession(true);
}

void QMSyncFeedPullOperation::finishOnce()
{
    invalidateSession(false);
    {
        // The flag is tested and set under one lock, so only the first of several callers gets
        // past it.
        std::lock_guard lock(m_mutex);
        if (m_finished)
            return;
        m_finished = true;
    }
    // Called with the lock released, so that code reacting to the finish can call result(), which
    // takes the same lock.
    markFinished();
}
