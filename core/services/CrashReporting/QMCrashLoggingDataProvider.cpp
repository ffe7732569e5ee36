// The application's crash-reporting answers: the address, the cached user and opt-out, and tracing
// by "faultline_profiling".
#include "core/services/CrashReporting/QMCrashLoggingDataProvider.h"

#include "core/model/ClientConfiguration/Secrets.h"
#include "core/foundation/BuildAndDevice/QMProductInfo.h"
#include "core/foundation/Scheduling/QMClock.h"

namespace {

// Answers the crash-reporting front end from the cached user record. The user, the opt-out and
// session tracking load the record again on each call, so a changed choice shows at the next
// question, while performance tracking is worked out in the constructor and stays as it was for
// the object's life.
bool optedOut(const std::optional<QMCrashLoggingCache::User>& user)
{
    return !user || !user->didOptOut || *user->didOptOut;
}

} // namespace

QMCrashLoggingDataProvider::QMCrashLoggingDataProvider()
    : m_performanceTracking(performanceTrackingFor(
        QMCrashLoggingCache::loadUser(), QMClientConfiguration::current(), QMClock::currentDateUtc()))
{
}

PerformanceTracking QMCrashLoggingDataProvider::performanceTrackingFor(
    const std::optional<QMCrashLoggingCache::User>& user, const std::optional<QMClientConfiguration>& configuration,
    const QDateTime& now)
{
    if (optedOut(user))
        return PerformanceTracking::disabled();
    if (!configuration
        || !configuration->isFeatureEnabled(
            QMClientConfigurationFeatureIdentifier(QMClientConfigurationFeature::faultlineProfiling), now))
        return PerformanceTracking::disabled();
    // The sampler gives a constant 0.005, one trace in 200. The 0.5 is the profiling rate.
    PerformanceTracking::Configuration tracing([] { return 0.005; }, 0.5, /*trackCoreData*/ false,
        /*trackFileIO*/ true, /*trackNetwork*/ false, /*trackUserInteraction*/ true, /*trackViewControllers*/ true);
    return PerformanceTracking::enabled(std::move(tracing));
}

QString QMCrashLoggingDataProvider::reportingDSN() const
{
    return Secrets::crashReportingDSN();
}

bool QMCrashLoggingDataProvider::userDidOptOut() const
{
    return optedOut(QMCrashLoggingCache::loadUser());
}

QString QMCrashLoggingDataProvider::environmentName() const
{
    return QStringLiteral("release");
}

QString QMCrashLoggingDataProvider::releaseName() const
{
    return QMProductBundleIdentifier() + QLatin1Char('@') + QMProductVersion() + QLatin1Char('+')
        + QMProductBuildNumber();
}

std::optional<PathlogUser> QMCrashLoggingDataProvider::crashReportUser() const
{
    const std::optional<QMCrashLoggingCache::User> user = QMCrashLoggingCache::loadUser();
    if (!user)
        return std::nullopt;
    // The cached email fills both the second and the third field, because the record holds no
    // separate user name.
    return PathlogUser { user->userID, user->email, user->email };
}

bool QMCrashLoggingDataProvider::shouldEnableAutomaticSessionTracking() const
{
    const std::optional<QMCrashLoggingCache::User> user = QMCrashLoggingCache::loadUser();
    // The exact opposite of optedOut(): a stored false gives true, while no record, no choice or a
    // stored true gives false. The tests run in this order so that neither optional is read while
    // empty.
    return user && user->didOptOut && !*user->didOptOut;
}
