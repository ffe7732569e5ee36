#pragma once
// URL sessions: a set of HTTP tasks (data, upload from a file, download to
// a file) run on behalf of one delegate, whose callbacks all arrive on one
// serial operation queue. The real session runs on QtNetwork
// (QMNetworkURLSession); tests may hand a session client a session factory
// of their own.
//
// A background session (a configuration with an identifier) keeps the
// tasks it has not finished in a table in the shared container, so the
// next process that opens a session with the same identifier gets them back
// (suspended, to be resumed by their adopter) from allTasks().

#include "qmcoresync_export.h"
#include "core/model/HTTP/QMHTTPClient.h"
#include "core/sync/NetServices/Sessions/QMNSProgress.h"
#include "core/foundation/Support/QMURLError.h"
#include "core/sync/WebClient/QMHTTPErrors.h"
#include "core/sync/WebClient/QMNetwork.h"

#include "platform/dispatch/OperationQueue.h"
#include "platform/foundation/QMError.h"

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// Where an error of QMURLErrorDomain names the URL it concerned.
inline const QString& QMURLErrorFailingURLStringKey = QMURLErrorFailingURLStringErrorKey;

class QMNSURLSessionClientRequest;
class QMURLSession;

struct QMURLSessionConfiguration {
    // Empty for a session whose tasks end with the process.
    QString identifier;
    // Where a background session keeps its task table; required with an
    // identifier.
    QString sharedContainerDirectory;
    // Seconds a task may take from its start to its end, unless its request
    // gives its own time-out; for a download, the longest wait with nothing
    // moving (a download may take as long as its size needs).
    double timeoutIntervalForRequest = 60;
    // The delegate handles the bytes of data and upload tasks as they arrive
    // and keeps little of them (a parser of a stream), so their replies are
    // not capped. Otherwise a reply past the in-memory cap (QMReplyGuard)
    // fails with QMURLErrorDataLengthExceedsMaximum.
    bool delegateConsumesReplies = false;
    // Certificates trusted besides the system's (a test server's own);
    // peers are always verified.
    QList<QSslCertificate> additionalCACertificates;
    // Added to every request that does not set them, when it is sent. The
    // owner puts credentials here (they are never written with a
    // background session's tasks).
    QMHTTPHeaders additionalHeaders;

    static QMURLSessionConfiguration defaultConfiguration() { return {}; }
    static QMURLSessionConfiguration background(const QString& identifier, const QString& containerDirectory)
    {
        QMURLSessionConfiguration configuration;
        configuration.identifier = identifier;
        configuration.sharedContainerDirectory = containerDirectory;
        return configuration;
    }
    bool isBackground() const { return !identifier.isEmpty(); }
};

// The web client's request as a session request (headers, body and
// time-out kept), and back (for the route table's reply parsers).
QMCORESYNC_EXPORT QMHTTPRequest QMHTTPRequestForURLRequest(const QMURLRequest& request);
QMCORESYNC_EXPORT QMURLRequest QMURLRequestForHTTPRequest(const QMHTTPRequest& request);

class QMCORESYNC_EXPORT QMURLSessionTask : public std::enable_shared_from_this<QMURLSessionTask> {
public:
    enum class Kind { data = 0, upload = 1, download = 2 };
    enum class State { running = 0, suspended = 1, canceling = 2, completed = 3 };

    QMURLSessionTask(quint64 identifier, Kind kind, QMHTTPRequest request, QString uploadFilePath = {});
    virtual ~QMURLSessionTask() = default;

    quint64 taskIdentifier() const { return m_identifier; }
    Kind kind() const { return m_kind; }
    const QMHTTPRequest& originalRequest() const { return m_request; }
    const QString& uploadFilePath() const { return m_uploadFilePath; }

    State state() const;
    // The response's status and headers once they arrived (its body goes to
    // the delegate as data).
    std::optional<QMHTTPResponse> response() const;
    QString taskDescription() const;
    void setTaskDescription(const QString& description);

    void resume();
    void suspend();
    void cancel();

    // The bytes moved so far of those expected (sent for uploads, received
    // otherwise); the total stays unknown (0) until the transfer tells it.
    const std::shared_ptr<QMNSProgress>& progress() const { return m_progress; }

    // What a session client keeps with the task. Setting the client request
    // also writes it, archived and Base64-encoded, into the description; a
    // task handed back by a background session in a later process decodes
    // it from there (allow-listed request classes only).
    std::shared_ptr<QMNSURLSessionClientRequest> clientRequest();
    void setClientRequest(std::shared_ptr<QMNSURLSessionClientRequest> request);
    QByteArray clientResponseData() const;
    void appendClientResponseData(const QByteArray& data);
    QString clientDownloadPath() const;
    void setClientDownloadPath(const QString& path);

    // For sessions: the state and response as they change.
    void setState(State state);
    void setResponse(const QMHTTPResponse& response);
    void setSession(std::weak_ptr<QMURLSession> session);

private:
    const quint64 m_identifier;
    const Kind m_kind;
    const QMHTTPRequest m_request;
    const QString m_uploadFilePath;
    const std::shared_ptr<QMNSProgress> m_progress = std::make_shared<QMNSProgress>(0);
    mutable std::mutex m_mutex;
    State m_state = State::suspended;
    std::optional<QMHTTPResponse> m_response;
    QString m_description;
    std::weak_ptr<QMURLSession> m_session;
    std::shared_ptr<QMNSURLSessionClientRequest> m_clientRequest;
    bool m_clientRequestDecoded = false;
    QByteArray m_clientResponseData;
    QString m_clientDownloadPath;
};

using QMURLSessionTaskPtr = std::shared_ptr<QMURLSessionTask>;

class QMCORESYNC_EXPORT QMURLSessionDelegate {
public:
    virtual ~QMURLSessionDelegate() = default;
    virtual void sessionTaskDidReceiveData(QMURLSession&, const QMURLSessionTaskPtr&, const QByteArray&) { }
    // The file at `location` is removed once this returns: move it.
    virtual void sessionDownloadTaskDidFinishDownloading(QMURLSession&, const QMURLSessionTaskPtr&, const QString&) { }
    virtual void sessionTaskDidFinishCollectingMetrics(QMURLSession&, const QMURLSessionTaskPtr&, double) { }
    virtual void sessionTaskDidComplete(QMURLSession&, const QMURLSessionTaskPtr&, const std::optional<QMError>&) { }
    virtual void sessionDidFinishEventsForBackgroundSession(QMURLSession&) { }
};

class QMCORESYNC_EXPORT QMURLSession : public std::enable_shared_from_this<QMURLSession> {
public:
    using Factory = std::function<std::shared_ptr<QMURLSession>(const QMURLSessionConfiguration&,
        std::weak_ptr<QMURLSessionDelegate>, std::shared_ptr<platform::OperationQueue>)>;

    virtual ~QMURLSession() = default;

    const QMURLSessionConfiguration& configuration() const { return m_configuration; }

    // New tasks are suspended. An upload whose file does not exist fails
    // with QMCocoaErrorDomain / QMFileReadNoSuchFileError.
    virtual QMURLSessionTaskPtr dataTask(const QMHTTPRequest& request) = 0;
    virtual QMResult<QMURLSessionTaskPtr> uploadTask(const QMHTTPRequest& request, const QString& filePath) = 0;
    virtual QMURLSessionTaskPtr downloadTask(const QMHTTPRequest& request) = 0;
    // Every task not yet completed, in creation order.
    virtual std::vector<QMURLSessionTaskPtr> allTasks() = 0;
    virtual void finishTasksAndInvalidate() = 0;
    virtual void invalidateAndCancel() = 0;

    // Called by tasks.
    virtual void resumeTask(const QMURLSessionTaskPtr& task) = 0;
    virtual void suspendTask(const QMURLSessionTaskPtr& task) = 0;
    virtual void cancelTask(const QMURLSessionTaskPtr& task) = 0;
    virtual void taskDescriptionChanged(const QMURLSessionTaskPtr&) { }

    // The QtNetwork session.
    static std::shared_ptr<QMURLSession> create(const QMURLSessionConfiguration& configuration,
        std::weak_ptr<QMURLSessionDelegate> delegate, std::shared_ptr<platform::OperationQueue> delegateQueue);

protected:
    explicit QMURLSession(QMURLSessionConfiguration configuration)
        : m_configuration(std::move(configuration))
    {
    }

private:
    const QMURLSessionConfiguration m_configuration;
};
