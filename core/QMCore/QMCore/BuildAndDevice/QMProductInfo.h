#pragma once
// Who the running program is: product name, version and build number (set by
// the main application at start-up, else taken from the main bundle), the
// bundle identifier and the core framework's own build number.
//
// Each value is read from the main bundle on first use and kept; a setter
// replaces the kept value. All functions are thread-safe.

#include "platform/foundation/Process/Bundle.h"

#include <QString>
#include <QVariantMap>

#include <optional>

void QMSetProductName(const QString& name);
void QMSetProductVersion(const QString& version);
void QMSetProductBuildNumber(const QString& buildNumber);
// Extra facts of the product; only "appsFlyerID" is read (Device-Info header).
void QMSetProductAdditonalInfo(const QVariantMap& info);

QString QMProductName();
QString QMProductVersion();
QString QMProductBuildNumber();
// The build number's leading decimal integer; 0 when it does not start with one.
qint64 QMProductBuildNumberAsInteger();
std::optional<QVariantMap> QMProductAdditionalInfo();
QString QMProductBundleIdentifier();

// "CFBundleVersion" of the core framework's bundle, "0" when empty or absent.
QString QMCoreBuildNumber();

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
QMProductFacts QMProductFactsOfBundle(const platform::Bundle& bundle);
