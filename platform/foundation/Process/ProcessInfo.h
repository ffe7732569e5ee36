#pragma once
// Facts about the running process and the machine it runs on.
//
// The operating system comes from os-release ("/etc/os-release", else
// "/usr/lib/os-release"), the pretty host name from "/etc/machine-info", the
// hardware model from the DMI tables under "/sys/class/dmi/id". The paths
// can be replaced for tests; every member reads its files on each call and
// is thread-safe.

#include "platform_foundation_export.h"
#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

namespace platform {

class PLATFORM_FOUNDATION_EXPORT ProcessInfo {
public:
    struct Paths {
        QStringList osRelease { QStringLiteral("/etc/os-release"), QStringLiteral("/usr/lib/os-release") };
        QString machineInfo = QStringLiteral("/etc/machine-info");
        QString dmiDirectory = QStringLiteral("/sys/class/dmi/id");
    };

    ProcessInfo() = default;
    explicit ProcessInfo(Paths paths)
        : m_paths(std::move(paths))
    {
    }

    // The process-wide instance with the system paths.
    static ProcessInfo& processInfo();

    // Parses the shell-style KEY=VALUE lines of os-release and machine-info:
    // '#' comments, values optionally in double quotes (with \" \\ \$ \`
    // escapes) or single quotes. Malformed lines are skipped.
    static QMap<QString, QString> parseEnvironmentFile(const QByteArray& contents);

    QString hostName() const;
    // PRETTY_HOSTNAME of machine-info when present, else hostName().
    QString localizedHostName() const;

    // The parsed os-release file (empty when none is readable).
    QMap<QString, QString> operatingSystemRelease() const;
    // NAME of os-release, "Linux" when absent.
    QString operatingSystemName() const;
    // VERSION_ID of os-release, e.g. "12"; empty when absent.
    QString operatingSystemVersionString() const;

    // DMI product name and vendor; empty when unreadable.
    QString machineModel() const;
    QString machineVendor() const;

    // The executable's file name.
    QString processName() const;
    qint64 processIdentifier() const;
    QStringList arguments() const;
    QMap<QString, QString> environment() const;

    // Bytes of RAM.
    quint64 physicalMemory() const;
    // Processors this process may run on.
    int activeProcessorCount() const;

private:
    QString dmiValue(const char* file) const;

    Paths m_paths;
};

} // namespace platform
