// The URL session on QtNetwork. All network objects live on one network
// thread of the process; each session has its own HTTP transport there. Callbacks go to the session's delegate queue in
// the order the network thread produced them. Redirects and TLS follow the transport's rules; a configuration may only
// add trusted certificates.
//
// Suspending a task that is already transferring only marks it: the
// transfer itself goes on (QtNetwork cannot pause a request).
//
// Deadlines and the cap on replies come from QMReplyGuard (replyLimits()).

#include "core/model/HTTP/QMHTTPTransport.h"
#include "core/model/HTTP/QMHTTPStatus.h"
#include "core/sync/NetServices/Sessions/QMURLSession.h"
#include "core/sync/NetServices/Sessions/QMURLSessionTaskTable.h"
#include "core/foundation/Support/QMEventLoopThread.h"

#include "platform/foundation/Files/TemporaryFiles.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QThread>

#include <mutex>
#include <set>

namespace {

// The static is set up once even if several threads ask for it first, and its pointer is not
// deleted, so no static destructor tears the thread down while the process exits.
QThread* urlSessionNetworkThread()
{
    // Lives until the application ends: sessions come and go on it.
    static const std::shared_ptr<QThread>* const thread
        = new std::shared_ptr<QThread>(QMStartEventLoopThread(QStringLiteral("QMURLSession.network")));
    return thread->get();
}

// The work is posted even when the caller is already on the network thread, so it runs after the
// caller returns and in the order of posting. Qt drops it if `context` is destroyed first; what it
// captures must therefore not count on it running.
template <typename F> void onNetworkThread(QObject* context, F&& work)
{
    QMetaObject::invokeMethod(context, std::forward<F>(work), Qt::QueuedConnection);
}

// Totals are unknown (-1) until the transfer knows them.
void noteProgress(QMNSProgress& progress, qint64 done, qint64 total)
{
    // A total of -1 or 0 leaves the last known total in place, so a late "unknown" from QtNetwork
    // does not wipe out a real one.
    if (total > 0)
        progress.setTotalUnitCount(total);
    progress.setCompletedUnitCount(done);
}

// The causes are tried from the most specific to the least. An aborted reply reports a plain
// cancellation or failure whatever ended it, so what the caller knows has to win over `error`:
// with `cancelled` set and `kind` timedOut the result is QMURLErrorCancelled, not
// QMURLErrorTimedOut.
QMError urlErrorForReply(QNetworkReply::NetworkError error, bool cancelled, QMTransportOutcome::Kind kind,
    bool untrusted, const QUrl& url, const QString& text)
{
    // This stays the answer for network errors the switch below does not list.
    QMURLErrorCode code = QMURLErrorBadServerResponse;
    if (cancelled)
        code = QMURLErrorCancelled;
    else if (kind == QMTransportOutcome::Kind::tooLarge)
        code = QMURLErrorDataLengthExceedsMaximum;
    else if (kind == QMTransportOutcome::Kind::timedOut || error == QNetworkReply::TimeoutError)
        code = QMURLErrorTimedOut;
    else if (untrusted)
        code = QMURLErrorServerCertificateUntrusted;
    else {
        switch (error) {
        case QNetworkReply::OperationCanceledError:
            code = QMURLErrorCancelled;
            break;
        case QNetworkReply::ConnectionRefusedError:
        case QNetworkReply::HostNotFoundError:
            code = QMURLErrorCannotConnectToHost;
            break;
        case QNetworkReply::RemoteHostClosedError:
        case QNetworkReply::TemporaryNetworkFailureError:
            code = QMURLErrorNetworkConnectionLost;
            break;
        case QNetworkReply::NetworkSessionFailedError:
        case QNetworkReply::BackgroundRequestNotAllowedError:
            code = QMURLErrorNotConnectedToInternet;
            break;
        // Reached only when no certificate error was noted on the reply, since `untrusted` is
        // tested earlier.
        case QNetworkReply::SslHandshakeFailedError:
            code = QMURLErrorSecureConnectionFailed;
            break;
        default:
            break;
        }
    }
    return QMError(QMURLErrorDomain, code,
        { { QMLocalizedDescriptionKey, text }, { QMURLErrorFailingURLStringKey, url.toString() } });
}

// The public methods take m_mutex for the bookkeeping and post transfer work to the network
// thread, where start(), the reply handlers and m_replies live. The delegate is called from
// operations on m_queue, with m_mutex not held. Closures hold the session weakly, so queued work
// does not prolong its life; m_keepAlive does that on purpose.
class NetworkURLSession : public QMURLSession {
public:
    NetworkURLSession(const QMURLSessionConfiguration& configuration, std::weak_ptr<QMURLSessionDelegate> delegate,
        std::shared_ptr<platform::OperationQueue> queue)
        : QMURLSession(configuration)
        , m_delegate(std::move(delegate))
        , m_queue(std::move(queue))
    {
        // The object has no parent because Qt refuses to move a child to another thread. Work
        // posted with it as context runs on the network thread.
        m_context = new QObject();
        m_context->moveToThread(urlSessionNetworkThread());
        // Without a table, restoreTasks() and persist() return at once, so a session with no
        // identifier leaves nothing on disk.
        if (configuration.isBackground())
            m_table.emplace(configuration.sharedContainerDirectory, configuration.identifier);
    }

    ~NetworkURLSession() override
    {
        // Replies are children of the transport, the transport a child of
        // the context: one deletion on the network thread ends them all.
        m_context->deleteLater();
    }

    // Tasks the table kept from an earlier process: suspended, to be
    // resumed by whoever adopts them.
    void restoreTasks()
    {
        if (!m_table)
            return;
        // load() is evaluated once, before the first makeTask() rewrites the table. Restored tasks
        // get fresh identifiers from 1 upwards, so an adopter has to recognise them by
        // description, not by number.
        for (QMURLSessionTaskRecord& record : m_table->load()) {
            // The stored kind is the plain number of the enumerator (an upload is 1), so
            // renumbering Kind would misread existing tables. Going through makeTask() skips the
            // file check of uploadTask(): an upload whose file has gone is still restored, and
            // fails in send() once resumed.
            auto task
                = makeTask(static_cast<QMURLSessionTask::Kind>(record.kind), record.request, record.uploadFilePath);
            task->setTaskDescription(record.taskDescription);
        }
    }

    QMURLSessionTaskPtr dataTask(const QMHTTPRequest& request) override
    {
        return makeTask(QMURLSessionTask::Kind::data, request, {});
    }
    QMResult<QMURLSessionTaskPtr> uploadTask(const QMHTTPRequest& request, const QString& filePath) override
    {
        // This covers the moment of creation only. The file is opened when the task starts, and
        // send() reports it if it cannot be opened by then.
        if (!QFile::exists(filePath))
            return QMError(QMCocoaErrorDomain, QMFileReadNoSuchFileError, { { QMFilePathErrorKey, filePath } });
        return makeTask(QMURLSessionTask::Kind::upload, request, filePath);
    }
    QMURLSessionTaskPtr downloadTask(const QMHTTPRequest& request) override
    {
        return makeTask(QMURLSessionTask::Kind::download, request, {});
    }

    std::vector<QMURLSessionTaskPtr> allTasks() override
    {
        // Callers get a copy, so they can walk it without the lock while tasks finish and leave
        // m_order.
        std::lock_guard lock(m_mutex);
        return m_order;
    }

    // The tasks under way still run to their end: the session keeps itself
    // until the last started one has finished, whoever else lets go of it.
    void finishTasksAndInvalidate() override
    {
        // With no started task the session takes no reference to itself, because no finish() would
        // be due to release it again.
        std::lock_guard lock(m_mutex);
        if (hasStartedTasks())
            m_keepAlive = shared_from_this();
    }

    void invalidateAndCancel() override
    {
        // The loop runs over the copy from allTasks() with m_mutex free: cancelTask() locks it,
        // and for an unstarted task finish() erases from m_order at once.
        for (const QMURLSessionTaskPtr& task : allTasks())
            cancelTask(task);
    }

    void resumeTask(const QMURLSessionTaskPtr& task) override
    {
        {
            std::lock_guard lock(m_mutex);
            // A task that is running, canceling or completed is left alone, so resuming twice has
            // no further effect. The m_live test also refuses a task this session does not hold.
            if (task->state() != QMURLSessionTask::State::suspended || !m_live.contains(task->taskIdentifier()))
                return;
            task->setState(QMURLSessionTask::State::running);
            // An identifier goes into m_started once and stays there. Resume, suspend, resume
            // therefore gives running, suspended, running with a single start().
            if (!m_started.insert(task->taskIdentifier()).second)
                return; // marked suspended while transferring: nothing to restart
        }
        std::weak_ptr<NetworkURLSession> weakSelf = std::static_pointer_cast<NetworkURLSession>(shared_from_this());
        onNetworkThread(m_context, [weakSelf, task] {
            if (auto self = weakSelf.lock())
                self->start(task);
        });
    }

    void suspendTask(const QMURLSessionTaskPtr& task) override
    {
        std::lock_guard lock(m_mutex);
        // Only a running task changes, so a late suspend cannot overwrite canceling or completed.
        if (task->state() == QMURLSessionTask::State::running)
            task->setState(QMURLSessionTask::State::suspended);
    }

    // Cancelling has two paths. A task that was not started has no reply to abort and is finished
    // right here, on the caller's thread; a started one is aborted on the network thread, and its
    // completion comes through replyFinished().
    void cancelTask(const QMURLSessionTaskPtr& task) override
    {
        bool started = false;
        {
            std::lock_guard lock(m_mutex);
            const auto state = task->state();
            if (state == QMURLSessionTask::State::completed || state == QMURLSessionTask::State::canceling)
                return;
            task->setState(QMURLSessionTask::State::canceling);
            // Read under the same lock in which resumeTask() inserts, so the two cannot
            // interleave: either the task already counts as started here, or resumeTask() later
            // sees canceling and returns.
            started = m_started.count(task->taskIdentifier()) > 0;
        }
        if (!started) {
            // Called after the lock scope has closed, because finish() locks m_mutex itself and
            // the mutex is not recursive.
            finish(task, std::nullopt,
                urlErrorForReply(QNetworkReply::OperationCanceledError, true, QMTransportOutcome::Kind::failed, false,
                    task->originalRequest().url, QStringLiteral("cancelled")),
                {}, 0);
            return;
        }
        std::weak_ptr<NetworkURLSession> weakSelf = std::static_pointer_cast<NetworkURLSession>(shared_from_this());
        onNetworkThread(m_context, [weakSelf, task] {
            auto self = weakSelf.lock();
            if (!self)
                return;
            // Null when the reply has already finished or could not be sent; finish() has then
            // been reached by another path and there is nothing to abort.
            if (QNetworkReply* reply = self->m_replies.value(task->taskIdentifier())) {
                // Set before abort(), which can emit finished() before it returns; replyFinished()
                // reads the mark to tell this cancellation from other failures.
                reply->setProperty("qmCancelled", true);
                reply->abort();
            }
        });
    }

    // The description is part of the stored record, so the table has to be written again for a
    // later process to see the change.
    void taskDescriptionChanged(const QMURLSessionTaskPtr&) override { persist(); }

private:
    // Called with m_mutex held. Tasks never resumed do not count: nothing
    // would ever finish them.
    bool hasStartedTasks() const
    {
        // m_started keeps the identifiers of finished tasks, so it has to be checked against
        // m_live. With tasks 1 and 2 created and only 1 started and finished, m_started is {1} and
        // m_live is {2}, which gives false.
        for (auto it = m_live.cbegin(); it != m_live.cend(); ++it)
            if (m_started.count(it.key()))
                return true;
        return false;
    }

    QMURLSessionTaskPtr makeTask(QMURLSessionTask::Kind kind, const QMHTTPRequest& request, const QString& path)
    {
        QMURLSessionTaskPtr task;
        {
            std::lock_guard lock(m_mutex);
            task = std::make_shared<QMURLSessionTask>(++m_nextIdentifier, kind, request, path);
            // The task refers to its session weakly; the session owns the task through m_live and
            // m_order, and a strong reference back would keep both alive. weak_from_this() is
            // empty inside a constructor, so tasks can be made only once a shared_ptr holds the
            // session.
            task->setSession(weak_from_this());
            m_live.insert(task->taskIdentifier(), task);
            m_order.push_back(task);
        }
        // Outside the block above, since persist() takes m_mutex again.
        persist();
        return task;
    }

    // Rewrites the whole table from m_order, whose sequence is also the order in which a later
    // process restores the tasks. The configuration's additional headers are not part of a record,
    // as they are merged in only when a request is sent.
    void persist()
    {
        if (!m_table)
            return;
        std::vector<QMURLSessionTaskRecord> records;
        // Held through save(), so two threads cannot write the table at once or store an older
        // list over a newer one. A failed save is ignored and the tasks carry on in this process.
        std::lock_guard lock(m_mutex);
        for (const QMURLSessionTaskPtr& task : m_order)
            records.push_back({ static_cast<int>(task->kind()), task->originalRequest(), task->uploadFilePath(),
                task->taskDescription() });
        (void)m_table->save(records);
    }

    // Network thread.
    void start(const QMURLSessionTaskPtr& task)
    {
        // Made at the first start rather than in the constructor, because a QObject has to be
        // created on its parent's thread and m_context lives on the network thread.
        if (!m_transport)
            m_transport = new QMHTTPTransport(configuration().additionalCACertificates, m_context);
        QNetworkRequest request = networkRequest(task->originalRequest());
        // A download's body goes into its file as it arrives, never into
        // memory: without a file there is no download.
        std::shared_ptr<QFile> download;
        if (task->kind() == QMURLSessionTask::Kind::download) {
            QMResult<std::shared_ptr<QFile>> opened = openDownloadFile();
            if (!opened) {
                // Each early exit goes through finish(), so the delegate still hears of the
                // completion and the task leaves the table.
                finish(task, std::nullopt, opened.error(), {}, 0);
                return;
            }
            download = std::move(*opened);
        }
        const QMResult<QNetworkReply*> sent = send(task, request);
        if (!sent) {
            finish(task, std::nullopt, sent.error(), {}, 0);
            return;
        }
        QNetworkReply* reply = *sent;
        m_replies.insert(task->taskIdentifier(), reply);
        // Shared because the finished handler reads it long after start() has returned. It
        // measures from the sending of the request, not from the creation of the task.
        auto clock = std::make_shared<QElapsedTimer>();
        clock->start();
        followProgress(task, reply);
        followReply(task, reply, download, clock);
    }

    // The task's request with its headers, then the configuration's headers
    // it does not set itself.
    QNetworkRequest networkRequest(const QMHTTPRequest& http) const
    {
        QNetworkRequest request(http.url);
        // setRawHeader() replaces an earlier value of the same name, so of repeated names in the
        // request the last one counts.
        for (const auto& [name, value] : http.headers)
            request.setRawHeader(name, value);
        // For repeated names in the configuration the first one counts, as hasRawHeader() is true
        // from then on.
        for (const auto& [name, value] : configuration().additionalHeaders)
            if (!request.hasRawHeader(name))
                request.setRawHeader(name, value);
        return request;
    }

    // A new temporary file, open for writing, for a download's body.
    static QMResult<std::shared_ptr<QFile>> openDownloadFile()
    {
        std::shared_ptr<QFile> download;
        QMResult<platform::TemporaryFile> temporary
            = platform::TemporaryFiles::createFile(QStringLiteral("session-download-XXXXXX"));
        if (temporary) {
            download = std::make_shared<QFile>(temporary->path());
            // The temporary file serves to reserve a unique path. It is closed and opened again as
            // a QFile that the reply's handlers can share.
            temporary->close();
        }
        if (!download || !download->open(QIODevice::WriteOnly | QIODevice::Truncate))
            return temporary
                ? QMError(QMCocoaErrorDomain, QMFileWriteUnknownError, { { QMFilePathErrorKey, temporary->path() } })
                : temporary.error();
        return download;
    }

    // Sends the request through the transport, an upload with its file as
    // the body (the reply owns the file).
    QMResult<QNetworkReply*> send(const QMURLSessionTaskPtr& task, QNetworkRequest& request)
    {
        const QMHTTPRequest& http = task->originalRequest();
        if (task->kind() != QMURLSessionTask::Kind::upload)
            return m_transport->send(request, http.method, http.body, replyLimits(*task));
        // No parent can be given yet, as the reply that will own the file does not exist; until
        // setParent() below, each way out has to delete it.
        auto* file = new QFile(task->uploadFilePath());
        if (!file->open(QIODevice::ReadOnly)) {
            delete file;
            return QMError(
                QMURLErrorDomain, QMURLErrorFileDoesNotExist, { { QMFilePathErrorKey, task->uploadFilePath() } });
        }
        request.setHeader(QNetworkRequest::ContentLengthHeader, file->size());
        QNetworkReply* reply = m_transport->send(request, http.method, file, replyLimits(*task));
        // QtNetwork reads the body from the device while it sends, so the file has to live as long
        // as the reply and goes with it.
        file->setParent(reply);
        return reply;
    }

    // An upload's progress counts the bytes sent, the others' the bytes
    // received; a certificate error marks the reply untrusted.
    static void followProgress(const QMURLSessionTaskPtr& task, QNetworkReply* reply)
    {
        // A reply can signal both directions: an upload also receives a response body, and a data
        // request may send one. Counting both in a single progress would make it jump back and
        // forth.
        const bool countsSentBytes = task->kind() == QMURLSessionTask::Kind::upload;
        QObject::connect(
            reply, &QNetworkReply::uploadProgress, reply, [task, countsSentBytes](qint64 done, qint64 total) {
                if (countsSentBytes)
                    noteProgress(*task->progress(), done, total);
            });
        QObject::connect(
            reply, &QNetworkReply::downloadProgress, reply, [task, countsSentBytes](qint64 done, qint64 total) {
                if (!countsSentBytes)
                    noteProgress(*task->progress(), done, total);
            });
        // The handler only marks the reply. It does not ignore the errors, so the handshake still
        // fails and replyFinished() turns the mark into QMURLErrorServerCertificateUntrusted.
        QObject::connect(reply, &QNetworkReply::sslErrors, reply, [reply] { reply->setProperty("qmUntrusted", true); });
    }

    // The response as it comes, the body into the file or to the delegate,
    // and the end of the reply.
    void followReply(const QMURLSessionTaskPtr& task, QNetworkReply* reply, const std::shared_ptr<QFile>& download,
        const std::shared_ptr<QElapsedTimer>& clock)
    {
        // A weak reference, so an open reply does not keep the session alive. The raw `reply` in
        // the handlers is valid because the reply is also their context object and the connections
        // end with it.
        std::weak_ptr<NetworkURLSession> weakSelf = std::static_pointer_cast<NetworkURLSession>(shared_from_this());
        QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [weakSelf, task, reply] {
            if (auto self = weakSelf.lock())
                self->noteResponse(task, reply);
        });
        QObject::connect(reply, &QNetworkReply::readyRead, reply, [weakSelf, task, reply, download] {
            auto self = weakSelf.lock();
            const QByteArray bytes = QMReplyGuard::readAvailable(reply);
            if (!self || bytes.isEmpty())
                return;
            // Done before the bytes are passed on, so the delegate finds task->response() set when
            // it handles the first data.
            self->noteResponse(task, reply);
            if (download)
                download->write(bytes);
            else
                self->deliverData(task, bytes);
        });
        QObject::connect(reply, &QNetworkReply::finished, reply, [weakSelf, task, reply, download, clock] {
            // Asked for first, so the reply is freed even if the session has gone. The deletion
            // waits for the event loop, and replyFinished() can still read from the reply.
            reply->deleteLater();
            if (auto self = weakSelf.lock())
                self->replyFinished(task, reply, download, *clock);
        });
    }

    void replyFinished(const QMURLSessionTaskPtr& task, QNetworkReply* reply, const std::shared_ptr<QFile>& download,
        const QElapsedTimer& clock)
    {
        m_replies.remove(task->taskIdentifier());
        // Bytes that came in after the last readyRead. They are used only if the reply counts as a
        // response; after a failure they are dropped.
        const QByteArray rest = QMReplyGuard::readAvailable(reply);
        const bool cancelled = reply->property("qmCancelled").toBool();
        const QMTransportOutcome outcome = QMHTTPTransport::outcome(reply);
        std::optional<QMHTTPResponse> response;
        std::optional<QMError> failure;
        // A cancellation wins even if the whole response had arrived by then.
        if (cancelled || !outcome.isResponse()) {
            failure = urlErrorForReply(outcome.networkError, cancelled, outcome.kind,
                reply->property("qmUntrusted").toBool(), reply->url(), outcome.description);
        } else {
            noteResponse(task, reply);
            response = task->response();
            if (!rest.isEmpty()) {
                if (download)
                    download->write(rest);
                else
                    deliverData(task, rest);
            }
        }
        QString downloaded;
        if (download) {
            // Closing writes out buffered bytes before the delegate gets the path. After a failure
            // the partial file is removed here, and the empty path passed to finish() suppresses
            // the download callback.
            download->close();
            downloaded = download->fileName();
            if (failure)
                QFile::remove(downloaded);
        }
        // The clock gives milliseconds and the delegate gets seconds: 1500 becomes 1.5.
        finish(task, response, failure, failure ? QString() : downloaded, clock.elapsed() / 1000.0);
    }

    // The request's time-out, else the configuration's, bounds the whole
    // task, and a reply the delegate collects is capped; a download goes
    // into a file of any size, failing only when nothing moves for the
    // time-out.
    QMReplyLimits replyLimits(const QMURLSessionTask& task) const
    {
        // A request time-out of zero means "not set". With a configuration value of 2.5 the limit
        // is then 2500 ms.
        const QMHTTPRequest& http = task.originalRequest();
        const std::chrono::milliseconds timeout = http.timeout.count() > 0
            ? http.timeout
            : std::chrono::milliseconds(static_cast<qint64>(configuration().timeoutIntervalForRequest * 1000));
        QMReplyLimits limits;
        if (task.kind() == QMURLSessionTask::Kind::download) {
            limits.idleTimeout = timeout;
            return limits;
        }
        if (!configuration().delegateConsumesReplies)
            limits = QMReplyLimits::inMemory(timeout);
        // Set after the assignment above, which replaces the whole structure. With
        // delegateConsumesReplies this deadline is the one limit set here.
        limits.deadline = timeout;
        return limits;
    }

    // Called on new metadata, on each piece of data and at the end, so it has to bear repetition.
    // If a 302 is stored, a following 200 replaces it; once the 200 is stored, further calls
    // return early. Before a status line has arrived the attribute is invalid and nothing is
    // stored.
    void noteResponse(const QMURLSessionTaskPtr& task, QNetworkReply* reply)
    {
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // A redirect's response gives way to the one of the request it led to.
        if (!status.isValid() || (task->response() && !QMHTTPStatusIsRedirection(task->response()->statusCode)))
            return;
        QMHTTPResponse response;
        response.statusCode = status.toInt();
        for (const auto& pair : reply->rawHeaderPairs())
            response.headers.append(pair);
        task->setResponse(response);
    }

    void deliverData(const QMURLSessionTaskPtr& task, const QByteArray& bytes)
    {
        std::weak_ptr<QMURLSession> weakSelf = weak_from_this();
        // Bytes are dropped if the session or the delegate has gone by the time the operation
        // runs. Both are held strongly during the call itself.
        m_queue->addOperation([weakSelf, delegate = m_delegate, task, bytes] {
            auto self = weakSelf.lock();
            if (auto strong = delegate.lock(); self && strong)
                strong->sessionTaskDidReceiveData(*self, task, bytes);
        });
    }

    // The common end of a task, reached from start(), replyFinished() and cancelTask(), so it may
    // run on the network thread or on a caller's. The bookkeeping is done before the delegate is
    // told, so in its callbacks allTasks() no longer lists the task.
    void finish(const QMURLSessionTaskPtr& task, const std::optional<QMHTTPResponse>&,
        const std::optional<QMError>& error, const QString& downloadPath, double seconds)
    {
        // Declared outside the lock scope so that it is destroyed last. Dropping what may be the
        // final reference while m_mutex is held would destroy the session along with its locked
        // mutex.
        std::shared_ptr<QMURLSession> released;
        {
            std::lock_guard lock(m_mutex);
            task->setState(QMURLSessionTask::State::completed);
            // Removed before hasStartedTasks() is asked; otherwise the finishing task would count
            // as still under way and m_keepAlive would not be released.
            m_live.remove(task->taskIdentifier());
            std::erase(m_order, task);
            if (!hasStartedTasks())
                released = std::move(m_keepAlive);
        }
        persist();
        std::weak_ptr<QMURLSession> weakSelf = weak_from_this();
        // One operation makes all the calls, which fixes their order: the downloaded file, the
        // metrics, then the completion.
        m_queue->addOperation([weakSelf, delegate = m_delegate, task, error, downloadPath, seconds] {
            auto self = weakSelf.lock();
            auto strong = delegate.lock();
            if (self && strong) {
                if (!downloadPath.isEmpty())
                    strong->sessionDownloadTaskDidFinishDownloading(*self, task, downloadPath);
                strong->sessionTaskDidFinishCollectingMetrics(*self, task, seconds);
                strong->sessionTaskDidComplete(*self, task, error);
            }
            // Runs even when nobody was there to take the file, so no download is left behind. If
            // the delegate has moved it away, there is nothing at the path to remove.
            if (!downloadPath.isEmpty())
                QFile::remove(downloadPath);
        });
    }

    const std::weak_ptr<QMURLSessionDelegate> m_delegate;
    const std::shared_ptr<platform::OperationQueue> m_queue;
    std::optional<QMURLSessionTaskTable> m_table;
    // Owned by this class but deleted through deleteLater(), as it belongs to the network thread.
    QObject* m_context = nullptr;

    // Guards the identifiers, m_live, m_order, m_started and m_keepAlive. It is not recursive:
    // methods that lock it, such as persist() and finish(), must be called with it free.
    std::mutex m_mutex;
    quint64 m_nextIdentifier = 0;
    QHash<quint64, QMURLSessionTaskPtr> m_live;
    std::vector<QMURLSessionTaskPtr> m_order;
    std::set<quint64> m_started;
    // Set by finishTasksAndInvalidate() while tasks remain.
    std::shared_ptr<QMURLSession> m_keepAlive;

    // Network thread only.
    QMHTTPTransport* m_transport = nullptr;
    // A QPointer turns null by itself if the reply is destroyed, so a lookup cannot yield a
    // dangling pointer.
    QHash<quint64, QPointer<QNetworkReply>> m_replies;
};

} // namespace

std::shared_ptr<QMURLSession> QMURLSession::create(const QMURLSessionConfiguration& configuration,
    std::weak_ptr<QMURLSessionDelegate> delegate, std::shared_ptr<platform::OperationQueue> delegateQueue)
{
    auto session = std::make_shared<NetworkURLSession>(configuration, std::move(delegate), std::move(delegateQueue));
    // A separate step after construction, because makeTask() gives each task a weak reference to
    // the session, which exists only once make_shared has returned.
    session->restoreTasks();
    return session;
}
