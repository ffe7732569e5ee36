#pragma once
// Facts about the operating system and the machine, as the User-Agent and
// Device-Info headers, the diagnostics report and the log header state them.
// Values read from the system are read once per process.

#include "qmcorefoundation_export.h"
#include <QString>

#include <optional>

// The operating system's name from os-release (for example "Debian GNU/Linux").
QMCOREFOUNDATION_EXPORT QString QMOpSystemName();
// Dotted version numbers (for example "12.8"), or a null string when unknown.
QMCOREFOUNDATION_EXPORT QString QMOpSystemVersion();
// The version from the contents of /etc/debian_version when that is a dotted
// number, else the leading dotted number of os-release's VERSION_ID; null when
// neither has one.
QMCOREFOUNDATION_EXPORT QString QMOpSystemVersionFromSources(const QString& debianVersion, const QString& versionID);

// Compares the system version with `version`, digit runs as numbers (10.10 is
// greater than 10.9, 14 is less than 14.0). All are false when the system
// version is unknown.
QMCOREFOUNDATION_EXPORT bool QMOpSystemVersionEqualTo(const QString& version);
QMCOREFOUNDATION_EXPORT bool QMOpSystemVersionGreaterThan(const QString& version);
QMCOREFOUNDATION_EXPORT bool QMOpSystemVersionGreaterThanOrEqualTo(const QString& version);
QMCOREFOUNDATION_EXPORT bool QMOpSystemVersionLessThan(const QString& version);
QMCOREFOUNDATION_EXPORT bool QMOpSystemVersionLessThanOrEqualTo(const QString& version);

// The machine's model (DMI product name), or a null string.
QMCOREFOUNDATION_EXPORT QString QMDeviceModel();
// A human-readable kind of machine ("Laptop", "Desktop", …) from the DMI
// chassis type; "Linux Computer" when it cannot be told.
QMCOREFOUNDATION_EXPORT QString QMDeviceType();
QMCOREFOUNDATION_EXPORT QString QMDeviceTypeForChassisType(const QString& chassisType);
// The computer's name as the user set it (pretty host name), or a null string.
QMCOREFOUNDATION_EXPORT QString QMHostName();
// This installation's identifier as a device of the account.
QMCOREFOUNDATION_EXPORT QString QMDeviceIdentifier();

// Bytes of the file system holding the user's home directory; 0 (with an
// error logged) when it cannot be examined.
QMCOREFOUNDATION_EXPORT qint64 QMDiskSpaceTotal();
QMCOREFOUNDATION_EXPORT qint64 QMDiskSpaceFree();
// The same for the file system holding `path`.
QMCOREFOUNDATION_EXPORT qint64 QMDiskSpaceTotalAtPath(const QString& path);
QMCOREFOUNDATION_EXPORT qint64 QMDiskSpaceFreeAtPath(const QString& path);
