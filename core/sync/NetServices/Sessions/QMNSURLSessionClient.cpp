// The session client: queuing requests, starting tasks as capacity allows, collecting replies,
// retrying and reporting each finished request once.
#include "core/sync/NetServices/Sessions/QMNSURLSessionClient.h"

#include "core/sync/NetServices/Sessions/QMNSRequestThrottle.h"
#include "core/foundation/Types/QMUUID.h"
#include "core/model/SyncRecords/QMSyncLog.h"

#include "platform/foundation/Process/Bundle.h"
#include "platform/foundation/Files/TemporaryFiles.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace {

// Both ends are included: 200 to 299 gives 100 codes.
QSet<int> sessionClientStatusRange(int first, int last)
{
    QSet<int> codes;
    for (int code = first; code <= last; ++code)
        codes.insert(code);
    return codes;
}

// Turns a reply with a status outside the success codes into an error, built from the URL of the
// task's original request, the status, the headers and whatever body was collected on the task.
QMError sessionClientHTTPError(const QMURLSessionTaskPtr& task, const QMHTTPResponse& response, const QByteArray& body)
{
    QMURLResponse urlResponse;
    urlResponse.url = task->originalRequest().url;
    urlResponse.statusCode = response.statusCode;
    urlResponse.headerFields = response.headers;
    return QMHTTPErrorFromResponse(urlResponse, body);
}

QString describeSessionTask(const QMURLSessionTaskPtr& task)
{
    return task ? QStringLiteral("<task %1>").arg(task->taskIdentifier()) : QStringLiteral("(null)");
}

} // namespace

QString QMUniqueSessionIdentifier()
{
    const QString uuid = QMUUIDString();
    const QString bundleIdentifier = platform::Bundle::main().bundleIdentifier();
    // A process without a bundle identifier gets the bare UUID, with no leading dot.
    return bundleIdentifier.isEmpty() ? uuid : bundleIdentifier + QLatin1Char('.') + uuid;
}

QMNSURLSessionClient::QMNSURLSessionClient(Passkey, QMURLSessionConfiguration configuration,
    std::weak_ptr<QMNSURLSessionClientDelegate> delegate, std::shared_ptr<platform::OperationQueue> delegateQueue,
    Options options)
    : m_configuration(std::move(configuration))
    , m_delegate(std::move(delegate))
    , m_delegateQueue(delegateQueue ? std::move(delegateQueue) : std::make_shared<platform::OperationQueue>())
    , m_options(std::move(options))
    , m_controlQueue(platform::DispatchQueue::serial(QStringLiteral("QMNSURLSessionClient.control")))
    , m_retryQueue(QMTimedQueue<QString>::create(m_options.clock))
    , m_successStatusCodes(sessionClientStatusRange(200, 299))
    , m_fatalStatusCodes(sessionClientStatusRange(400, 499))
{
    // Delegate callbacks must come one at a time, so a queue passed in is narrowed to one
    // operation as well. The main queue is left as it is.
    if (m_delegateQueue->maxConcurrentOperationCount() != 1
        && m_delegateQueue.get() != &platform::OperationQueue::main())
        m_delegateQueue->setMaxConcurrentOperationCount(1);
}

QMNSURLSessionClient::~QMNSURLSessionClient()
{
    m_retryQueue->cancelAllItems();
}

std::shared_ptr<QMNSURLSessionClient> QMNSURLSessionClient::create(const QMURLSessionConfiguration& configuration,
    std::weak_ptr<QMNSURLSessionClientDelegate> delegate, std::shared_ptr<platform::OperationQueue> delegateQueue,
    Options options)
{
    // The client holds its delegate weakly, so the caller has to keep it alive. One that is
    // already gone gives no client at all.
    if (!delegate.lock()) {
        QMLogError("Invalid parameter not satisfying: %@", "delegate");
        return nullptr;
    }
    auto client = std::make_shared<QMNSURLSessionClient>(
        Passkey(), configuration, std::move(delegate), std::move(delegateQueue), std::move(options));
    // Done here and not in the constructor, because no shared pointer to the client exists until
    // make_shared has returned.
    client->m_retryQueue->setDelegate(client);
    return client;
}

// updateState passes the State value cast to int, so these cases must follow the numbering of that
// enum.
QString QMNSURLSessionClient::stringForState(int state)
{
    switch (state) {
    case 0:
        return QStringLiteral("invalidated");
    case 1:
        return QStringLiteral("suspended");
    case 2:
        return QStringLiteral("idle");
    case 3:
        return QStringLiteral("active");
    default:
        return QStringLiteral("unknown");
    }
}

bool QMNSURLSessionClient::isStopped() const
{
    std::lock_guard lock(m_lock);
    return m_state == State::invalidated || m_state == State::suspended;
}

// Queues a copy of the request and returns the progress to watch. The result is null for a null
// request and for one that shouldAddRequest turns down.
std::shared_ptr<QMNSProgress> QMNSURLSessionClient::addRequest(
    const std::shared_ptr<QMNSURLSessionClientRequest>& request)
{
    if (!request) {
        QMLogError("Invalid parameter not satisfying: %@", "request");
        return nullptr;
    }
    QMURLSessionTaskPtr taskToCancel;
    std::shared_ptr<QMNSProgress> progress;
    {
        std::lock_guard lock(m_lock);
        if (!shouldAddRequest(*request)) {
            QMSyncEngineLogDebug("Skipped adding request %@", request->requestIdentifier());
            return nullptr;
        }
        // The client changes the attempt count and the progress as it works; with a copy the
        // caller's object stays as it was.
        std::shared_ptr<QMNSURLSessionClientRequest> managed = request->copy();
        managed->setAttemptCount(0);
        progress = std::make_shared<QMNSProgress>(1);
        managed->setProgress(progress);
        taskToCancel = moveToPending(managed);
    }
    // Cancelled after the lock is released, so whatever the cancellation sets off does not run
    // under it.
    if (taskToCancel)
        taskToCancel->cancel();
    processPendingQueue();
    updateState();
    return progress;
}

// An identifier stays in m_requests while it is pending, in progress or waiting for a retry, so a
// second request under it is refused until the first completes or is cancelled. addRequest calls
// this with m_lock held, which works only because the lock can be taken again by the same thread.
bool QMNSURLSessionClient::shouldAddRequest(const QMNSURLSessionClientRequest& request)
{
    std::lock_guard lock(m_lock);
    return !m_requests.contains(request.requestIdentifier());
}

// True only while completeRequest is telling the delegate. By then the identifier has left
// m_requests, so requestForIdentifier no longer finds it unless it was added again.
bool QMNSURLSessionClient::isReportingEndOf(const QString& identifier) const
{
    std::lock_guard lock(m_lock);
    return m_completing.contains(identifier);
}

std::shared_ptr<QMNSURLSessionClientRequest> QMNSURLSessionClient::requestForIdentifier(const QString& identifier) const
{
    std::lock_guard lock(m_lock);
    return m_requests.value(identifier);
}

// Takes the identifier out of the retry queue and the tasks in progress and leaves one entry in
// the pending queue, so a request waits in one place. The task that was running, if there was one,
// is returned for the caller to cancel outside the lock.
QMURLSessionTaskPtr QMNSURLSessionClient::moveToPending(const std::shared_ptr<QMNSURLSessionClientRequest>& request)
{
    std::lock_guard lock(m_lock);
    const QString& identifier = request->requestIdentifier();
    m_requests.insert(identifier, request);
    m_retryQueue->cancelItem(identifier);
    QMURLSessionTaskPtr task = m_inProgress.take(identifier);
    // An identifier that is already queued keeps its place in line.
    if (std::find(m_pendingQueue.begin(), m_pendingQueue.end(), identifier) == m_pendingQueue.end())
        m_pendingQueue.push_back(identifier);
    return task;
}

// Starts pending requests until none can start. Only one walk runs at a time: a call that comes in
// during a walk, from another thread or from a delegate that adds a request inside startRequest,
// sets a flag and returns, and the running walk looks again. Without this, two walks could start
// the same front request, since it stays queued until its task is stored.
void QMNSURLSessionClient::processPendingQueue()
{
    {
        std::lock_guard lock(m_lock);
        if (m_walkingPendingQueue) {
            m_pendingQueueChangedDuringWalk = true;
            return;
        }
        m_walkingPendingQueue = true;
    }
    for (;;) {
        std::shared_ptr<QMNSURLSessionClientRequest> request;
        {
            std::lock_guard lock(m_lock);
            request = nextRequestToStart();
            if (!request) {
                // The flag is checked under the same lock hold that ends the walk, so a change
                // noted just before the end is still picked up.
                if (m_pendingQueueChangedDuringWalk) {
                    m_pendingQueueChangedDuringWalk = false;
                    continue;
                }
                m_walkingPendingQueue = false;
                return;
            }
        }
        // Runs without the lock, because the delegate is asked for the task in there.
        startRequest(request, nullptr);
    }
}

// Returns the front request without removing it; startRequest takes it off the queue once its task
// is stored. Null means that the client is stopped, has no session, is at its limit or has nothing
// pending.
std::shared_ptr<QMNSURLSessionClientRequest> QMNSURLSessionClient::nextRequestToStart()
{
    std::lock_guard lock(m_lock);
    if (m_state == State::invalidated || m_state == State::suspended || !m_session)
        return nullptr;
    // A maximum of 0 means no limit. With a maximum of 2, one task in progress lets another start
    // and two do not. Requests waiting for a retry do not count.
    if (const unsigned maximum = m_maxInFlightRequests.read();
        maximum > 0 && m_inProgress.size() >= static_cast<qsizetype>(maximum))
        return nullptr;
    while (!m_pendingQueue.empty()) {
        if (std::shared_ptr<QMNSURLSessionClientRequest> request = m_requests.value(m_pendingQueue.front()))
            return request;
        // Drops identifiers whose request is gone, such as one that completed without ever getting
        // a task and so was never taken off the queue.
        m_pendingQueue.erase(m_pendingQueue.begin());
    }
    return nullptr;
}

// Called in two ways: the queue walk passes no task and has the delegate make one, while reconnect
// passes a task that the session already holds.
void QMNSURLSessionClient::startRequest(
    const std::shared_ptr<QMNSURLSessionClientRequest>& request, QMURLSessionTaskPtr task)
{
    const bool madeHere = !task;
    if (!task) {
        QMNSSessionTaskResult result;
        std::shared_ptr<QMURLSession> session = this->session();
        std::shared_ptr<QMNSURLSessionClientDelegate> delegate = m_delegate.lock();
        // If the session or the delegate is gone, the result stays empty and the request completes
        // below without a task.
        if (session && delegate)
            result = delegate->sessionClientTaskForRequest(*this, request, *session);
        if (!result.task) {
            completeRequest(request, nullptr, result.error);
            return;
        }
        task = result.task;
        // The session's callbacks receive only the task and find the request through it.
        task->setClientRequest(request);
        // The request's progress was made with a total of 1, so the task's progress as a child
        // worth 1 unit stands for all of it.
        if (const auto& progress = request->progress())
            progress->addChild(task->progress(), 1);
    }
    if (!task->clientRequest()) {
        completeRequest(request, task,
            QMError::withDescription(QMURLErrorDomain, QMURLErrorCancelled,
                QStringLiteral("Invalid task %1 for request %2")
                    .arg(describeSessionTask(task), request->requestIdentifier())));
        return;
    }
    QMURLSessionTaskPtr replaced;
    {
        std::lock_guard lock(m_lock);
        // A task made for a client that was suspended meanwhile would be
        // left behind in the session (and, for a background session, come
        // back in the next process); the request stays pending and gets a
        // new task after resume().
        if (m_state == State::suspended && !madeHere)
            return;
        // A task made here for a client that has stopped in the meantime is cancelled below and
        // never recorded.
        if (m_state == State::suspended || m_state == State::invalidated) {
            replaced = task;
        } else {
            const QString& identifier = request->requestIdentifier();
            // A request that comes back with a reconnected task did not pass through addRequest
            // and may have no progress.
            if (!request->progress())
                request->setProgress(std::make_shared<QMNSProgress>(1));
            // For a reconnected task this is where the client first takes on the request. Clearing
            // the retry and pending entries keeps a second task from being started for it.
            m_requests.insert(identifier, request);
            m_retryQueue->cancelItem(identifier);
            std::erase(m_pendingQueue, identifier);
            // An older task under the same identifier is cancelled after the lock is released. Its
            // completion is then ignored, because m_inProgress already names the new task.
            QMURLSessionTaskPtr previous = m_inProgress.value(identifier);
            if (previous && previous != task)
                replaced = previous;
            // Counts every start, including that of a reconnected task. A newly added request goes
            // from 0 to 1 here, and shouldRetryFailedTask relies on this number.
            request->setAttemptCount(request->attemptCount() + 1);
            m_inProgress.insert(identifier, task);
            QMSyncEngineLogVerbose("QM SYNC: Beginning request %@", identifier);
            // A reconnected task may already be running and is then left alone.
            if (task->state() == QMURLSessionTask::State::suspended)
                task->resume();
        }
    }
    if (replaced)
        replaced->cancel();
}

// The one place where the delegate is told that a request has ended. A call for a task that was
// replaced, cancelled or already reported finds no match and tells the delegate nothing, so a
// request is reported once.
void QMNSURLSessionClient::completeRequest(const std::shared_ptr<QMNSURLSessionClientRequest>& request,
    const QMURLSessionTaskPtr& task, const std::optional<QMError>& error)
{
    bool managed = false;
    {
        std::lock_guard lock(m_lock);
        const QString& identifier = request->requestIdentifier();
        const QMURLSessionTaskPtr stored = m_inProgress.value(identifier);
        // The task must be the one now stored for the identifier. Without a task, none may be
        // stored and m_requests must hold this very request object, not merely one with the same
        // identifier.
        managed = stored == task && (task || m_requests.value(identifier) == request);
        if (managed) {
            // Set to the total on failure too, so the progress always ends as finished: 1 of 1.
            if (const auto& progress = request->progress())
                progress->setCompletedUnitCount(progress->totalUnitCount());
            // Removed before the delegate is told, so the delegate can add the same identifier
            // again from within that call.
            m_requests.remove(identifier);
            m_inProgress.remove(identifier);
            m_completing.insert(identifier);
        } else {
            QMSyncEngineLogVerbose("Session client ignoring unmanaged task. Managed:%@ Unmanaged:%@",
                describeSessionTask(stored), describeSessionTask(task));
        }
    }
    if (managed) {
        // Called without the lock, so the delegate may call back into the client.
        if (std::shared_ptr<QMNSURLSessionClientDelegate> delegate = m_delegate.lock())
            delegate->sessionClientDidCompleteTask(*this, task, request, error);
        std::lock_guard lock(m_lock);
        m_completing.remove(request->requestIdentifier());
    }
    // The downloaded file lasts only until the delegate returns; a delegate that wants to keep it
    // must move or copy it during the call. Files of ignored tasks are removed too.
    if (task && !task->clientDownloadPath().isEmpty())
        QFile::remove(task->clientDownloadPath());
}

// Decides how a finished task ends: success, another attempt later or a final failure. Whichever
// it is, a place may have come free, so the pending queue is walked afterwards.
void QMNSURLSessionClient::sessionTaskDidComplete(
    QMURLSession&, const QMURLSessionTaskPtr& task, const std::optional<QMError>& transportError)
{
    std::shared_ptr<QMNSURLSessionClientRequest> request = task->clientRequest();
    QMSyncEngineLogVerbose("QM SYNC: didCompleteTask %@ %@", describeSessionTask(task),
        request ? request->requestIdentifier() : QString());
    {
        std::lock_guard lock(m_lock);
        if (m_state == State::invalidated)
            return;
    }
    if (request) {
        std::optional<QMError> error = transportError;
        if (!error) {
            // Without a transport error the status decides. With the default codes a 204 succeeds,
            // while a 304 or a 500 becomes an error; a task with no response at all counts as a
            // success.
            const std::optional<QMHTTPResponse> response = task->response();
            if (response && !successStatusCodes().contains(response->statusCode))
                error = sessionClientHTTPError(task, *response, task->clientResponseData());
        }
        const QString& identifier = request->requestIdentifier();
        if (!error) {
            QMSyncEngineLogVerbose("QM SYNC: Request completed %@ - SUCCESS", identifier);
            completeRequest(request, task, std::nullopt);
        } else if (shouldRetryFailedTask(task)) {
            QMSyncEngineLogInfo("QM SYNC: Request completed %@ - FAILURE (will retry) (attempts:%@) %@", identifier,
                static_cast<qint64>(request->attemptCount()), error->description());
            moveToRetry(task);
        } else {
            // A cancellation is logged as information and not as a warning, but it completes the
            // request like any other final error.
            if (error->code() == QMURLErrorCancelled)
                QMSyncEngineLogInfo("QM SYNC: Request %@ CANCELLED (URL: %@)", identifier,
                    error->userInfo().value(QMURLErrorFailingURLStringKey).toString());
            else
                QMSyncEngineLogWarn("QM SYNC: Request completed %@ - FAILURE (fatal) (attempts:%@) %@", identifier,
                    static_cast<qint64>(request->attemptCount()), error->description());
            completeRequest(request, task, error);
        }
    }
    processPendingQueue();
    updateState();
}

// Statuses among the fatal codes, by default 400 to 499, are never retried. Otherwise the number
// of starts decides: with 3 retries allowed, failures at attempts 1, 2 and 3 are retried and the
// fourth is final.
bool QMNSURLSessionClient::shouldRetryFailedTask(const QMURLSessionTaskPtr& task)
{
    const std::optional<QMHTTPResponse> response = task->response();
    if (response && fatalStatusCodes().contains(response->statusCode))
        return false;
    std::shared_ptr<QMNSURLSessionClientRequest> request = task->clientRequest();
    return request && request->attemptCount() < maxRetriesPerRequest() + 1;
}

double QMNSURLSessionClient::retryIntervalForAttempt(unsigned attempt) const
{
    return QMNSRetryIntervalForAttempt(attempt);
}

// Parks the request until its delay has passed. It leaves m_inProgress, which frees a place for
// another, but stays in m_requests, so its identifier remains taken.
void QMNSURLSessionClient::moveToRetry(const QMURLSessionTaskPtr& task)
{
    std::shared_ptr<QMNSURLSessionClientRequest> request = task->clientRequest();
    if (!request)
        return;
    std::lock_guard lock(m_lock);
    const QString& identifier = request->requestIdentifier();
    const bool pending = std::find(m_pendingQueue.begin(), m_pendingQueue.end(), identifier) != m_pendingQueue.end();
    // A task that has been replaced or cancelled, or whose request is already queued again, must
    // not schedule a retry.
    if (m_inProgress.value(identifier) != task || pending)
        return;
    m_inProgress.remove(identifier);
    // The delay is that of the coming attempt. After the first failure the count is 1, and attempt
    // 2 waits 0 seconds; after the second, attempt 3 waits 2 seconds; after the third, attempt 4
    // waits 4 seconds.
    m_retryQueue->fireItemAfterDelay(identifier, retryIntervalForAttempt(request->attemptCount() + 1));
}

// A retry has come due. The identifier goes to the end of the pending queue and starts when the
// limit allows; if its request was cancelled meanwhile, the lookup finds nothing and nothing is
// queued.
void QMNSURLSessionClient::timedQueueHandleItem(QMTimedQueue<QString>&, const QString& identifier)
{
    QMURLSessionTaskPtr taskToCancel;
    {
        std::lock_guard lock(m_lock);
        if (std::shared_ptr<QMNSURLSessionClientRequest> request = m_requests.value(identifier))
            taskToCancel = moveToPending(request);
    }
    if (taskToCancel)
        taskToCancel->cancel();
    processPendingQueue();
    updateState();
}

// Even with saving off, the body of an unsuccessful reply is kept, because sessionTaskDidComplete
// puts it into the HTTP error.
bool QMNSURLSessionClient::shouldSaveResponseDataForTask(const QMURLSessionTaskPtr& task)
{
    if (saveResponseData())
        return true;
    const std::optional<QMHTTPResponse> response = task->response();
    return response && !successStatusCodes().contains(response->statusCode);
}

void QMNSURLSessionClient::sessionTaskDidReceiveData(
    QMURLSession&, const QMURLSessionTaskPtr& task, const QByteArray& data)
{
    {
        std::lock_guard lock(m_lock);
        if (m_state == State::invalidated)
            return;
    }
    if (shouldSaveResponseDataForTask(task))
        task->appendClientResponseData(data);
}

void QMNSURLSessionClient::sessionDownloadTaskDidFinishDownloading(
    QMURLSession&, const QMURLSessionTaskPtr& task, const QString& location)
{
    {
        std::lock_guard lock(m_lock);
        if (m_state == State::invalidated)
            return;
    }
    std::shared_ptr<QMNSURLSessionClientRequest> request = task->clientRequest();
    if (!request)
        return;
    QMResult<platform::TemporaryFile> file = platform::TemporaryFiles::createFile(QStringLiteral("download-XXXXXX"));
    if (file) {
        const QString path = file->path();
        file->close();
        // createFile is used to obtain a unique path. The empty file has to go again, since
        // QFile::rename does not replace an existing one.
        QFile::remove(path);
        if (QFile::rename(location, path)) {
            // The path travels on the task to the delegate, and completeRequest deletes the file
            // after the delegate has been told.
            task->setClientDownloadPath(path);
            return;
        }
        // The failure is reported at once and not retried. When the task's own completion arrives
        // later, the request is no longer managed and is not reported again.
        completeRequest(request, task,
            QMError::withDescription(QMCocoaErrorDomain, QMFileWriteUnknownError,
                QStringLiteral("Could not move the downloaded file to %1").arg(path)));
        return;
    }
    completeRequest(request, task, file.error());
}

void QMNSURLSessionClient::sessionTaskDidFinishCollectingMetrics(
    QMURLSession&, const QMURLSessionTaskPtr& task, double seconds)
{
    // A task that ended without a response is logged with status 0.
    const std::optional<QMHTTPResponse> response = task->response();
    QMSyncEngineLogVerbose("finished in %0.1fs - %@ %@: %ld", seconds,
        QString::fromLatin1(task->originalRequest().method), task->originalRequest().url.path(),
        static_cast<long>(response ? response->statusCode : 0));
}

void QMNSURLSessionClient::sessionDidFinishEventsForBackgroundSession(QMURLSession&)
{
    if (std::shared_ptr<QMNSURLSessionClientDelegate> delegate = m_delegate.lock())
        delegate->sessionClientDidFinishEventsForBackgroundURLSessionClient(*this);
}

// Forgets the request wherever it is: pending, waiting for a retry or in progress. An empty
// identifier does nothing.
void QMNSURLSessionClient::cancelRequestWithIdentifier(const QString& identifier)
{
    if (identifier.isEmpty())
        return;
    QMURLSessionTaskPtr task;
    {
        std::lock_guard lock(m_lock);
        m_retryQueue->cancelItem(identifier);
        std::erase(m_pendingQueue, identifier);
        // Taken out before the task is cancelled, so the completion that follows finds nothing
        // stored: it is neither retried nor reported to the delegate.
        task = m_inProgress.take(identifier);
        m_requests.remove(identifier);
    }
    if (task)
        task->cancel();
    processPendingQueue();
    updateState();
}

// Empties all the bookkeeping under one lock and cancels the tasks afterwards. As with a single
// cancellation, the delegate gets no report for them.
void QMNSURLSessionClient::cancelAllRequests()
{
    QList<QMURLSessionTaskPtr> tasks;
    {
        std::lock_guard lock(m_lock);
        m_retryQueue->cancelAllItems();
        m_pendingQueue.clear();
        tasks = m_inProgress.values();
        m_inProgress.clear();
        m_requests.clear();
    }
    for (const QMURLSessionTaskPtr& task : tasks)
        task->cancel();
}

// Returns before anything has happened; the work runs on the serial control queue, which keeps
// resume and suspend calls in order. The weak reference means that a queued block does not keep
// the client alive.
void QMNSURLSessionClient::resume()
{
    std::weak_ptr<QMNSURLSessionClient> weakSelf = weak_from_this();
    m_controlQueue.async([weakSelf] {
        std::shared_ptr<QMNSURLSessionClient> self = weakSelf.lock();
        if (!self)
            return;
        bool created = false;
        QList<QMURLSessionTaskPtr> suspendedTasks;
        {
            std::lock_guard lock(self->m_lock);
            // Only a suspended client resumes, so a second call does nothing and an invalidated
            // client stays invalidated.
            if (self->m_state != State::suspended)
                return;
            self->m_state = State::idle;
            // The session is made at the first resume and kept through later suspensions.
            if (!self->m_session) {
                const QMURLSession::Factory& factory = self->m_options.sessionFactory;
                self->m_session = factory ? factory(self->m_configuration, self, self->m_delegateQueue)
                                          : QMURLSession::create(self->m_configuration, self, self->m_delegateQueue);
                created = true;
            }
            for (const QMURLSessionTaskPtr& task : self->m_inProgress)
                if (task->state() == QMURLSessionTask::State::suspended)
                    suspendedTasks.append(task);
        }
        // A new session may already hold tasks, as a background session can from an earlier
        // process. They are taken on before the pending queue is walked, so a pending request with
        // the same identifier does not get a second task.
        if (created)
            self->reconnect();
        for (const QMURLSessionTaskPtr& task : suspendedTasks)
            task->resume();
        self->processPendingQueue();
        self->updateState();
    });
}

void QMNSURLSessionClient::reconnect()
{
    std::shared_ptr<QMURLSession> session = this->session();
    if (session) {
        // Tasks that carry no client request are passed over.
        for (const QMURLSessionTaskPtr& task : session->allTasks())
            if (std::shared_ptr<QMNSURLSessionClientRequest> request = task->clientRequest())
                startRequest(request, task);
    }
    updateState();
    // The delegate is told even when the session held no tasks.
    if (std::shared_ptr<QMNSURLSessionClientDelegate> delegate = m_delegate.lock())
        delegate->sessionClientDidFinishReconnectingToSession(*this);
}

// Pauses running tasks and keeps all requests. A retry that comes due meanwhile moves to the
// pending queue and waits there, because nextRequestToStart gives nothing while the client is
// suspended.
void QMNSURLSessionClient::suspend()
{
    std::weak_ptr<QMNSURLSessionClient> weakSelf = weak_from_this();
    m_controlQueue.async([weakSelf] {
        std::shared_ptr<QMNSURLSessionClient> self = weakSelf.lock();
        if (!self)
            return;
        QList<QMURLSessionTaskPtr> running;
        {
            std::lock_guard lock(self->m_lock);
            if (self->m_state != State::idle && self->m_state != State::active)
                return;
            self->m_state = State::suspended;
            for (const QMURLSessionTaskPtr& task : self->m_inProgress)
                if (task->state() == QMURLSessionTask::State::running)
                    running.append(task);
        }
        for (const QMURLSessionTaskPtr& task : running)
            task->suspend();
    });
}

void QMNSURLSessionClient::finishTasksAndInvalidate()
{
    std::shared_ptr<QMURLSession> session;
    {
        std::lock_guard lock(m_lock);
        // The state is set first, so no new task starts. Running tasks go on to their end, but
        // sessionTaskDidComplete returns early in this state and the delegate is not told of them.
        m_state = State::invalidated;
        // Taking the session out of the member means that a second call finds none and does not
        // invalidate it again.
        session = std::exchange(m_session, nullptr);
    }
    if (session)
        session->finishTasksAndInvalidate();
}

void QMNSURLSessionClient::invalidateAndCancel()
{
    {
        std::lock_guard lock(m_lock);
        // Invalidated before the requests are cancelled, so that the cancellations cannot lead to
        // new starts or retries.
        m_state = State::invalidated;
    }
    cancelAllRequests();
    std::shared_ptr<QMURLSession> session;
    {
        std::lock_guard lock(m_lock);
        session = std::exchange(m_session, nullptr);
    }
    if (session)
        session->invalidateAndCancel();
}

// Switches only between idle and active, according to whether a task is in progress. Suspended and
// invalidated are left only or never by other methods: resume ends a suspension, and nothing here
// ends an invalidation.
void QMNSURLSessionClient::updateState()
{
    std::lock_guard lock(m_lock);
    if (m_state == State::active && m_inProgress.isEmpty())
        m_state = State::idle;
    else if (m_state == State::idle && !m_inProgress.isEmpty())
        m_state = State::active;
    QMSyncEngineLogVerbose("QM SYNC: Session client state:%@ total:%@ in-flight:%@",
        stringForState(static_cast<int>(m_state)), static_cast<qint64>(m_requests.size()),
        static_cast<qint64>(m_inProgress.size()));
}

int QMNSURLSessionClient::inFlightRequestCount() const
{
    std::lock_guard lock(m_lock);
    return static_cast<int>(m_inProgress.size());
}

// Counts pending requests and those waiting for a retry as well as those in progress.
int QMNSURLSessionClient::totalRequestCount() const
{
    std::lock_guard lock(m_lock);
    return static_cast<int>(m_requests.size());
}

QMNSURLSessionClient::State QMNSURLSessionClient::state() const
{
    std::lock_guard lock(m_lock);
    return m_state;
}

std::shared_ptr<QMURLSession> QMNSURLSessionClient::session() const
{
    std::lock_guard lock(m_lock);
    return m_session;
}

QSet<int> QMNSURLSessionClient::successStatusCodes() const
{
    // This and the settings below go through their own read() and write() and do not take m_lock,
    // so two of them read in a row may straddle a change.
    return m_successStatusCodes.read();
}
void QMNSURLSessionClient::setSuccessStatusCodes(const QSet<int>& codes)
{
    m_successStatusCodes.write(codes);
}
QSet<int> QMNSURLSessionClient::fatalStatusCodes() const
{
    return m_fatalStatusCodes.read();
}
void QMNSURLSessionClient::setFatalStatusCodes(const QSet<int>& codes)
{
    m_fatalStatusCodes.write(codes);
}
unsigned QMNSURLSessionClient::maxInFlightRequests() const
{
    return m_maxInFlightRequests.read();
}
void QMNSURLSessionClient::setMaxInFlightRequests(unsigned maximum)
{
    // Does not walk the pending queue itself; a raised limit takes effect the next time something
    // else does. A lowered one leaves running tasks alone.
    m_maxInFlightRequests.write(maximum);
}
unsigned QMNSURLSessionClient::maxRetriesPerRequest() const
{
    return m_maxRetriesPerRequest.read();
}
void QMNSURLSessionClient::setMaxRetriesPerRequest(unsigned maximum)
{
    // Counts the retries after the first attempt, so 0 allows a single attempt.
    m_maxRetriesPerRequest.write(maximum);
}
bool QMNSURLSessionClient::saveResponseData() const
{
    return m_saveResponseData.read();
}
void QMNSURLSessionClient::setSaveResponseData(bool save)
{
    m_saveResponseData.write(save);
}
