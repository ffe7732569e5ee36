#pragma once
// The URL session of one web client: an HTTP transport on a thread of
// its own, with completions and delegate calls on one serial dispatch queue.
// TLS is always verified; tests may add a certificate authority of their own
// through the SSL configuration, nothing can switch verification off.
// A request's time-out is the deadline of the whole request, and its reply,
// read into memory, may bring no more than the in-memory cap (QMReplyGuard).

#include "qmcoresync_export.h"
#include "core/foundation/Support/QMURLError.h"
#include "core/sync/WebClient/QMURLRequest.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/QMError.h"

#include <QList>
#include <QSslCertificate>

#include <functional>
#include <memory>
#include <mutex>

struct QMRequestMetrics {
    double duration = 0; // seconds
    QString method;
    QString path;
    int statusCode = 0;
};

class QMCORESYNC_EXPORT QMNetworkDelegate {
public:
    virtual ~QMNetworkDelegate() = default;
    virtual void networkDidBecomeInvalid(const std::optional<QMError>& error) = 0;
    virtual void networkDidFinishTask(const QMRequestMetrics& metrics) = 0;
};

// The four outcomes of a transport: the request is the caller's own.
struct QMDataTaskResult {
    std::optional<QByteArray> data;
    std::optional<QMURLResponse> response;
    std::optional<QMError> error;
};

// What a web client sends its requests through.
class QMCORESYNC_EXPORT QMWebTransport {
public:
    using Completion = std::function<void(QMDataTaskResult)>;
    virtual ~QMWebTransport() = default;

    // Starts the request and returns at once; `completion` runs once, on the
    // transport's serial delegate queue.
    virtual void dataTask(const QMURLRequest& request, Completion completion) = 0;
    // Sends the request and waits for its outcome. Not to be called on the
    // delegate queue.
    virtual QMDataTaskResult data(const QMURLRequest& request) = 0;
    virtual platform::DispatchQueue delegateQueue() const = 0;
};

class QMCORESYNC_EXPORT QMNetwork : public QMWebTransport {
public:
    // The session-wide headers ("Accept", "User-Agent", "Device-Info") are
    // computed here, once for this network.
    // `additionalAuthorities` are trusted besides the system's (tests use it
    // for their own server); peers are always verified.
    explicit QMNetwork(const QList<QSslCertificate>& additionalAuthorities = {});
    // Lets running tasks finish, then the session ends.
    ~QMNetwork() override;
    QMNetwork(const QMNetwork&) = delete;
    QMNetwork& operator=(const QMNetwork&) = delete;

    // Not retained; cleared by the delegate before it goes away.
    void setDelegate(QMNetworkDelegate* delegate);

    void dataTask(const QMURLRequest& request, Completion completion) override;
    QMDataTaskResult data(const QMURLRequest& request) override;
    platform::DispatchQueue delegateQueue() const override { return m_delegateQueue; }

    // Cancels running tasks; the network becomes invalid and tells its
    // delegate (without an error). Later tasks fail as cancelled.
    void invalidateAndCancel();
    // Running tasks finish; then the network becomes invalid and tells its
    // delegate. Later tasks fail as cancelled.
    void finishTasksAndInvalidate();
    bool isValid() const;

    const QMHTTPHeaderFields& sessionHeaders() const { return m_sessionHeaders; }

private:
    class Engine;
    struct Shared;

    std::shared_ptr<Shared> m_shared;
    Engine* m_engine; // lives on its own thread; deletes itself once released and idle
    platform::DispatchQueue m_delegateQueue;
    QMHTTPHeaderFields m_sessionHeaders;
};
