#pragma once
// Sends a diagnostics report's archive to the encrypted-log service and,
// once it is uploaded, tells the sync server the log's identifier as the
// signed-in user. One process-wide instance; its uploading flag keeps a
// second attempt from starting while one is under way.
//
// Caller pattern: unless shared().uploading(), set it, build a report with a
// new QMDiagnosticReportGenerator and pass the report to
// queueReportForUpload from the report's callback. The flag is cleared when
// the attempt ends: at a refusal (also when the log service is not
// configured), when the upload finished, failed or was cancelled (the archive
// and the envelope are then deleted), or when the archive could not be
// encrypted (the queued copy is retried in the background, the archive
// stays). Callbacks about logs of earlier attempts, which the service keeps
// retrying, are only logged.

#include "qmcoreservices_export.h"
#include "core/model/HTTP/QMHTTPClient.h"
#include "core/services/Diagnostics/QMDiagnosticReport.h"
#include "core/sync/EncryptedLogs/EventLogging.h"
#include "core/foundation/Scheduling/QMClock.h"

#include <QString>
#include <QUrl>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

// Where and as whom the server is told of an uploaded log.
struct QMDiagnosticsServerSession {
    QUrl serverURL;
    QString authToken;
};

class QMCORESERVICES_EXPORT QMDiagnosticsUploader : public EventLoggingDataSource, public EventLoggingDelegate {
public:
    // Archives of this size or more are refused (10 MiB).
    static constexpr double maximumFileSize = 10485760.0;

    static QMDiagnosticsUploader& shared();
    QMDiagnosticsUploader() = default;

    bool uploading() const { return m_uploading.load(); }
    void setUploading(bool uploading) { m_uploading.store(uploading); }

    // Validates the report's archive and hands it to the encrypted-log
    // service; on every refusal logs the reason and clears the flag (the
    // archive stays).
    void queueReportForUpload(const std::shared_ptr<QMDiagnosticReport>& report);

    // ---- Data source ----
    // The service key and upload token are settings of the installation
    // (Secrets); they are never logged.
    QString loggingEncryptionKey() const override;
    QString loggingAuthenticationToken() const override;
    // A fresh temporary directory.
    QUrl logUploadQueueStorageURL() const override;

    // ---- Delegate ----
    bool shouldUploadLogFiles() const override { return true; }
    void didQueueLogForUpload(const LogFile& log) override;
    void didStartUploadingLog(const LogFile& log) override;
    void uploadCancelledByDelegate(const LogFile& log) override;
    void uploadFailed(const QMError& error, const LogFile& log) override;
    void didFinishUploadingLog(const LogFile& log) override;
    void logError(const QMError& error, const QVariantMap& userInfo) override;

    // True when the key is Base64 of 32 bytes and the upload token and
    // endpoint are set.
    bool isLogServiceConfigured() const;

    // ---- Collaborators (process-wide; set at start-up or in tests) ----
    // The session the server notification goes to. Without one installed,
    // the server and token of the process's net services; none when there
    // are no net services, and the server is then not told (logged).
    using SessionProvider = std::function<std::optional<QMDiagnosticsServerSession>()>;
    static void setSessionProvider(SessionProvider provider);
    // The HTTP client of the server notification and of the service
    // (default: QtNetwork).
    static void setHTTPClient(std::shared_ptr<QMHTTPClient> http);
    // The clock of the service's back-off (default: the system clock).
    static void setEventLoggingClock(std::shared_ptr<QMClock> clock);

    // The web client's uploadDiagnosticsLogUUID to the session's server,
    // authenticated with its token, sent through `http`. Blocking (call it
    // off the main thread in the application); the web client's error on
    // failure.
    static QMStatus reportUploadedLog(
        const QMDiagnosticsServerSession& session, const QString& uuid, QMHTTPClient& http);

private:
    void endAttempt(const std::optional<LogFile>& log);
    // Ends the attempt when `uuid` is the current attempt's log; true then.
    bool endAttemptFor(const QString& uuid, const std::optional<LogFile>& log);
    void notifyServer(const QString& uuid);

    std::atomic<bool> m_uploading { false };
    // The log and archive of the attempt under way.
    std::mutex m_attemptMutex;
    QString m_attemptUUID;
    QUrl m_attemptArchive;
};
