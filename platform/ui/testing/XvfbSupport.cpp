// The X server tests' helpers: whether a server is there, running xdotool and xclip, and waiting
// for the server.
#include "platform/ui/testing/XvfbSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <QWidget>

namespace platform::uitest {

QString xvfbUnavailableReason()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return QStringLiteral("the program runs on \"%1\", not on an X server").arg(QGuiApplication::platformName());
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return QStringLiteral("DISPLAY is not set");
    for (const char* tool : { "xdotool", "xclip" }) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            return QStringLiteral("%1 is not installed").arg(QString::fromLatin1(tool));
    }
    return {};
}

bool xvfbRequired()
{
    return !qEnvironmentVariableIsEmpty("QM_XVFB_TESTS_REQUIRED");
}

ToolRun runTool(const QString& program, const QStringList& arguments, const QByteArray& input, int timeoutMs)
{
    ToolRun run;
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(timeoutMs))
        return run;
    if (!input.isEmpty())
        process.write(input);
    process.closeWriteChannel();
    // The tool may wait for this program (a selection request): keep
    // answering events while it runs.
    QElapsedTimer timer;
    timer.start();
    while (process.state() != QProcess::NotRunning && timer.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        process.waitForFinished(20);
    }
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(2000);
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.output = process.readAllStandardOutput();
    run.errors = process.readAllStandardError();
    return run;
}

bool waitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    return QTest::qWaitFor(condition, timeoutMs);
}

bool processEnds(QProcess& process, int timeoutMs)
{
    if (process.state() == QProcess::NotRunning)
        return process.error() != QProcess::FailedToStart;
    return process.waitForFinished(timeoutMs);
}

QRect windowAreaOnScreen(const QString& window)
{
    // xwininfo reads the window's own origin on the root window; xdotool's
    // geometry is off by the frame's decoration under a reparenting manager.
    const ToolRun run = runTool(QStringLiteral("xwininfo"), { QStringLiteral("-id"), window });
    if (!run.ok())
        return {};
    QMap<QString, int> values;
    for (const QString& line : QString::fromUtf8(run.output).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon > 0)
            values.insert(line.left(colon).trimmed(), line.mid(colon + 1).trimmed().toInt());
    }
    return QRect(values.value(QStringLiteral("Absolute upper-left X")),
        values.value(QStringLiteral("Absolute upper-left Y")), values.value(QStringLiteral("Width")),
        values.value(QStringLiteral("Height")));
}

bool showAndActivate(QWidget* window)
{
    window->show();
    window->raise();
    window->activateWindow();
    if (!QTest::qWaitForWindowExposed(window, 10000))
        return false;
    if (QTest::qWaitForWindowActive(window, 3000))
        return true;
    // Without a window manager the server gives the focus on request.
    runTool(QStringLiteral("xdotool"), { QStringLiteral("windowfocus"), QString::number(window->winId()) });
    return QTest::qWaitForWindowActive(window, 5000);
}

} // namespace platform::uitest
