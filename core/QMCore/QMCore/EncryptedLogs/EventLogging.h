#pragma once
// The encrypted-log upload service: a log file is sealed with the service's
// public key into the data source's queue folder, then uploaded in the
// background, one log at a time, and each stage is reported to the
// delegate. This is the least working form of the service: one POST of the
// sealed bytes per log, no retries, no persistence across launches.

#include "QMCore/Configuration/QMHTTPClient.h"

#include "platform/foundation/QMError.h"

#include <QDateTime>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <memory>
#include <optional>

inline const QString EventLoggingErrorDomain = QStringLiteral("EventLoggingErrorDomain");

enum EventLoggingErrorCode : int {
    EventLoggingUnreadableLogFile = 1,
    EventLoggingInvalidEncryptionKey = 2,
    EventLoggingQueueUnavailable = 3,
    EventLoggingNoUploadEndpoint = 4,
    // An HTTP status outside 2xx; the status is under "statusCode".
    EventLoggingUploadRejected = 5,
};

struct LogFile {
    LogFile(QUrl url, QString uuid) : uuid(std::move(uuid)), url(std::move(url)) {}
    QString uuid;
    QUrl url;
};

class EventLoggingDataSource {
public:
    virtual ~EventLoggingDataSource() = default;
    // Base64 text of the service's 32-byte public key.
    virtual QString loggingEncryptionKey() const = 0;
    // Sent as "Authorization: Bearer <token>" with every upload.
    virtual QString loggingAuthenticationToken() const = 0;
    // Default: EventLogging::defaultLogUploadURL().
    virtual QUrl logUploadURL() const;
    // Folder of the upload queue. Default: "EncryptedLogQueue" in the
    // container root.
    virtual QUrl logUploadQueueStorageURL() const;
    // An extra log file for an error level and date; none by default.
    virtual std::optional<QUrl> logFilePath(int errorLevel, const QDateTime& date) const;
};

class EventLoggingDelegate {
public:
    virtual ~EventLoggingDelegate() = default;
    virtual bool shouldUploadLogFiles() const = 0;
    virtual bool shouldUploadLogFilesForNonFatalEvents() const { return false; }
    virtual void didQueueLogForUpload(const LogFile& log) = 0;
    virtual void didStartUploadingLog(const LogFile& log) = 0;
    virtual void uploadCancelledByDelegate(const LogFile& log) = 0;
    virtual void uploadFailed(const QMError& error, const LogFile& log) = 0;
    virtual void didFinishUploadingLog(const LogFile& log) = 0;
    // Default: an error log line with the error's description.
    virtual void logError(const QMError& error, const QVariantMap& userInfo);
};

class EventLogging : public std::enable_shared_from_this<EventLogging> {
    struct Passkey { };

public:
    // The data source and delegate must outlive every upload the service
    // starts. `http` defaults to a QtNetwork client.
    static std::shared_ptr<EventLogging> create(EventLoggingDataSource& dataSource, EventLoggingDelegate& delegate,
                                                std::shared_ptr<QMHTTPClient> http = {});
    EventLogging(Passkey, EventLoggingDataSource& dataSource, EventLoggingDelegate& delegate,
                 std::shared_ptr<QMHTTPClient> http);

    // Seals the log into the queue folder, tells the delegate it is queued
    // and starts its upload after any earlier one; the service keeps itself
    // alive until then. The delegate later gets didStartUploadingLog and
    // exactly one of finished, failed or cancelled (when it does not want
    // uploads). Fails, telling the delegate nothing, when the file cannot be
    // read, the key is not Base64 of 32 bytes or the queue folder cannot be
    // written.
    QMStatus enqueueLogForUpload(const LogFile& log);

    // The endpoint used when the data source names none; empty (uploads then
    // fail with EventLoggingNoUploadEndpoint) until the installation sets
    // one. Thread-safe.
    static QUrl defaultLogUploadURL();
    static void setDefaultLogUploadURL(const QUrl& url);

private:
    void upload(const LogFile& log, const QString& sealedPath);

    EventLoggingDataSource& m_dataSource;
    EventLoggingDelegate& m_delegate;
    std::shared_ptr<QMHTTPClient> m_http;
    struct Queue;
    std::shared_ptr<Queue> m_queue;
};
