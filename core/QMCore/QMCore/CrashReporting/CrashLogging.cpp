/*
 * Installs crash capture for this run and sends the reports left by earlier ones. start() settles
 * the tracking flags, installs the signal handlers and checks the DSN, then queues sendReports()
 * in the background. sendPendingReports() runs the same function on the calling thread and hands
 * its result back. Both ways question the data provider again for each send.
 */
#include "QMCore/CrashReporting/CrashLogging.h"

#include "QMCore/HTTP/QMNetworkHTTPClient.h"
#include "QMCore/CrashReporting/CrashReportDSN.h"
#include "QMCore/CrashReporting/CrashReportSender.h"
#include "QMCore/CrashReporting/CrashSignalHandler.h"
#include "QMCore/Logging/QMLog.h"

#include "platform/defaults/UserDefaults.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Container.h"
#include "platform/foundation/ProcessInfo.h"

#include <QDir>

#include <cstdlib>

namespace {

// The facts shared by all reports of one run. Without a reporting user or extra data the key is
// left out rather than sent empty.
QVariantMap eventFacts(const CrashLoggingDataProvider& provider)
{
    QVariantMap facts {
        { QStringLiteral("release"), provider.releaseName() },
        { QStringLiteral("environment"), provider.environmentName() },
    };
    if (const std::optional<PathlogUser> user = provider.reportingUser()) {
        facts.insert(QStringLiteral("user"),
            QVariantMap { { QStringLiteral("id"), user->userID }, { QStringLiteral("email"), user->email },
                { QStringLiteral("username"), user->username } });
    }
    const QVariantMap extra = provider.additionalUserData();
    if (!extra.isEmpty())
        facts.insert(QStringLiteral("extra"), extra);
    return facts;
}

QMResult<int> sendReports(
    const CrashLoggingDataProvider& provider, const std::shared_ptr<QMHTTPClient>& client, std::chrono::seconds timeout)
{
    // Asked again here because the user may have opted out between start() and the moment the
    // queued task runs; 0 is a success, not an error.
    if (provider.userOptedOut())
        return 0;
    const QMResult<platform::CrashReportDSN> dsn = platform::CrashReportDSN::parse(provider.endpointDSN());
    if (!dsn)
        return dsn.error();
    platform::CrashReportSender sender(client, *dsn, timeout);
    return sender.sendPendingReports(CrashLogging::reportsDirectory(), eventFacts(provider));
}

} // namespace

CrashLogging::CrashLogging(std::shared_ptr<CrashLoggingDataProvider> dataProvider,
    std::shared_ptr<CrashLoggingEventLogging> eventLogging, std::chrono::seconds flushTimeout,
    std::shared_ptr<QMHTTPClient> client)
    : m_dataProvider(std::move(dataProvider))
    , m_eventLogging(std::move(eventLogging))
    , m_flushTimeout(flushTimeout)
    , m_client(client ? std::move(client) : std::make_shared<QMNetworkHTTPClient>())
{
}

QString CrashLogging::reportsDirectory()
{
    const QMResult<QString> support = platform::Container::processDirectory(
        platform::UserDefaults::standardDomainName(), platform::ProcessDirectory::ApplicationSupport, true);
    // Falls back to the temporary directory when Application Support is unavailable, so the signal
    // handler still gets a path.
    const QString path = QDir(support ? *support : QDir::tempPath()).filePath(QStringLiteral("CrashReports"));
    QDir().mkpath(path);
    return path;
}

QMStatus CrashLogging::start()
{
    // Also covers a repeated start() after the user opted out: the handlers are removed and the
    // flags an earlier call set are reset.
    if (m_dataProvider->userOptedOut()) {
        platform::CrashSignalHandler::uninstall();
        m_capturing = false;
        m_sessionTracking = false;
        m_performanceTracking = PerformanceTracking::disabled();
        return {};
    }
    m_sessionTracking = m_dataProvider->shouldEnableAutomaticSessionTracking();
    m_performanceTracking = m_dataProvider->performanceTracking();

    // The header is composed now, so a report names the release and environment as they were at
    // start(), not at the crash.
    const QByteArray header = "Quillmark crash report\nrelease: " + m_dataProvider->releaseName().toUtf8()
        + "\nenvironment: " + m_dataProvider->environmentName().toUtf8()
        + "\nprocess: " + platform::ProcessInfo::processInfo().processName().toUtf8() + "\n";
    const QMStatus installed = platform::CrashSignalHandler::install(reportsDirectory(), header);
    // An installation failure returns before any sending, so pending reports wait too; the
    // tracking flags above keep their new values.
    m_capturing = installed.ok();
    if (!installed)
        return installed;

    // Parsed after installation so that a bad DSN costs the sending alone and capture stays on.
    // The parsed value is not kept: sendReports() parses the DSN again.
    const QMResult<platform::CrashReportDSN> dsn = platform::CrashReportDSN::parse(m_dataProvider->endpointDSN());
    if (!dsn)
        return dsn.error();

    // The task holds its own shared pointers and not `this`, so it may outlive this object.
    platform::DispatchQueue::global(platform::QualityOfService::Utility)
        .async([provider = m_dataProvider, client = m_client, timeout = m_flushTimeout] {
            const QMResult<int> sent = sendReports(*provider, client, timeout);
            if (sent && *sent > 0)
                QMLogInfo("Sent %d crash reports", *sent);
        });
    return {};
}

QMResult<int> CrashLogging::sendPendingReports() { return sendReports(*m_dataProvider, m_client, m_flushTimeout); }

void CrashLogging::crash() { std::abort(); }
