#pragma once
// Who the running program is: product name, version and build number (set by
// the main application at start-up, else taken from the main bundle), the
// bundle identifier and the core framework's own build number.
//
// Each value is read from the main bundle on first use and kept; a setter
// replaces the kept value. All functions are thread-safe.

#include "qmcorefoundation_export.h"
#include "platform/foundation/Process/Bundle.h"

#include <QString>
#include <QVariantMap>

#include <optional>

QMCOREFOUNDATION_EXPORT void QMSetProductName(const QString& name);
QMCOREFOUNDATION_EXPORT void QMSetProductVersion(const QString& version);
QMCOREFOUNDATION_EXPORT void QMSetProductBuildNumber(const QString& buildNumber);
// Extra facts of the product; only "appsFlyerID" is read (Device-Info header).
QMCOREFOUNDATION_EXPORT void QMSetProductAdditonalInfo(const QVariantMap& info);

QMCOREFOUNDATION_EXPORT QString QMProductName();
QMCOREFOUNDATION_EXPORT QString QMProductVersion();
QMCOREFOUNDATION_EXPORT QString QMProductBuildNumber();
// The build number's leading decimal integer; 0 when it does not start with one.
QMCOREFOUNDATION_EXPORT qint64 QMProductBuildNumberAsInteger();
QMCOREFOUNDATION_EXPORT std::optional<QVariantMap> QMProductAdditionalInfo();
QMCOREFOUNDATION_EXPORT QString QMProductBundleIdentifier();

// "CFBundleVersion" of the core framework's bundle, "0" when empty or absent.
QMCOREFOUNDATION_EXPORT QString QMCoreBuildNumber();

// The first-use values of a bundle:
//   name: "CFBundleName", else the process name;
//   version: "CFBundleShortVersionString", else "0";
//   buildNumber: "CFBundleVersion", else "0";
//   bundleIdentifier: "CFBundleIdentifier", else "?".
struct QMProductFacts {
    QString name;
    QString version;
    QString buildNumber;
    QString bundleIdentifier;
};
QMCOREFOUNDATION_EXPORT QMProductFacts QMProductFactsOfBundle(const platform::Bundle& bundle);
