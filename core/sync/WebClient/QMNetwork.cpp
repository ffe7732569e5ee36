// A web client's URL session: its HTTP transport thread, data tasks, and completions on one serial
// queue.
#include "core/sync/WebClient/QMNetwork.h"

#include "core/model/HTTP/QMHTTPTransport.h"
#include "core/foundation/BuildAndDevice/QMBuildConfiguration.h"
#include "core/foundation/Support/QMEventLoopThread.h"

#include <QElapsedTimer>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>

#include <atomic>
#include <future>
#include <unordered_map>

namespace {

QMError transportError(QMURLErrorCode code, const QString& description, const QUrl& url)
{
    return QMError(NSURLErrorDomain, code,
        { { QMLocalizedDescriptionKey, description },
            { QStringLiteral("NSErrorFailingURLStringKey"), url.toString() } });
}

QMURLErrorCode codeFor(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
        return QMURLErrorCannotConnectToHost;
    case QNetworkReply::TimeoutError:
        return QMURLErrorTimedOut;
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        return QMURLErrorNetworkConnectionLost;
    case QNetworkReply::SslHandshakeFailedError:
        return QMURLErrorServerCertificateUntrusted;
    case QNetworkReply::OperationCanceledError:
        return QMURLErrorCancelled;
    default:
        return QMURLErrorUnknown;
    }
}

} // namespace

// What the engine and its owner share: the delegate (cleared by the
// delegate before it goes away) and the validity of the session.
struct QMNetwork::Shared {
    // Recursive: a delegate call (held under it, so the delegate cannot go
    // away meanwhile) may replace and so release this very network.
    std::recursive_mutex mutex;
    QMNetworkDelegate* delegate = nullptr;
    bool valid = true;
};

class QMNetwork::Engine : public QObject {
public:
    Engine(std::shared_ptr<Shared> shared, platform::DispatchQueue delegateQueue,
        QList<QSslCertificate> additionalAuthorities, QMHTTPHeaderFields sessionHeaders)
        : m_shared(std::move(shared))
        , m_delegateQueue(std::move(delegateQueue))
        , m_additionalAuthorities(std::move(additionalAuthorities))
        , m_sessionHeaders(std::move(sessionHeaders))
        , m_thread(QMStartEventLoopThread(QStringLiteral("com.quillmark.webclient.network")))
    {
        moveToThread(m_thread.get());
    }

    ~Engine() override
    {
        delete m_transport;
        // Runs on the engine's own thread: the thread is ended and reclaimed
        // from elsewhere once this event returns.
        std::shared_ptr<QThread> thread = m_thread;
        thread->quit();
        platform::DispatchQueue::global(platform::QualityOfService::Utility).async([thread = std::move(thread)] {
            thread->wait();
        });
    }

    // Whether the engine's thread has ended; safe from any thread.
    bool hasEnded() const { return m_thread->isFinished(); }

    // All of these run on the engine's thread.
    void start(const QMURLRequest& request, std::function<void(QMDataTaskResult)> deliver)
    {
        bool valid;
        {
            std::lock_guard lock(m_shared->mutex);
            valid = m_shared->valid;
        }
        if (!valid) {
            deliver({ std::nullopt, std::nullopt,
                transportError(QMURLErrorCancelled, QStringLiteral("cancelled"), request.url) });
            return;
        }
        if (!m_transport)
            m_transport = new QMHTTPTransport(m_additionalAuthorities, this);
        QNetworkRequest networkRequest(request.url);
        for (const auto& [name, value] : m_sessionHeaders) {
            if (!request.value(name))
                networkRequest.setRawHeader(name, value);
        }
        for (const auto& [name, value] : request.headerFields)
            networkRequest.setRawHeader(name, value);

        // The time-out is the whole request's deadline; the body is read
        // into memory, so it is capped.
        const QMReplyLimits limits
            = QMReplyLimits::inMemory(std::chrono::milliseconds(static_cast<qint64>(request.timeoutInterval * 1000)));
        QNetworkReply* reply = request.httpBody
            ? m_transport->send(networkRequest, request.httpMethod, *request.httpBody, limits)
            : m_transport->send(networkRequest, request.httpMethod, limits);
        const quint64 id = ++m_nextID;
        auto timer = std::make_shared<QElapsedTimer>();
        timer->start();
        m_running.emplace(id, reply);
        QObject::connect(
            reply, &QNetworkReply::finished, this, [this, id, reply, timer, request, deliver = std::move(deliver)] {
                m_running.erase(id);
                finish(reply, request, timer->nsecsElapsed() / 1e9, deliver);
                reply->deleteLater();
                idle();
            });
    }

    void invalidate(bool cancel)
    {
        {
            std::lock_guard lock(m_shared->mutex);
            if (!m_shared->valid)
                return;
            m_shared->valid = false;
        }
        m_invalidating = true;
        if (cancel) {
            // abort() finishes the reply at once, which edits m_running.
            const auto running = m_running;
            for (const auto& [id, reply] : running)
                reply->abort();
        }
        idle();
    }

    // The owner is gone: end once the running tasks are done.
    void release()
    {
        m_released = true;
        invalidate(false);
        idle();
    }

private:
    void finish(QNetworkReply* reply, const QMURLRequest& request, double duration,
        const std::function<void(QMDataTaskResult)>& deliver)
    {
        QMDataTaskResult result;
        const QMTransportOutcome outcome = QMHTTPTransport::outcome(reply);
        switch (outcome.kind) {
        case QMTransportOutcome::Kind::timedOut:
            result.error = transportError(QMURLErrorTimedOut, outcome.description, request.url);
            break;
        case QMTransportOutcome::Kind::tooLarge:
            result.error = transportError(QMURLErrorDataLengthExceedsMaximum, outcome.description, request.url);
            break;
        case QMTransportOutcome::Kind::redirectRefused:
        case QMTransportOutcome::Kind::failed:
            result.error = transportError(codeFor(outcome.networkError), outcome.description, request.url);
            break;
        case QMTransportOutcome::Kind::response: {
            QMURLResponse response;
            response.url = reply->url();
            response.statusCode = outcome.statusCode;
            // QtNetwork leaves out header fields whose value is empty, so a
            // deleted-user header without a value does not arrive.
            for (const auto& pair : reply->rawHeaderPairs())
                response.headerFields.append(pair);
            result.response = response;
            result.data = reply->readAll();
            break;
        }
        }
        QMRequestMetrics metrics;
        metrics.duration = duration;
        metrics.method = QString::fromLatin1(request.httpMethod);
        metrics.path = request.url.path();
        metrics.statusCode = result.response ? result.response->statusCode : 0;
        // The metrics go first, so they are on the delegate queue before
        // anyone can act on the result.
        notifyDelegate([metrics](QMNetworkDelegate* delegate) { delegate->networkDidFinishTask(metrics); });
        deliver(std::move(result));
    }

    void idle()
    {
        if (!m_running.empty() || !m_invalidating)
            return;
        if (!m_notifiedInvalid) {
            m_notifiedInvalid = true;
            notifyDelegate([](QMNetworkDelegate* delegate) { delegate->networkDidBecomeInvalid(std::nullopt); });
        }
        if (m_released)
            deleteLater();
    }

    void notifyDelegate(std::function<void(QMNetworkDelegate*)> call)
    {
        m_delegateQueue.async([shared = m_shared, call = std::move(call)] {
            std::lock_guard lock(shared->mutex);
            if (shared->delegate)
                call(shared->delegate);
        });
    }

    std::shared_ptr<Shared> m_shared;
    platform::DispatchQueue m_delegateQueue;
    QList<QSslCertificate> m_additionalAuthorities;
    QMHTTPHeaderFields m_sessionHeaders;
    std::shared_ptr<QThread> m_thread;
    QMHTTPTransport* m_transport = nullptr;
    std::unordered_map<quint64, QNetworkReply*> m_running;
    quint64 m_nextID = 0;
    bool m_invalidating = false;
    bool m_notifiedInvalid = false;
    bool m_released = false;
};

QMNetwork::QMNetwork(const QList<QSslCertificate>& additionalAuthorities)
    : m_shared(std::make_shared<Shared>())
    , m_delegateQueue(platform::DispatchQueue::serial(
          QStringLiteral("com.quillmark.webclient.delegate"), platform::QualityOfService::Utility))
{
    const QMap<QString, QString> headers = QMBuildConfiguration::defaultHTTPHeaders();
    for (auto it = headers.cbegin(); it != headers.cend(); ++it)
        m_sessionHeaders.append({ it.key().toUtf8(), it.value().toUtf8() });
    m_engine = new Engine(m_shared, m_delegateQueue, additionalAuthorities, m_sessionHeaders);
}

QMNetwork::~QMNetwork()
{
    setDelegate(nullptr);
    Engine* engine = m_engine;
    QMetaObject::invokeMethod(
        engine, [engine] { engine->release(); }, Qt::QueuedConnection);
}

void QMNetwork::setDelegate(QMNetworkDelegate* delegate)
{
    std::lock_guard lock(m_shared->mutex);
    m_shared->delegate = delegate;
}

void QMNetwork::dataTask(const QMURLRequest& request, Completion completion)
{
    Engine* engine = m_engine;
    platform::DispatchQueue queue = m_delegateQueue;
    auto deliver = [queue, completion = std::move(completion)](QMDataTaskResult result) {
        queue.async([completion, result = std::move(result)]() mutable {
            if (completion)
                completion(std::move(result));
        });
    };
    QMetaObject::invokeMethod(
        engine, [engine, request, deliver = std::move(deliver)] { engine->start(request, deliver); },
        Qt::QueuedConnection);
}

QMDataTaskResult QMNetwork::data(const QMURLRequest& request)
{
    auto promise = std::make_shared<std::promise<QMDataTaskResult>>();
    std::future<QMDataTaskResult> future = promise->get_future();
    Engine* engine = m_engine;
    // Delivered straight from the network thread, so a caller waiting here
    // never needs the delegate queue.
    QMetaObject::invokeMethod(
        engine,
        [engine, request, promise] {
            engine->start(request, [promise](QMDataTaskResult result) { promise->set_value(std::move(result)); });
        },
        Qt::QueuedConnection);
    // The engine's thread ends with the application, and a request still
    // running then never finishes: a caller waiting here at quit (a
    // queue's operation that the queue's owner waits for) gets the request
    // cancelled instead of holding the process up for good.
    constexpr std::chrono::milliseconds kEngineCheckInterval(100);
    while (future.wait_for(kEngineCheckInterval) != std::future_status::ready) {
        if (engine->hasEnded() && future.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            return { std::nullopt, std::nullopt,
                transportError(QMURLErrorCancelled, QStringLiteral("cancelled"), request.url) };
    }
    return future.get();
}

void QMNetwork::invalidateAndCancel()
{
    Engine* engine = m_engine;
    QMetaObject::invokeMethod(
        engine, [engine] { engine->invalidate(true); }, Qt::QueuedConnection);
}

void QMNetwork::finishTasksAndInvalidate()
{
    Engine* engine = m_engine;
    QMetaObject::invokeMethod(
        engine, [engine] { engine->invalidate(false); }, Qt::QueuedConnection);
}

bool QMNetwork::isValid() const
{
    std::lock_guard lock(m_shared->mutex);
    return m_shared->valid;
}
