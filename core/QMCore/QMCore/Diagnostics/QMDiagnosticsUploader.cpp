#include "QMCore/Diagnostics/QMDiagnosticsUploader.h"

#include "QMCore/Configuration/QMNetworkHTTPClient.h"
#include "QMCore/Configuration/Secrets.h"
#include "QMCore/Files/QMTemporaryPaths.h"
#include "QMCore/Logging/QMLog.h"

#include "platform/dispatch/DispatchQueue.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

#include <nlohmann/json.hpp>

#include <mutex>

namespace {

struct Collaborators {
    std::mutex mutex;
    QMDiagnosticsUploader::SessionProvider sessionProvider;
    std::shared_ptr<QMHTTPClient> http;
};

Collaborators& collaborators()
{
    static Collaborators values;
    return values;
}

std::shared_ptr<QMHTTPClient> httpClient()
{
    std::lock_guard lock(collaborators().mutex);
    if (!collaborators().http)
        collaborators().http = std::make_shared<QMNetworkHTTPClient>();
    return collaborators().http;
}

// Messages hold run-time text (error descriptions may contain "%"), so they
// are always passed as an argument.
void logErrorText(const QString& text)
{
    QMLogError("%@", text);
}

void logInfoText(const QString& text)
{
    QMLogInfo("%@", text);
}

} // namespace

QMDiagnosticsUploader& QMDiagnosticsUploader::shared()
{
    static QMDiagnosticsUploader instance;
    return instance;
}

void QMDiagnosticsUploader::setSessionProvider(SessionProvider provider)
{
    std::lock_guard lock(collaborators().mutex);
    collaborators().sessionProvider = std::move(provider);
}

void QMDiagnosticsUploader::setHTTPClient(std::shared_ptr<QMHTTPClient> http)
{
    std::lock_guard lock(collaborators().mutex);
    collaborators().http = std::move(http);
}

QString QMDiagnosticsUploader::loggingEncryptionKey() const
{
    return Secrets::diagnosticsLoggingEncryptionKey();
}

QString QMDiagnosticsUploader::loggingAuthenticationToken() const
{
    return Secrets::diagnosticsLoggingAuthenticationToken();
}

QUrl QMDiagnosticsUploader::logUploadQueueStorageURL() const
{
    QMResult<QUrl> folder = tempDirectoryURL();
    return folder ? *folder : QUrl();
}

void QMDiagnosticsUploader::queueReportForUpload(const std::shared_ptr<QMDiagnosticReport>& report)
{
    const QUrl archive = report ? report->diagnosticsZipURL() : QUrl();
    if (archive.isEmpty()) {
        logErrorText(QStringLiteral("QMDiagnosticsUploader: missing report or url."));
        endAttempt(std::nullopt);
        return;
    }
    const QFileInfo info(archive.toLocalFile());
    const double size = info.exists() ? double(info.size()) : 0.0;
    if (size >= maximumFileSize) {
        logErrorText(QStringLiteral("QMDiagnosticsUploader: zip file is larger than 10MB: ") +
                     QString::number(size / 1024 / 1024) + QStringLiteral(". Aborting upload."));
        endAttempt(std::nullopt);
        return;
    }
    std::shared_ptr<EventLogging> service = EventLogging::create(*this, *this, httpClient());
    const LogFile log(archive, QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    QMStatus queued = service->enqueueLogForUpload(log);
    if (!queued) {
        logErrorText(QStringLiteral("QMDiagnosticsUploader: enqueueLogForUpload error: ") +
                     queued.error().description());
        endAttempt(std::nullopt);
    }
}

void QMDiagnosticsUploader::didQueueLogForUpload(const LogFile& log)
{
    logInfoText(QStringLiteral("QMDiagnosticsUploader: didQueueLogForUpload: ") + log.uuid);
}

void QMDiagnosticsUploader::didStartUploadingLog(const LogFile& log)
{
    logInfoText(QStringLiteral("QMDiagnosticsUploader: didStartUploadingLog: ") + log.uuid);
}

void QMDiagnosticsUploader::uploadCancelledByDelegate(const LogFile& log)
{
    logInfoText(QStringLiteral("QMDiagnosticsUploader: uploadCancelledByDelegate: ") + log.uuid);
    endAttempt(log);
}

void QMDiagnosticsUploader::uploadFailed(const QMError& error, const LogFile& log)
{
    logErrorText(QStringLiteral("QMDiagnosticsUploader: uploadFailed: ") + log.uuid + QStringLiteral(". Error: ") +
                 error.description());
    endAttempt(log);
}

void QMDiagnosticsUploader::didFinishUploadingLog(const LogFile& log)
{
    logInfoText(QStringLiteral("QMDiagnosticsUploader: didFinishUploadingLog: ") + log.uuid);
    endAttempt(log);
    const QString uuid = log.uuid;
    platform::DispatchQueue::global(platform::QualityOfService::Default).async([this, uuid] { notifyServer(uuid); });
}

void QMDiagnosticsUploader::endAttempt(const std::optional<LogFile>& log)
{
    // The archive goes before the flag clears, so whoever sees the uploader
    // idle also sees the archive gone.
    if (log)
        QFile::remove(log->url.toLocalFile());
    setUploading(false);
}

QMStatus QMDiagnosticsUploader::reportUploadedLog(const QMDiagnosticsServerSession& session, const QString& uuid,
                                                  QMHTTPClient& http)
{
    QUrl url = session.serverURL;
    url.setPath(url.path().remove(QRegularExpression(QStringLiteral("/+$"))) + QStringLiteral("/api/users/device/logs"));
    const nlohmann::json body {{"uuid", nlohmann::json::array({uuid.toStdString()})}};
    const std::string text = body.dump();
    QMHTTPHeaders headers {{"Content-Type", "application/json"}, {"Accept", "application/json"}};
    if (!session.authToken.isEmpty())
        headers.append({"Authorization", "Bearer " + session.authToken.toUtf8()});
    QMResult<QMHTTPResponse> response =
        http.post(url, headers, QByteArray(text.data(), qsizetype(text.size())));
    if (!response)
        return response.error();
    if (!response->isSuccess())
        return QMError(EventLoggingErrorDomain, EventLoggingUploadRejected,
                       {{QMLocalizedDescriptionKey,
                         QStringLiteral("The server answered with status %1.").arg(response->statusCode)},
                        {QStringLiteral("statusCode"), response->statusCode}});
    return {};
}

void QMDiagnosticsUploader::notifyServer(const QString& uuid)
{
    SessionProvider provider;
    {
        std::lock_guard lock(collaborators().mutex);
        provider = collaborators().sessionProvider;
    }
    const std::optional<QMDiagnosticsServerSession> session = provider ? provider() : std::nullopt;
    if (!session) {
        logErrorText(QStringLiteral("QMDiagnosticsUploader: error uploading diagnostics log UUID: ") + uuid +
                     QStringLiteral(". Error: no network session"));
        return;
    }
    QMStatus reported = reportUploadedLog(*session, uuid, *httpClient());
    if (reported)
        logInfoText(QStringLiteral("QMDiagnosticsUploader: successfully uploaded diagnostics log UUID: ") + uuid);
    else
        logErrorText(QStringLiteral("QMDiagnosticsUploader: error uploading diagnostics log UUID: ") + uuid +
                     QStringLiteral(". Error: ") + reported.error().description());
}
