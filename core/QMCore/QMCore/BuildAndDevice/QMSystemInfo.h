#pragma once
// Facts about the operating system and the machine, as the User-Agent and
// Device-Info headers, the diagnostics report and the log header state them.
// Values read from the system are read once per process.

#include <QString>

#include <optional>

// The operating system's name from os-release (for example "Debian GNU/Linux").
QString QMOpSystemName();
// Dotted version numbers (for example "12.8"), or a null string when unknown.
QString QMOpSystemVersion();
// The version from the contents of /etc/debian_version when that is a dotted
// number, else the leading dotted number of os-release's VERSION_ID; null when
// neither has one.
QString QMOpSystemVersionFromSources(const QString& debianVersion, const QString& versionID);

// Compares the system version with `version`, digit runs as numbers (10.10 is
// greater than 10.9, 14 is less than 14.0). All are false when the system
// version is unknown.
bool QMOpSystemVersionEqualTo(const QString& version);
bool QMOpSystemVersionGreaterThan(const QString& version);
bool QMOpSystemVersionGreaterThanOrEqualTo(const QString& version);
bool QMOpSystemVersionLessThan(const QString& version);
bool QMOpSystemVersionLessThanOrEqualTo(const QString& version);

// The machine's model (DMI product name), or a null string.
QString QMDeviceModel();
// A human-readable kind of machine ("Laptop", "Desktop", …) from the DMI
// chassis type; "Linux Computer" when it cannot be told.
QString QMDeviceType();
QString QMDeviceTypeForChassisType(const QString& chassisType);
// The computer's name as the user set it (pretty host name), or a null string.
QString QMHostName();
// This installation's identifier as a device of the account.
QString QMDeviceIdentifier();

// Bytes of the file system holding the user's home directory; 0 (with an
// error logged) when it cannot be examined.
qint64 QMDiskSpaceTotal();
qint64 QMDiskSpaceFree();
// The same for the file system holding `path`.
qint64 QMDiskSpaceTotalAtPath(const QString& path);
qint64 QMDiskSpaceFreeAtPath(const QString& path);
