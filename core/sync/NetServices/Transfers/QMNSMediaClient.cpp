// The media clients' common base: its session client, adding requests, asking whether to start
// them, and reporting responses.
#include "core/sync/NetServices/Transfers/QMNSMediaClient.h"

#include "core/sync/NetServices/QMBaseNetServices.h"
#include "core/sync/NetServices/Sessions/QMNSURLMediaSessionClientRequest.h"
#include "core/model/SyncRecords/QMSyncError.h"
#include "core/model/SyncRecords/QMSyncLog.h"
#include "core/model/SyncRecords/Stored/QMSyncSettings.h"

namespace {

// Runs media requests through a session client and turns its callbacks into delegate reports. A
// request is wrapped for the session client on adding and unwrapped again in each task callback.
// Before a task is built, the sync blocker is asked first and the delegate second; the subclass
// then supplies the task. At completion a response is assembled and handed to the delegate, if it
// still exists. The session client is made in a separate step after construction, and most calls
// here need it.
std::optional<QMError> mediaClientSyncBlocker()
{
    // Opting out and pausing give the same error, so a caller cannot tell them apart.
    if (QMSyncSettings::sharedUserHasOptedOutOfSync() || QMBaseNetServices::syncPaused())
        return QMSyncErrorMake(QMSyncError::paused);
    return std::nullopt;
}

constexpr unsigned kMediaClientMaxInFlightRequests = 20;

} // namespace

std::shared_ptr<QMNSMediaClientRequest> QMNSMediaRequestOf(const std::shared_ptr<QMNSURLSessionClientRequest>& request)
{
    // The cast yields null for a null request as well as for another kind, so callers need a
    // single null check.
    auto media = std::dynamic_pointer_cast<QMNSURLMediaSessionClientRequest>(request);
    return media ? media->clientRequest() : nullptr;
}

QString QMNSMediaClientResponse::description() const
{
    return QStringLiteral("<QMNSMediaClientResponse: 0x%1> HTTPResponse: %2   Error: %3")
        .arg(quintptr(this), 0, 16)
        .arg(HTTPResponse ? HTTPResponse->statusCode : 0)
        .arg(error ? error->description() : QStringLiteral("(null)"));
}

QMNSMediaClient::QMNSMediaClient(QMURLSessionConfiguration configuration, std::shared_ptr<QMWebClient> webClient,
    std::weak_ptr<QMNSMediaClientDelegate> delegate, std::shared_ptr<platform::OperationQueue> delegateQueue,
    Options options)
    : m_configuration(std::move(configuration))
    , m_webClient(std::move(webClient))
    , m_delegateQueue(delegateQueue ? std::move(delegateQueue) : std::make_shared<platform::OperationQueue>())
    , m_options(std::move(options))
    , m_delegate(std::move(delegate))
{
    // One operation at a time keeps the reports in sequence. This also changes a queue passed in
    // by the caller; the main queue is left as it is.
    if (m_delegateQueue.get() != &platform::OperationQueue::main())
        m_delegateQueue->setMaxConcurrentOperationCount(1);
    // Tasks carry their requests archived; these kinds must decode there.
    QMNSMediaClientRequest::registerClasses();
}

QMNSMediaClient::~QMNSMediaClient()
{
    // Null when startSessionClient() never ran.
    if (m_sessionClient)
        m_sessionClient->finishTasksAndInvalidate();
}

void QMNSMediaClient::startSessionClient()
{
    // weak_from_this() is empty until a shared pointer owns the object, so doing this in the
    // constructor would leave the session client without a delegate.
    m_sessionClient
        = QMNSURLSessionClient::create(m_configuration, weak_from_this(), m_delegateQueue, m_options.sessionOptions);
    if (!m_sessionClient)
        qFatal("Invalid parameter not satisfying: %s", "self.sessionClient");
    // Both limits are set before resume(), so that no request starts under the session client's
    // defaults.
    m_sessionClient->setMaxInFlightRequests(kMediaClientMaxInFlightRequests);
    m_sessionClient->setMaxRetriesPerRequest(0);
    m_sessionClient->resume();
}

std::shared_ptr<QMNSMediaClientDelegate> QMNSMediaClient::delegate() const
{
    // The lock pairs with the reset in invalidateAndCancel(). Callers get a strong pointer, which
    // keeps the delegate alive through their call even if it is reset meanwhile.
    std::lock_guard lock(m_mutex);
    return m_delegate.lock();
}

std::shared_ptr<QMNSProgress> QMNSMediaClient::addRequest(const std::shared_ptr<QMNSMediaClientRequest>& request)
{
    if (!request)
        return nullptr;
    // Null is returned for a duplicate as for a null request; only the duplicate leaves a log
    // line.
    if (!shouldAddRequest(*request)) {
        QMSyncEngineLogDebug("Skipped adding request %@", request->absoluteIdentifier());
        return nullptr;
    }
    return m_sessionClient->addRequest(std::make_shared<QMNSURLMediaSessionClientRequest>(request));
}

bool QMNSMediaClient::shouldAddRequest(const QMNSMediaClientRequest& request) const
{
    // A scan may ask for the same file again while its upload's end is being
    // reported: that copy would send the file a second time before the
    // delegate notes that it went up. (An entry upload asked for meanwhile
    // is a newer revision and goes ahead.)
    const QString& identifier = request.absoluteIdentifier();
    return !m_sessionClient->requestForIdentifier(identifier) && !m_sessionClient->isReportingEndOf(identifier);
}

std::shared_ptr<QMNSMediaClientRequest> QMNSMediaClient::requestForHash(const QString& absoluteIdentifier) const
{
    return QMNSMediaRequestOf(m_sessionClient->requestForIdentifier(absoluteIdentifier));
}

void QMNSMediaClient::cancelRequestWithHash(const QString& absoluteIdentifier)
{
    m_sessionClient->cancelRequestWithIdentifier(absoluteIdentifier);
}

void QMNSMediaClient::cancelAllRequests()
{
    m_sessionClient->cancelAllRequests();
}

void QMNSMediaClient::invalidateAndCancel()
{
    {
        // The delegate goes first, so completions caused by the cancellation find nobody to report
        // to. The lock ends before the session client is called, because a callback on this thread
        // would take the same non-recursive mutex in delegate().
        std::lock_guard lock(m_mutex);
        m_delegate.reset();
    }
    m_sessionClient->invalidateAndCancel();
}

int QMNSMediaClient::requestCount() const
{
    return m_sessionClient->totalRequestCount();
}

bool QMNSMediaClient::isSuspended() const
{
    return m_sessionClient->state() == QMNSURLSessionClient::State::suspended;
}

void QMNSMediaClient::resume()
{
    m_sessionClient->resume();
}

void QMNSMediaClient::suspend()
{
    m_sessionClient->suspend();
}

QMNSSessionTaskResult QMNSMediaClient::sessionClientTaskForRequest(
    QMNSURLSessionClient& client, const std::shared_ptr<QMNSURLSessionClientRequest>& request, QMURLSession& session)
{
    const auto blocker = m_options.syncBlocker ? m_options.syncBlocker : mediaClientSyncBlocker;
    // Asked for each task rather than when a request is added, so a pause also holds back requests
    // that are already queued. The error travels with the result, unlike the refusals below, which
    // carry neither task nor error.
    if (std::optional<QMError> blocked = blocker())
        return { nullptr, blocked };
    const std::shared_ptr<QMNSMediaClientRequest> media = QMNSMediaRequestOf(request);
    if (&client != m_sessionClient.get() || !media)
        return {};
    const std::shared_ptr<QMNSMediaClientDelegate> strongDelegate = delegate();
    // A delegate that is gone counts as a refusal.
    if (!strongDelegate || !strongDelegate->mediaClientShouldStartRequest(*this, media))
        return {};
    if (media->requestIdentifier().isEmpty())
        return {};
    QMNSSessionTaskResult result = taskForRequest(media, session);
    // A yes from the delegate does not guarantee this report: when the subclass builds no task,
    // its result is passed on without one.
    if (result.task)
        strongDelegate->mediaClientDidStartRequest(*this, media);
    return result;
}

void QMNSMediaClient::sessionClientDidCompleteTask(QMNSURLSessionClient& client, const QMURLSessionTaskPtr& task,
    const std::shared_ptr<QMNSURLSessionClientRequest>& request, const std::optional<QMError>& error)
{
    const std::shared_ptr<QMNSMediaClientRequest> media = QMNSMediaRequestOf(request);
    if (&client != m_sessionClient.get() || !media || media->requestIdentifier().isEmpty())
        return;
    // Built before the delegate is looked up, so a subclass's override runs even when nobody is
    // left to hear the result.
    const std::shared_ptr<QMNSMediaClientResponse> response = responseForCompletedTask(task, media, error);
    if (const std::shared_ptr<QMNSMediaClientDelegate> strongDelegate = delegate())
        strongDelegate->mediaClientDidCompleteRequest(*this, media, response);
}

void QMNSMediaClient::sessionClientDidFinishReconnectingToSession(QMNSURLSessionClient&)
{
    if (const std::shared_ptr<QMNSMediaClientDelegate> strongDelegate = delegate())
        strongDelegate->mediaClientDidFinishReconnectingToSession(*this);
}

void QMNSMediaClient::sessionClientDidFinishEventsForBackgroundURLSessionClient(QMNSURLSessionClient&)
{
    if (const std::shared_ptr<QMNSMediaClientDelegate> strongDelegate = delegate())
        strongDelegate->mediaClientDidFinishEventsForBackgroundURLSession(*this);
}

void QMNSMediaClient::fillResponse(
    QMNSMediaClientResponse& response, const QMURLSessionTaskPtr& task, const std::optional<QMError>& error)
{
    // Without a task the status and data stay unset and just the error is filled in.
    if (task) {
        response.HTTPResponse = task->response();
        const QByteArray collected = task->clientResponseData();
        // An empty body leaves responseData unset, so a 204 reply has a status but no data, not an
        // empty array.
        if (!collected.isEmpty())
            response.responseData = collected;
    }
    response.error = error;
}

std::shared_ptr<QMNSMediaClientResponse> QMNSMediaClient::responseForCompletedTask(const QMURLSessionTaskPtr& task,
    const std::shared_ptr<QMNSMediaClientRequest>&, const std::optional<QMError>& error)
{
    // The base version does not need the request; subclasses override this to return a richer
    // response type.
    auto response = std::make_shared<QMNSMediaClientResponse>();
    fillResponse(*response, task, error);
    return response;
}
