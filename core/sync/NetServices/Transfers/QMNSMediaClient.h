#pragma once
// The common base of the two media clients: each runs one request per media
// file on a session client of its own (at most 20 in flight, never
// retried), asks its delegate whether a queued request is still worth
// starting when its task is about to be built, and reports every finished
// request once, with its response. The sync engine is the delegate.
//
// Threads: tasks are built on the thread that starts requests in the
// session client (the delegate's start question and the upload delegate's
// contents question run there and must not wait for threads that use the
// client); completions, reconnection and background events are reported on
// the client's serial delegate queue.

#include "qmcoresync_export.h"
#include "core/entities/Attachments/QMNSMediaClientRequest.h"
#include "core/entities/Attachments/QMNSMediaDownloadClientRequest.h"
#include "core/sync/NetServices/Transfers/QMNSMediaUploadClientRequest.h"
#include "core/sync/NetServices/Sessions/QMNSURLSessionClient.h"

#include "platform/dispatch/OperationQueue.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QMNSMediaClient;
class QMWebClient;

// What a finished request hands back.
struct QMCORESYNC_TESTING_EXPORT QMNSMediaClientResponse {
    virtual ~QMNSMediaClientResponse() = default;
    std::optional<QMHTTPResponse> HTTPResponse;
    std::optional<QByteArray> responseData;
    std::optional<QMError> error;
    // "<QMNSMediaClientResponse: address> HTTPResponse: <status>   Error: <error>".
    virtual QString description() const;
};

struct QMCORESYNC_TESTING_EXPORT QMNSMediaDownloadClientResponse : QMNSMediaClientResponse {
    // The downloaded bytes; the file is removed as soon as the completion
    // report returns, so the delegate moves or copies it during the call.
    std::optional<QString> downloadedFilePath;
};

class QMCORESYNC_TESTING_EXPORT QMNSMediaClientDelegate {
public:
    virtual ~QMNSMediaClientDelegate() = default;
    // Before a task is built; false holds the request back (it is reported
    // at once, with an empty response).
    virtual bool mediaClientShouldStartRequest(
        QMNSMediaClient& client, const std::shared_ptr<QMNSMediaClientRequest>& request)
        = 0;
    // After a task was built.
    virtual void mediaClientDidStartRequest(
        QMNSMediaClient& client, const std::shared_ptr<QMNSMediaClientRequest>& request)
        = 0;
    // Once per finished request.
    virtual void mediaClientDidCompleteRequest(QMNSMediaClient&, const std::shared_ptr<QMNSMediaClientRequest>&,
        const std::shared_ptr<QMNSMediaClientResponse>&)
    {
    }
    virtual void mediaClientDidFinishReconnectingToSession(QMNSMediaClient&) { }
    virtual void mediaClientDidFinishEventsForBackgroundURLSession(QMNSMediaClient& client) = 0;
};

class QMCORESYNC_TESTING_EXPORT QMNSMediaClient : public QMNSURLSessionClientDelegate,
                                                  public std::enable_shared_from_this<QMNSMediaClient> {
public:
    struct Options {
        QMNSURLSessionClient::Options sessionOptions;
        // Whether requests may start now: an error or none. Defaults to the
        // user's opt-out and pause settings (sync error paused).
        std::function<std::optional<QMError>()> syncBlocker;
    };

    // Tells the session client to finish its tasks and invalidate.
    ~QMNSMediaClient() override;
    QMNSMediaClient(const QMNSMediaClient&) = delete;
    QMNSMediaClient& operator=(const QMNSMediaClient&) = delete;

    // The progress of the managed request; none for a null request or when
    // a request with the same absolute identifier is managed already
    // (logged "Skipped adding request %@").
    std::shared_ptr<QMNSProgress> addRequest(const std::shared_ptr<QMNSMediaClientRequest>& request);
    bool shouldAddRequest(const QMNSMediaClientRequest& request) const;
    // By absolute identifier.
    std::shared_ptr<QMNSMediaClientRequest> requestForHash(const QString& absoluteIdentifier) const;
    // The delegate hears nothing of a cancelled request.
    void cancelRequestWithHash(const QString& absoluteIdentifier);
    void cancelAllRequests();
    // Final.
    void invalidateAndCancel();
    // Requests not yet ended.
    int requestCount() const;
    bool isSuspended() const;
    void resume();
    void suspend();

    const QMURLSessionConfiguration& sessionConfiguration() const { return m_configuration; }
    const std::shared_ptr<QMWebClient>& webClient() const { return m_webClient; }
    const std::shared_ptr<QMNSURLSessionClient>& sessionClient() const { return m_sessionClient; }
    const std::shared_ptr<platform::OperationQueue>& delegateQueue() const { return m_delegateQueue; }

    // As the session client's delegate.
    QMNSSessionTaskResult sessionClientTaskForRequest(QMNSURLSessionClient& client,
        const std::shared_ptr<QMNSURLSessionClientRequest>& request, QMURLSession& session) override;
    void sessionClientDidCompleteTask(QMNSURLSessionClient& client, const QMURLSessionTaskPtr& task,
        const std::shared_ptr<QMNSURLSessionClientRequest>& request, const std::optional<QMError>& error) override;
    void sessionClientDidFinishReconnectingToSession(QMNSURLSessionClient& client) override;
    void sessionClientDidFinishEventsForBackgroundURLSessionClient(QMNSURLSessionClient& client) override;

protected:
    // `delegateQueue` null: a serial queue of the client's own.
    QMNSMediaClient(QMURLSessionConfiguration configuration, std::shared_ptr<QMWebClient> webClient,
        std::weak_ptr<QMNSMediaClientDelegate> delegate, std::shared_ptr<platform::OperationQueue> delegateQueue,
        Options options);
    // Makes the session client and resumes it; the subclasses' create()
    // call it once the client is owned by a shared pointer.
    void startSessionClient();

    // The task of one media request, or none with an optional error.
    virtual QMNSSessionTaskResult taskForRequest(
        const std::shared_ptr<QMNSMediaClientRequest>& request, QMURLSession& session)
        = 0;
    // The response of a finished request.
    virtual std::shared_ptr<QMNSMediaClientResponse> responseForCompletedTask(const QMURLSessionTaskPtr& task,
        const std::shared_ptr<QMNSMediaClientRequest>& request, const std::optional<QMError>& error);
    // Fills the base fields of a response.
    static void fillResponse(
        QMNSMediaClientResponse& response, const QMURLSessionTaskPtr& task, const std::optional<QMError>& error);

    std::shared_ptr<QMNSMediaClientDelegate> delegate() const;

private:
    const QMURLSessionConfiguration m_configuration;
    const std::shared_ptr<QMWebClient> m_webClient;
    const std::shared_ptr<platform::OperationQueue> m_delegateQueue;
    const Options m_options;
    std::shared_ptr<QMNSURLSessionClient> m_sessionClient;

    mutable std::mutex m_mutex;
    std::weak_ptr<QMNSMediaClientDelegate> m_delegate;
};

// The media request a session client's request runs; null for any other.
QMCORESYNC_TESTING_EXPORT std::shared_ptr<QMNSMediaClientRequest> QMNSMediaRequestOf(
    const std::shared_ptr<QMNSURLSessionClientRequest>& request);
