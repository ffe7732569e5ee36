#pragma once
// The application's answers to the crash-reporting front end: the service
// address from the service keys, the reporting user and opt-out choice from
// QMCrashLoggingCache, the release from the product facts, and performance
// tracing from the server's "faultline_profiling" feature.
//
// A user counts as opted out unless a cached record says otherwise, so
// nothing is reported before the user was asked.

#include "qmcoreservices_export.h"
#include "core/model/ClientConfiguration/QMClientConfiguration.h"
#include "core/services/CrashReporting/CrashLoggingDataProvider.h"
#include "core/services/CrashReporting/QMCrashLoggingCache.h"

class QMCORESERVICES_EXPORT QMCrashLoggingDataProvider : public CrashLoggingDataProvider {
public:
    // Computes performanceTracking() once, from the cache and the current
    // client configuration.
    QMCrashLoggingDataProvider();

    QString reportingDSN() const override;
    bool userDidOptOut() const override;
    QString environmentName() const override;
    QString releaseName() const override;
    std::optional<PathlogUser> crashReportUser() const override;
    bool shouldEnableAutomaticSessionTracking() const override;
    PerformanceTracking performanceTracking() const override { return m_performanceTracking; }

    // Disabled for an opted-out user (see QMCrashLoggingCache::didOptOut);
    // otherwise enabled exactly when `configuration` has "faultline_profiling"
    // switched on at `now`.
    static PerformanceTracking performanceTrackingFor(const std::optional<QMCrashLoggingCache::User>& user,
        const std::optional<QMClientConfiguration>& configuration, const QDateTime& now);

private:
    PerformanceTracking m_performanceTracking;
};
