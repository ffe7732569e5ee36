// A test's own session bus with a runtime folder of its own for what runs on it.
#include "platform/testsupport/PrivateSessionBus.h"

#include "platform/testsupport/WaitUntil.h"

#include <QDir>
#include <QFile>

namespace testsupport {

PrivateSessionBus::PrivateSessionBus()
    : m_runtime(QDir(QDir::tempPath()).filePath(QStringLiteral("bus-XXXXXX")))
{
    if (!m_runtime.isValid()
        || !QFile::setPermissions(m_runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return;
    // The services the bus starts (the accessibility bus's launcher) take
    // the daemon's environment.
    m_daemon.setProcessEnvironment(environment());
    m_daemon.start(QStringLiteral("dbus-daemon"),
        { QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1") });
    if (m_daemon.waitForStarted(10000)
        && waitUntil(
            [&] { return m_daemon.canReadLine() || m_daemon.waitForReadyRead(100); }, std::chrono::seconds(10)))
        address = QString::fromUtf8(m_daemon.readLine()).trimmed();
}

PrivateSessionBus::~PrivateSessionBus()
{
    stopProcess(m_daemon);
}

QMap<QString, QString> PrivateSessionBus::variables() const
{
    QMap<QString, QString> variables { { QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path() } };
    if (!address.isEmpty())
        variables.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    return variables;
}

QProcessEnvironment PrivateSessionBus::environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QMap<QString, QString> own = variables();
    for (auto it = own.cbegin(); it != own.cend(); ++it)
        environment.insert(it.key(), it.value());
    return environment;
}

void stopProcess(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(10000))
        process.kill();
    process.waitForFinished();
}

} // namespace testsupport
