#pragma once
// The User-Agent and Device-Info values every request to the sync service
// carries. Both are computed on every call from the current facts.

#include "qmcorefoundation_export.h"
#include <QString>
#include <QVariant>

#include <optional>

// "<product name without spaces>/<version> (<locale>; <OS name>/<OS version>;
// <device type>; <device model>; Release/<build number>; Core/<core build>)"
QMCOREFOUNDATION_EXPORT QString QMUserAgent();

// "Id=…; Model=…; Name=…; Environment=…; Language=…; Country=…; app_id=…"
// [+ "; appsflyer_id=…"] [+ "; CloudKit_ID=…"], each value written as JSON
// text in ASCII (strings quoted, non-ASCII characters as \uXXXX escapes); an
// absent value leaves nothing after "=".
QMCOREFOUNDATION_EXPORT QString QMDeviceInfoHeaderString();

struct QMUserAgentFacts {
    QString productName;
    QString productVersion;
    QString localeIdentifier;
    QString operatingSystemName;
    QString operatingSystemVersion;
    QString deviceType;
    QString deviceModel;
    QString buildNumber;
    QString coreBuildNumber;
};
QMCOREFOUNDATION_EXPORT QMUserAgentFacts QMCurrentUserAgentFacts();
QMCOREFOUNDATION_EXPORT QString QMUserAgentFromFacts(const QMUserAgentFacts& facts);

struct QMDeviceInfoFacts {
    QString deviceIdentifier;
    std::optional<QString> deviceModel;
    std::optional<QString> hostName;
    QString pushEnvironment;
    QString language;
    QString country;
    std::optional<QString> bundleIdentifier;
    QVariant appsFlyerID; // invalid: no "appsflyer_id" pair
    QString cloudKitUserID; // empty: no "CloudKit_ID" pair
};
QMCOREFOUNDATION_EXPORT QMDeviceInfoFacts QMCurrentDeviceInfoFacts();
QMCOREFOUNDATION_EXPORT QString QMDeviceInfoHeaderStringFromFacts(const QMDeviceInfoFacts& facts);
