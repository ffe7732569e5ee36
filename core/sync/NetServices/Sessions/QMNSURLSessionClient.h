#pragma once
// Runs a set of HTTP requests over one URL session on behalf of its
// delegate: queues them, starts each as a task (built by the delegate) when
// capacity allows, collects reply bytes or downloaded files, decides between
// success, retry and failure, and reports every finished request once.
//
// Requests are managed as copies, keyed by their identifiers. Failed
// requests wait in a timed queue for their back-off delay; statuses in
// fatalStatusCodes are never retried. A cancelled request is never
// reported. The session is created at the first resume, and then the tasks
// a background session still holds are adopted (their requests come back
// from the task descriptions).
//
// One recursive lock guards the request tables and the state; the settings
// (status codes, limits) have locks of their own. Session
// callbacks and task completions arrive on the serial delegate queue;
// resume and suspend run on a background queue. The delegate's task-building
// call runs on the thread that starts requests, outside the lock.

#include "qmcoresync_export.h"
#include "core/sync/NetServices/Sessions/QMNSURLSessionClientRequest.h"
#include "core/sync/NetServices/Sessions/QMTimedQueue.h"
#include "core/sync/NetServices/Sessions/QMURLSession.h"
#include "core/foundation/Support/Threadsafe.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/OperationQueue.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class QMNSURLSessionClient;

// A task for a request, or none with an optional error.
struct QMNSSessionTaskResult {
    QMURLSessionTaskPtr task;
    std::optional<QMError> error;
};

class QMCORESYNC_TESTING_EXPORT QMNSURLSessionClientDelegate {
public:
    virtual ~QMNSURLSessionClientDelegate() = default;
    virtual QMNSSessionTaskResult sessionClientTaskForRequest(QMNSURLSessionClient& client,
        const std::shared_ptr<QMNSURLSessionClientRequest>& request, QMURLSession& session)
        = 0;
    // Once per managed request that finishes; `task` is null for a request
    // that never got one. A downloaded file is removed after this returns.
    virtual void sessionClientDidCompleteTask(QMNSURLSessionClient&, const QMURLSessionTaskPtr&,
        const std::shared_ptr<QMNSURLSessionClientRequest>&, const std::optional<QMError>&)
    {
    }
    virtual void sessionClientDidFinishReconnectingToSession(QMNSURLSessionClient&) { }
    virtual void sessionClientDidFinishEventsForBackgroundURLSessionClient(QMNSURLSessionClient&) { }
};

// The identifier of a new sync session: the main bundle's identifier, ".",
// and a fresh UUID as 32 upper-case hex digits (only the UUID without a
// bundle identifier).
QMCORESYNC_TESTING_EXPORT QString QMUniqueSessionIdentifier();

class QMCORESYNC_TESTING_EXPORT QMNSURLSessionClient : public QMURLSessionDelegate,
                                                       public QMTimedQueueDelegate<QString>,
                                                       public std::enable_shared_from_this<QMNSURLSessionClient> {
    struct Passkey {
        explicit Passkey() = default;
    };

public:
    enum class State { invalidated = 0, suspended = 1, idle = 2, active = 3 };

    struct Options {
        // The retry queue's clock (the system clock when null).
        std::shared_ptr<QMClock> clock;
        // Makes the session at the first resume (the QtNetwork one when empty).
        QMURLSession::Factory sessionFactory;
    };

    QMNSURLSessionClient(Passkey, QMURLSessionConfiguration configuration,
        std::weak_ptr<QMNSURLSessionClientDelegate> delegate, std::shared_ptr<platform::OperationQueue> delegateQueue,
        Options options);
    ~QMNSURLSessionClient() override;

    // A suspended client without a session. `delegate` is required (null
    // gives null after a parameter assertion); the queue is optional.
    static std::shared_ptr<QMNSURLSessionClient> create(const QMURLSessionConfiguration& configuration,
        std::weak_ptr<QMNSURLSessionClientDelegate> delegate,
        std::shared_ptr<platform::OperationQueue> delegateQueue = nullptr, Options options = {});

    static QString stringForState(int state);

    // The progress of the managed copy (one unit), or null when the request
    // was not added.
    std::shared_ptr<QMNSProgress> addRequest(const std::shared_ptr<QMNSURLSessionClientRequest>& request);
    virtual bool shouldAddRequest(const QMNSURLSessionClientRequest& request);
    std::shared_ptr<QMNSURLSessionClientRequest> requestForIdentifier(const QString& identifier) const;
    // True while the delegate hears of the end of the request of that
    // identifier, before it has noted the result.
    bool isReportingEndOf(const QString& identifier) const;
    void cancelRequestWithIdentifier(const QString& identifier);
    void cancelAllRequests();

    // Asynchronous; they return at once (see controlQueue()).
    void resume();
    void suspend();
    void finishTasksAndInvalidate();
    void invalidateAndCancel();

    int inFlightRequestCount() const;
    int totalRequestCount() const;
    State state() const;
    std::shared_ptr<QMURLSession> session() const;
    const QMURLSessionConfiguration& sessionConfiguration() const { return m_configuration; }
    const std::shared_ptr<platform::OperationQueue>& delegateQueue() const { return m_delegateQueue; }
    QMTimedQueue<QString>& retryQueue() { return *m_retryQueue; }
    // The queue resume() and suspend() run on; a sync() on it waits for them.
    const platform::DispatchQueue& controlQueue() const { return m_controlQueue; }

    QSet<int> successStatusCodes() const;
    void setSuccessStatusCodes(const QSet<int>& codes);
    QSet<int> fatalStatusCodes() const;
    void setFatalStatusCodes(const QSet<int>& codes);
    unsigned maxInFlightRequests() const;
    void setMaxInFlightRequests(unsigned maximum); // 0: no limit
    unsigned maxRetriesPerRequest() const;
    void setMaxRetriesPerRequest(unsigned maximum);
    bool saveResponseData() const;
    void setSaveResponseData(bool save);

    // Policies.
    virtual bool shouldRetryFailedTask(const QMURLSessionTaskPtr& task);
    virtual double retryIntervalForAttempt(unsigned attempt) const;
    virtual bool shouldSaveResponseDataForTask(const QMURLSessionTaskPtr& task);

    // As the session's delegate.
    void sessionTaskDidReceiveData(QMURLSession&, const QMURLSessionTaskPtr& task, const QByteArray& data) override;
    void sessionDownloadTaskDidFinishDownloading(
        QMURLSession&, const QMURLSessionTaskPtr& task, const QString& location) override;
    void sessionTaskDidFinishCollectingMetrics(QMURLSession&, const QMURLSessionTaskPtr& task, double seconds) override;
    void sessionTaskDidComplete(
        QMURLSession&, const QMURLSessionTaskPtr& task, const std::optional<QMError>& error) override;
    void sessionDidFinishEventsForBackgroundSession(QMURLSession&) override;

    // As its retry queue's delegate.
    void timedQueueHandleItem(QMTimedQueue<QString>&, const QString& identifier) override;

private:
    QMURLSessionTaskPtr moveToPending(const std::shared_ptr<QMNSURLSessionClientRequest>& request);
    void processPendingQueue();
    // The first pending request that may start now, or none.
    std::shared_ptr<QMNSURLSessionClientRequest> nextRequestToStart();
    void startRequest(const std::shared_ptr<QMNSURLSessionClientRequest>& request, QMURLSessionTaskPtr task);
    void completeRequest(const std::shared_ptr<QMNSURLSessionClientRequest>& request, const QMURLSessionTaskPtr& task,
        const std::optional<QMError>& error);
    void moveToRetry(const QMURLSessionTaskPtr& task);
    void reconnect();
    void updateState();
    bool isStopped() const;

    const QMURLSessionConfiguration m_configuration;
    const std::weak_ptr<QMNSURLSessionClientDelegate> m_delegate;
    const std::shared_ptr<platform::OperationQueue> m_delegateQueue;
    const Options m_options;
    const platform::DispatchQueue m_controlQueue;
    std::shared_ptr<QMTimedQueue<QString>> m_retryQueue;

    mutable std::recursive_mutex m_lock;
    std::shared_ptr<QMURLSession> m_session;
    QHash<QString, std::shared_ptr<QMNSURLSessionClientRequest>> m_requests;
    QHash<QString, QMURLSessionTaskPtr> m_inProgress;
    // Requests whose delegate is hearing of their end (see isReportingEndOf).
    QSet<QString> m_completing;
    std::vector<QString> m_pendingQueue;
    // One thread at a time walks the pending queue, so two threads never
    // make a task each for the same request; another thread's call only
    // asks the walking one to look again.
    bool m_walkingPendingQueue = false;
    bool m_pendingQueueChangedDuringWalk = false;
    State m_state = State::suspended;

    // Settings, each behind its own lock: read from any thread, also while
    // m_lock is held (they never call out).
    Threadsafe<QSet<int>> m_successStatusCodes;
    Threadsafe<QSet<int>> m_fatalStatusCodes;
    Threadsafe<unsigned> m_maxInFlightRequests { 0 };
    Threadsafe<unsigned> m_maxRetriesPerRequest { 0 };
    Threadsafe<bool> m_saveResponseData { true };
};
