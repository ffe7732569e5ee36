#pragma once
// What the crash-reporting front end asks of the application: where to send,
// under which identity, and whether the user opted out. Every member is asked
// again at each use, so answers may change while the process runs.

#include "QMCore/CrashReporting/PerformanceTracking.h"

#include <QString>
#include <QVariantMap>

#include <optional>

struct PathlogUser {
    QString userID;
    QString email;
    QString username;
    bool operator==(const PathlogUser&) const = default;
};

class CrashLoggingDataProvider {
public:
    virtual ~CrashLoggingDataProvider() = default;

    // "https://<public key>@<host>/<project>"; empty: sending is unavailable.
    virtual QString endpointDSN() const = 0;
    // An opted-out user's crashes are neither captured nor sent.
    virtual bool userOptedOut() const = 0;
    virtual QString environmentName() const = 0;
    virtual QString releaseName() const = 0;
    virtual std::optional<PathlogUser> reportingUser() const = 0;
    // Extra facts sent with each report.
    virtual QVariantMap additionalUserData() const { return {}; }
    virtual bool shouldEnableAutomaticSessionTracking() const = 0;
    virtual PerformanceTracking performanceTracking() const = 0;
};
