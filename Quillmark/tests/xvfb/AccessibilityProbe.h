#pragma once
// What the screen-reader tests share: a session bus of the test's own
// (at-spi2-core starts the accessibility bus on it), the environment a
// program needs to publish its tree there, and running a python3-pyatspi
// probe against that program.

#include "platform/ui/testing/XvfbSupport.h"

#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace accessibilityprobe {

// A session bus of the test's own, stopped with it.
struct PrivateSessionBus {
    PrivateSessionBus()
    {
        daemon.start(QStringLiteral("dbus-daemon"),
            { QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1") });
        if (daemon.waitForStarted(10000) && daemon.waitForReadyRead(10000))
            address = QString::fromUtf8(daemon.readLine()).trimmed();
    }
    ~PrivateSessionBus()
    {
        daemon.terminate();
        if (!daemon.waitForFinished(10000))
            daemon.kill();
        daemon.waitForFinished();
    }
    // What a program started on this bus needs to show its tree.
    QMap<QString, QString> programEnvironment() const
    {
        return { { QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address },
            { QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1") } };
    }
    QProcess daemon;
    QString address;
};

struct ProbeRun {
    bool ended = false;
    int exitCode = -1;
    QString output;
};

// Runs a probe script to its end with `arguments`, reading the bus's tree.
inline ProbeRun runProbe(
    const PrivateSessionBus& bus, const QString& script, const QStringList& arguments, int timeoutMs = 120000)
{
    QProcess reader;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address);
    reader.setProcessEnvironment(environment);
    reader.setProcessChannelMode(QProcess::MergedChannels);
    reader.start(QStringLiteral("/usr/bin/python3"), QStringList { script } + arguments);
    ProbeRun run;
    run.ended = platform::uitest::processEnds(reader, timeoutMs);
    run.exitCode = reader.exitCode();
    run.output = QString::fromUtf8(reader.readAll());
    return run;
}

} // namespace accessibilityprobe
