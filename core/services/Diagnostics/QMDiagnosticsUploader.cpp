// Uploading a report archive to the encrypted-log service and telling the sync server its
// identifier, one upload at a time.
#include "core/services/Diagnostics/QMDiagnosticsUploader.h"

#include "core/model/HTTP/QMNetworkHTTPClient.h"
#include "core/model/ClientConfiguration/Secrets.h"
#include "core/foundation/Files/QMTemporaryPaths.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/sync/NetServices/QMBaseNetServices.h"
#include "platform/foundation/Archives/QMBase64.h"
#include "core/sync/WebClient/QMWebClient.h"

#include "platform/dispatch/DispatchQueue.h"

#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <future>
#include <mutex>

namespace {

struct Collaborators {
    std::mutex mutex;
    QMDiagnosticsUploader::SessionProvider sessionProvider;
    std::shared_ptr<QMHTTPClient> http;
    std::shared_ptr<QMClock> clock;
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

// The server and the signed-in user of the process's net services.
std::optional<QMDiagnosticsServerSession> sessionOfSharedNetServices()
{
    const std::shared_ptr<QMBaseNetServices> services = QMBaseNetServices::sharedNetServices();
    if (!services)
        return std::nullopt;
    const std::optional<QMWebAuthToken> token = services->authToken();
    return QMDiagnosticsServerSession { services->serverURL(), token ? token->token : QString() };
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

void QMDiagnosticsUploader::setEventLoggingClock(std::shared_ptr<QMClock> clock)
{
    std::lock_guard lock(collaborators().mutex);
    collaborators().clock = std::move(clock);
}

bool QMDiagnosticsUploader::isLogServiceConfigured() const
{
    const std::optional<QByteArray> key = QMBase64Decode(loggingEncryptionKey());
    return key && key->size() == 32 && Secrets::isAvailable(loggingAuthenticationToken())
        && Secrets::isAvailable(logUploadURL());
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
        logErrorText(QStringLiteral("QMDiagnosticsUploader: zip file is larger than 10MB: ")
            + QString::number(size / 1024 / 1024) + QStringLiteral(". Aborting upload."));
        endAttempt(std::nullopt);
        return;
    }
    if (!isLogServiceConfigured()) {
        logErrorText(QStringLiteral("QMDiagnosticsUploader: the log service is not configured."));
        endAttempt(std::nullopt);
        return;
    }
    // The uploader is process-wide; the service only borrows it.
    const std::shared_ptr<QMDiagnosticsUploader> self(std::shared_ptr<void>(), this);
    EventLogging::Environment environment { httpClient(), {}, {} };
    {
        std::lock_guard lock(collaborators().mutex);
        environment.clock = collaborators().clock;
    }
    std::shared_ptr<EventLogging> service = EventLogging::create(self, self, std::move(environment));
    const LogFile log(archive, QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    {
        std::lock_guard lock(m_attemptMutex);
        m_attemptUUID = log.uuid;
        m_attemptArchive = archive;
    }
    QMStatus queued = service->enqueueLogForUpload(log);
    if (!queued) {
        logErrorText(
            QStringLiteral("QMDiagnosticsUploader: enqueueLogForUpload error: ") + queued.error().description());
        endAttemptFor(log.uuid, std::nullopt);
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
    endAttemptFor(log.uuid, log);
}

void QMDiagnosticsUploader::uploadFailed(const QMError& error, const LogFile& log)
{
    logErrorText(QStringLiteral("QMDiagnosticsUploader: uploadFailed: ") + log.uuid + QStringLiteral(". Error: ")
        + error.description());
    endAttemptFor(log.uuid, log);
}

void QMDiagnosticsUploader::didFinishUploadingLog(const LogFile& log)
{
    logInfoText(QStringLiteral("QMDiagnosticsUploader: didFinishUploadingLog: ") + log.uuid);
    endAttemptFor(log.uuid, log);
    const QString uuid = log.uuid;
    platform::DispatchQueue::global(platform::QualityOfService::Default).async([this, uuid] { notifyServer(uuid); });
}

void QMDiagnosticsUploader::logError(const QMError& error, const QVariantMap& userInfo)
{
    const QString uuid = userInfo.value(QStringLiteral("logFileUUID")).toString();
    logErrorText(QStringLiteral("QMDiagnosticsUploader: unable to encrypt log ") + uuid + QStringLiteral(". Error: ")
        + error.description());
    // The service retries the queued copy; this attempt is over, so a new
    // report can be sent meanwhile. The archive stays.
    endAttemptFor(uuid, std::nullopt);
}

bool QMDiagnosticsUploader::endAttemptFor(const QString& uuid, const std::optional<LogFile>& log)
{
    QUrl archive;
    {
        std::lock_guard lock(m_attemptMutex);
        if (uuid.isEmpty() || uuid != m_attemptUUID)
            return false;
        if (log)
            archive = m_attemptArchive;
        m_attemptUUID.clear();
        m_attemptArchive.clear();
    }
    if (!archive.isEmpty())
        QFile::remove(archive.toLocalFile());
    endAttempt(log);
    return true;
}

void QMDiagnosticsUploader::endAttempt(const std::optional<LogFile>& log)
{
    // The files go before the flag clears, so whoever sees the uploader
    // idle also sees them gone.
    if (log)
        QFile::remove(log->url.toLocalFile());
    setUploading(false);
}

QMStatus QMDiagnosticsUploader::reportUploadedLog(
    const QMDiagnosticsServerSession& session, const QString& uuid, QMHTTPClient& http)
{
    // The web client's own account request, over the uploader's network.
    auto client = std::make_shared<QMWebClient>(http, session.serverURL);
    if (!session.authToken.isEmpty())
        client->setAuthToken(QMWebAuthToken { QString(), session.authToken, std::nullopt });
    auto answered = std::make_shared<std::promise<std::optional<QMError>>>();
    std::future<std::optional<QMError>> answer = answered->get_future();
    client->uploadDiagnosticsLogUUID(
        uuid, [answered](std::optional<QMError> error) { answered->set_value(std::move(error)); });
    if (std::optional<QMError> error = answer.get())
        return *error;
    return {};
}

void QMDiagnosticsUploader::notifyServer(const QString& uuid)
{
    SessionProvider provider;
    {
        std::lock_guard lock(collaborators().mutex);
        provider = collaborators().sessionProvider;
    }
    const std::optional<QMDiagnosticsServerSession> session = provider ? provider() : sessionOfSharedNetServices();
    if (!session) {
        logErrorText(QStringLiteral("QMDiagnosticsUploader: error uploading diagnostics log UUID: ") + uuid
            + QStringLiteral(". Error: no network session"));
        return;
    }
    QMStatus reported = reportUploadedLog(*session, uuid, *httpClient());
    if (reported)
        logInfoText(QStringLiteral("QMDiagnosticsUploader: successfully uploaded diagnostics log UUID: ") + uuid);
    else
        logErrorText(QStringLiteral("QMDiagnosticsUploader: error uploading diagnostics log UUID: ") + uuid
            + QStringLiteral(". Error: ") + reported.error().description());
}
