#pragma once
// What crash reporting asks of the application: where to send, under which
// identity, and whether the user opted out. Every member is asked again at
// each use (never cached), from whatever thread the client calls on, so
// answers may change while the process runs.

#include "qmcoreservices_export.h"
#include "core/services/CrashReporting/PerformanceTracking.h"

#include <QString>
#include <QVariantMap>

#include <optional>

struct PathlogUser {
    std::optional<QString> userID;
    std::optional<QString> email;
    std::optional<QString> username;
    bool operator==(const PathlogUser&) const = default;
};

class QMCORESERVICES_EXPORT CrashLoggingDataProvider {
public:
    virtual ~CrashLoggingDataProvider() = default;

    // "https://<public key>@<host>/<project>" (CrashReportDSN).
    virtual QString reportingDSN() const = 0;
    // True drops every event before it is sent.
    virtual bool userDidOptOut() const = 0;
    virtual QString environmentName() const = 0;
    // Default: the main bundle's build number (CFBundleVersion).
    virtual QString releaseName() const;
    virtual std::optional<PathlogUser> crashReportUser() const = 0;
    // Put on the client's user record by a data refresh, never on events.
    virtual QVariantMap additionalUserData() const { return {}; }
    virtual bool shouldEnableAutomaticSessionTracking() const { return false; }
    virtual PerformanceTracking performanceTracking() const { return PerformanceTracking::disabled(); }
};

// Derived from performanceTracking(); crash logging always uses these.
QMCORESERVICES_EXPORT bool enableAutoPerformanceTracking(const CrashLoggingDataProvider& provider);
// The configuration's sampler, or one that answers 0 while disabled.
QMCORESERVICES_EXPORT std::function<double()> tracesSampler(const CrashLoggingDataProvider& provider);
QMCORESERVICES_EXPORT double profilingRate(const CrashLoggingDataProvider& provider);
QMCORESERVICES_EXPORT bool enableNetworkTracking(const CrashLoggingDataProvider& provider);
QMCORESERVICES_EXPORT bool enableFileIOTracking(const CrashLoggingDataProvider& provider);
QMCORESERVICES_EXPORT bool enableCoreDataTracking(const CrashLoggingDataProvider& provider);
// The sampler's current answer within 0...1; 0 while disabled.
QMCORESERVICES_EXPORT double tracesSampleRate(const CrashLoggingDataProvider& provider);
QMCORESERVICES_EXPORT bool enableUIViewControllerTracking(const CrashLoggingDataProvider& provider);
QMCORESERVICES_EXPORT bool enableUserInteractionTracing(const CrashLoggingDataProvider& provider);
