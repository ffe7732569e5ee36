/*
 * Answers the crash-reporting front end from the cached user, the client configuration and the
 * product information. The user is loaded from the cache again for each question about consent or
 * identity, and just an explicit "did not opt out" enables reporting and session tracking. The
 * performance settings are the exception: the constructor computes them once.
 */
#include "QMCore/CrashReporting/QMCrashLoggingDataProvider.h"

#include "QMCore/ClientConfiguration/Secrets.h"
#include "QMCore/BuildAndDevice/QMProductInfo.h"

namespace {

// No user, no recorded choice and a recorded true all mean opted out; just a recorded false means
// the user agreed.
bool optedOut(const std::optional<QMCrashLoggingCache::User>& user)
{
    return !user || !user->didOptOut || *user->didOptOut;
}

} // namespace

QMCrashLoggingDataProvider::QMCrashLoggingDataProvider()
    : m_performanceTracking(performanceTrackingFor(
        QMCrashLoggingCache::loadUser(), QMClientConfiguration::current(), QDateTime::currentDateTimeUtc()))
{
}

PerformanceTracking QMCrashLoggingDataProvider::performanceTrackingFor(
    const std::optional<QMCrashLoggingCache::User>& user, const std::optional<QMClientConfiguration>& configuration,
    const QDateTime& now)
{
    if (optedOut(user))
        return PerformanceTracking::disabled();
    // A missing configuration counts as the feature being off.
    if (!configuration
        || !configuration->isFeatureEnabled(
            QMClientConfigurationFeatureIdentifier(QMClientConfigurationFeature::faultlineProfiling), now))
        return PerformanceTracking::disabled();
    PerformanceTracking::Configuration tracing;
    // Of 10,000 transactions about 50 are traced, and with the profiling rate of 0.5 about 25 of
    // those are also profiled.
    tracing.sampler = [] { return 0.005; };
    tracing.traceCoreData = false;
    tracing.traceFileIO = true;
    tracing.traceNetwork = false;
    tracing.traceUserInteraction = true;
    tracing.traceViewControllers = true;
    tracing.profilingRate = 0.5;
    return PerformanceTracking::enabled(std::move(tracing));
}

QString QMCrashLoggingDataProvider::endpointDSN() const { return Secrets::crashReportingDSN(); }

bool QMCrashLoggingDataProvider::userOptedOut() const { return optedOut(QMCrashLoggingCache::loadUser()); }

QString QMCrashLoggingDataProvider::environmentName() const { return QStringLiteral("release"); }

QString QMCrashLoggingDataProvider::releaseName() const
{
    return QMProductBundleIdentifier() + QLatin1Char('@') + QMProductVersion() + QLatin1Char('+')
        + QMProductBuildNumber();
}

std::optional<PathlogUser> QMCrashLoggingDataProvider::reportingUser() const
{
    const std::optional<QMCrashLoggingCache::User> user = QMCrashLoggingCache::loadUser();
    if (!user)
        return std::nullopt;
    // The email doubles as the username; absent fields become empty strings, so a loaded user
    // always yields a value.
    const QString email = user->email.value_or(QString());
    return PathlogUser { user->userID.value_or(QString()), email, email };
}

bool QMCrashLoggingDataProvider::shouldEnableAutomaticSessionTracking() const
{
    const std::optional<QMCrashLoggingCache::User> user = QMCrashLoggingCache::loadUser();
    return user && user->didOptOut && !*user->didOptOut;
}
