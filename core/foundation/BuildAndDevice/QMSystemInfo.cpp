// Operating system and machine facts: version, device type by chassis, model and disk space, each
// read once per process.
#include "core/foundation/BuildAndDevice/QMSystemInfo.h"

#include "core/foundation/Logging/QMLog.h"
#include "core/foundation/BuildAndDevice/QMDeviceIdentifier.h"
#include "core/foundation/Text/QMNumericStringCompare.h"

#include "platform/foundation/Process/ProcessInfo.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <cerrno>
#include <sys/statvfs.h>

namespace {

// A file that cannot be opened reads as a null string, which callers handle like a file without
// usable content. Trimming drops the newline that ends such one-line system files.
QString readTrimmed(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).trimmed();
}

// The empty optional keeps "unknown" apart from 0, which means equal. With an unknown system
// version the five predicates below are all false, so a false "less than" does not imply "greater
// than or equal".
std::optional<int> compareWithSystemVersion(const QString& version)
{
    const QString system = QMOpSystemVersion();
    if (system.isNull())
        return std::nullopt;
    // The system version goes first, so a positive result means the system is newer than
    // `version`.
    return QMCompareNumericStrings(system, version);
}

// Both block counts are in units of f_frsize, so 1,000 blocks of 4,096 bytes give 4,096,000. The
// operands are widened to 64 bits before multiplying, because the product could overflow a
// narrower block count type.
std::optional<qint64> diskSpace(const QString& path, bool freeSpace)
{
    struct statvfs info { };
    if (::statvfs(QFile::encodeName(path).constData(), &info) != 0) {
        QMLogError("Error calculating disk space - %@", QMError::fromErrno(errno, path));
        return std::nullopt;
    }
    // f_bavail leaves out the blocks reserved for the superuser, so the free figure is what an
    // ordinary process can still write.
    const auto blocks = freeSpace ? info.f_bavail : info.f_blocks;
    return static_cast<qint64>(blocks) * static_cast<qint64>(info.f_frsize);
}

} // namespace

QString QMOpSystemName()
{
    static const QString name = platform::ProcessInfo::processInfo().operatingSystemName();
    return name;
}

// The first source must be a dotted number from end to end, while the second needs only to begin
// with one. "12.8" from the first is returned as it is; "trixie/sid" fails there, and a second
// source of "13 (trixie)" then gives "13".
QString QMOpSystemVersionFromSources(const QString& debianVersion, const QString& versionID)
{
    static const QRegularExpression wholeNumber(QStringLiteral("^\\d+(\\.\\d+)*$"));
    static const QRegularExpression leadingNumber(QStringLiteral("^\\d+(\\.\\d+)*"));
    const QString debian = debianVersion.trimmed();
    if (wholeNumber.match(debian).hasMatch())
        return debian;
    const QRegularExpressionMatch match = leadingNumber.match(versionID.trimmed());
    if (match.hasMatch())
        return match.captured(0);
    // The result has to be null and not merely empty, since compareWithSystemVersion() recognises
    // an unknown version by isNull().
    return QString();
}

QString QMOpSystemVersion()
{
    // The static is initialised on the first call, safely even when threads race for it. A system
    // upgrade while the process runs does not show until the next start.
    static const QString version = QMOpSystemVersionFromSources(readTrimmed(QStringLiteral("/etc/debian_version")),
        platform::ProcessInfo::processInfo().operatingSystemVersionString());
    return version;
}

bool QMOpSystemVersionEqualTo(const QString& version)
{
    const auto order = compareWithSystemVersion(version);
    return order && *order == 0;
}

bool QMOpSystemVersionGreaterThan(const QString& version)
{
    const auto order = compareWithSystemVersion(version);
    return order && *order > 0;
}

bool QMOpSystemVersionGreaterThanOrEqualTo(const QString& version)
{
    const auto order = compareWithSystemVersion(version);
    return order && *order >= 0;
}

bool QMOpSystemVersionLessThan(const QString& version)
{
    const auto order = compareWithSystemVersion(version);
    return order && *order < 0;
}

bool QMOpSystemVersionLessThanOrEqualTo(const QString& version)
{
    const auto order = compareWithSystemVersion(version);
    return order && *order <= 0;
}

QString QMDeviceModel()
{
    static const QString model = [] {
        const QString value = platform::ProcessInfo::processInfo().machineModel().trimmed();
        // Trimming can leave an empty string that is not null; replacing it with a null one lets
        // callers test for absence with isNull().
        return value.isEmpty() ? QString() : value;
    }();
    return model;
}

// An unreadable chassis file arrives here as a null string, fails toInt() and ends in the same
// generic answer as an unlisted number. "10" with a trailing newline is trimmed, parsed as 10 and
// gives "Laptop".
QString QMDeviceTypeForChassisType(const QString& chassisType)
{
    bool ok = false;
    const int type = chassisType.trimmed().toInt(&ok);
    if (!ok)
        return QStringLiteral("Linux Computer");
    switch (type) {
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 15:
    case 16:
    case 24:
    case 35:
    case 36:
        return QStringLiteral("Desktop");
    case 8:
    case 9:
    case 10:
    case 14:
        return QStringLiteral("Laptop");
    case 13:
        return QStringLiteral("All-in-One");
    case 30:
    case 31:
    case 32:
        return QStringLiteral("Tablet");
    case 17:
    case 23:
    case 25:
    case 28:
    case 29:
        return QStringLiteral("Server");
    default:
        return QStringLiteral("Linux Computer");
    }
}

QString QMDeviceType()
{
    static const QString type
        = QMDeviceTypeForChassisType(readTrimmed(QStringLiteral("/sys/class/dmi/id/chassis_type")));
    return type;
}

QString QMHostName()
{
    static const QString name = [] {
        const QString value = platform::ProcessInfo::processInfo().localizedHostName();
        return value.isEmpty() ? QString() : value;
    }();
    return name;
}

QString QMDeviceIdentifier()
{
    return QMCurrentDeviceIdentifier();
}

qint64 QMDiskSpaceTotalAtPath(const QString& path)
{
    // Zero stands for a failed query here, and in the free-space variant it can also mean a full
    // disk; just the failure leaves an error in the log.
    return diskSpace(path, false).value_or(0);
}

qint64 QMDiskSpaceFreeAtPath(const QString& path)
{
    return diskSpace(path, true).value_or(0);
}

qint64 QMDiskSpaceTotal()
{
    return QMDiskSpaceTotalAtPath(QDir::homePath());
}

qint64 QMDiskSpaceFree()
{
    return QMDiskSpaceFreeAtPath(QDir::homePath());
}
