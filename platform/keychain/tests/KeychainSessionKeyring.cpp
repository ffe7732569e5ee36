// A private gnome-keyring-daemon on the test's session bus with a scratch home: started, stopped
// and restarted.
#include "platform/keychain/tests/KeychainSessionKeyring.h"

#include "platform/testsupport/TestHome.h"
#include "platform/testsupport/WaitUntil.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace keychain_test {

// Runs gnome-keyring-daemon as a child process for the Secret Service tests and reports through
// strings: empty means the keyring answers, other text says why it cannot run. The bus name
// org.freedesktop.secrets is the signal everything turns on. start() polls for it to appear and
// stop() waits for it to vanish. The scratch home outlives a stop, so restart() finds the same
// keyring files again.
bool SessionKeyring::secretServiceRuns()
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    return bus.isConnected() && bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")).value();
}

QString SessionKeyring::start()
{
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") || !QDBusConnection::sessionBus().isConnected())
        return QStringLiteral("no session bus (run under dbus-run-session)");
    const QString program = QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon"));
    if (program.isEmpty())
        return QStringLiteral("gnome-keyring-daemon is not installed");
    // Without a daemon of our own, an owned name belongs to somebody else's keyring, which must
    // stay untouched.
    if (!m_daemon && secretServiceRuns())
        return QStringLiteral("another keyring owns this session bus");
    // Made on the first start only; a later start reuses the directory and so the stored items.
    if (m_home.isEmpty()) {
        m_home = testsupport::makeScratchDirectory(QStringLiteral("keyring-home"));
        QDir().mkpath(m_home + QStringLiteral("/run"));
        QFile::setPermissions(m_home + QStringLiteral("/run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    m_daemon = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), m_home);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), m_home + QStringLiteral("/data"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home + QStringLiteral("/run"));
    // Without a display the daemon cannot put a prompt on the user's screen.
    environment.remove(QStringLiteral("DISPLAY"));
    m_daemon->setProcessEnvironment(environment);
    m_daemon->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_daemon->start(program,
        { QStringLiteral("--foreground"), QStringLiteral("--unlock"), QStringLiteral("--components=secrets") });
    if (!m_daemon->waitForStarted())
        return QStringLiteral("gnome-keyring-daemon did not start");
    m_daemon->write("\n"); // the empty password, one line
    m_daemon->waitForBytesWritten();
    // End of input tells the daemon that the password is complete.
    m_daemon->closeWriteChannel();
    // Wait (bounded) for the daemon to take its name on the bus.
    for (int attempt = 0; attempt < 200 && !secretServiceRuns(); ++attempt) {
        if (m_daemon->state() == QProcess::NotRunning)
            return QStringLiteral("gnome-keyring-daemon ended at start");
        // Each round waits at most 50 ms, so 200 rounds bound the wait to about 10 seconds.
        m_daemon->waitForReadyRead(50); // also lets the process object do its work
    }
    return secretServiceRuns() ? QString() : QStringLiteral("gnome-keyring-daemon did not answer");
}

void SessionKeyring::stop()
{
    if (!m_daemon)
        return;
    m_daemon->terminate();
    if (!m_daemon->waitForFinished(10000))
        m_daemon->kill();
    m_daemon->waitForFinished();
    // The bus drops the name a moment after the daemon ends.
    (void)testsupport::waitUntil([] { return !secretServiceRuns(); }, std::chrono::seconds(10));
    // Reset comes after the name has gone: with m_daemon null, start() would take a lingering name
    // for a foreign keyring and refuse.
    m_daemon.reset();
}

QString SessionKeyring::restart()
{
    stop();
    return start();
}

} // namespace keychain_test
