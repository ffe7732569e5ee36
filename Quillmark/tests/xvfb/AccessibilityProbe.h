#pragma once
// What the screen-reader tests share: a session bus of the test's own
// (at-spi2-core starts the accessibility bus on it), the environment a
// program needs to publish its tree there, and running a python3-pyatspi
// probe against that program.

#include "platform/testsupport/PrivateSessionBus.h"
#include "platform/ui/testing/XvfbSupport.h"

#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace accessibilityprobe {

// A session bus of the test's own (platform/testsupport/PrivateSessionBus.h),
// and what a program started there needs to show its tree.
struct PrivateSessionBus : testsupport::PrivateSessionBus {
    QMap<QString, QString> programEnvironment() const
    {
        QMap<QString, QString> environment = variables();
        environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        return environment;
    }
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
    reader.setProcessEnvironment(bus.environment());
    reader.setProcessChannelMode(QProcess::MergedChannels);
    reader.start(QStringLiteral("/usr/bin/python3"), QStringList { script } + arguments);
    ProbeRun run;
    run.ended = platform::uitest::processEnds(reader, timeoutMs);
    run.exitCode = reader.exitCode();
    run.output = QString::fromUtf8(reader.readAll());
    return run;
}

// A probe that keeps printing while the test drives the program (the focus
// events): what it has said since its "ready", read as it comes.
struct ListeningProbe {
    ListeningProbe(const PrivateSessionBus& bus, const QString& script, const QStringList& arguments)
    {
        reader.setProcessEnvironment(bus.environment());
        reader.setProcessChannelMode(QProcess::MergedChannels);
        reader.start(QStringLiteral("/usr/bin/python3"), QStringList { script } + arguments);
    }
    ~ListeningProbe()
    {
        if (reader.state() != QProcess::NotRunning) {
            reader.kill();
            reader.waitForFinished();
        }
    }
    // True once the probe said "ready"; false when it ended first or the time ran out.
    bool waitUntilReady(int timeoutMs = 90000)
    {
        return waitFor(QRegularExpression(QStringLiteral("(^|\n)ready\n")), timeoutMs, false);
    }
    // True once what was heard since "ready" matches `pattern`.
    bool waitFor(const QRegularExpression& pattern, int timeoutMs = 30000, bool afterReady = true)
    {
        return platform::uitest::waitUntil(
                   [&] {
                       reader.waitForReadyRead(100);
                       heard += reader.readAll();
                       const QString said = afterReady ? told() : QString::fromUtf8(heard);
                       return said.contains(pattern) || reader.state() == QProcess::NotRunning;
                   },
                   timeoutMs)
            && (afterReady ? told() : QString::fromUtf8(heard)).contains(pattern);
    }
    // What the probe printed after "ready".
    QString told() const
    {
        const qsizetype ready = heard.indexOf("ready\n");
        return ready < 0 ? QString() : QString::fromUtf8(heard.mid(ready + 6));
    }
    QProcess reader;
    QByteArray heard;
};

#ifdef QM_ACCESSIBLE_PLACE_PROBE
// Where the screen reader finds the showing control of process `pid` named
// `name` (a prefix when it ends with "*"), inside the object named `within`
// when given, and its whole name (tests/xvfb/accessible-place.py); an empty
// rectangle when none showed within `seconds`.
struct ControlPlace {
    QRect rect;
    QString name;
};
inline ControlPlace placeOf(
    const PrivateSessionBus& bus, qint64 pid, const QString& name, const QString& within = {}, int seconds = 20)
{
    QStringList arguments { QString::number(pid), name, QString::number(seconds) };
    if (!within.isEmpty())
        arguments.append(within);
    const ProbeRun run = runProbe(bus, QStringLiteral(QM_ACCESSIBLE_PLACE_PROBE), arguments);
    const QString printed = run.output.trimmed();
    const QStringList numbers = printed.section(QLatin1Char('\t'), 0, 0).split(QLatin1Char(' '));
    if (run.exitCode != 0 || numbers.size() != 4)
        return {};
    return { QRect(numbers[0].toInt(), numbers[1].toInt(), numbers[2].toInt(), numbers[3].toInt()),
        printed.section(QLatin1Char('\t'), 1) };
}
#endif

} // namespace accessibilityprobe
