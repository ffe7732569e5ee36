// A login item as an XDG autostart entry, written atomically, started when enabled and stopped when
// disabled.
#include "QMXKit/LoginItem/LoginItem.h"

#include "QMXKit/LoginItem/QMXHelperApplication.h"
#include "QMXKit/Logging/QMXLog.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QThread>

namespace {

// Turns an enable or disable request into a change of the autostart entry and then a change of the
// running program, and answers with one bool. Both directions share toggleAsLoginItem, which
// touches the program only when the file step succeeded. The folder, the program path and the
// start, quit, running and wait callbacks come from m_environment, so those steps know nothing of
// D-Bus or processes. Whether the item exists is read back from disk by a small line parser on
// each query; no enabled state is kept in memory.
QString autostartFileNameFor(const QString& bundleID)
{
    return bundleID == kHelperApplicationId ? QMXHelperAutostartFileName : bundleID + QStringLiteral(".desktop");
}

// Values of the entry's main group; the desktop entry format is simple
// enough to read line by line.
QHash<QString, QString> desktopEntryValues(const QString& path)
{
    // An unreadable file gives an empty hash, which existsAsLoginItem takes as no item because
    // Exec is missing. A key that occurs twice keeps its last value, since insert replaces.
    QHash<QString, QString> values;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return values;
    bool inMainGroup = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inMainGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        // Only the first '=' splits, so "Exec=env A=1 prog" yields the key Exec and the value "env
        // A=1 prog". A line starting with '=' has no key and is dropped by equals > 0.
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (inMainGroup && equals > 0 && !line.startsWith(QLatin1Char('#')))
            values.insert(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
    }
    return values;
}

// Exec= quoting of the desktop entry format.
QString quotedExec(const QString& path)
{
    // Backslashes are doubled first; done later, this step would also double the ones the other
    // replacements put in. Percent signs are doubled because a single one starts a field code in
    // Exec.
    QString escaped = path;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('"'), QStringLiteral("\\\""))
        .replace(QLatin1Char('`'), QStringLiteral("\\`"))
        .replace(QLatin1Char('$'), QStringLiteral("\\$"));
    escaped.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return QStringLiteral("\"%1\"").arg(escaped);
}

} // namespace

// The identifier is copied, not moved, into the first argument: arguments are evaluated in no
// fixed order, and a move could leave environmentForBundleID an empty string.
LoginItem::LoginItem(QString bundleID)
    : LoginItem(bundleID, environmentForBundleID(bundleID))
{
}

LoginItem::LoginItem(QString bundleID, Environment environment)
    : m_bundleID(std::move(bundleID))
    , m_environment(std::move(environment))
{
}

QString LoginItem::defaultAutostartDirectory()
{
    // A relative XDG_CONFIG_HOME is treated as unset: "conf" gives ~/.config/autostart, while
    // "/data/conf" gives /data/conf/autostart.
    const QString configured = qEnvironmentVariable("XDG_CONFIG_HOME");
    const QString base = configured.isEmpty() || !QDir::isAbsolutePath(configured)
        ? QDir::homePath() + QStringLiteral("/.config")
        : configured;
    return base + QStringLiteral("/autostart");
}

LoginItem::Environment LoginItem::environmentForBundleID(const QString& bundleID)
{
    Environment environment;
    environment.autostartDirectory = defaultAutostartDirectory();
    // Other identifiers get only the folder. Their executablePath stays empty, so enabling fails
    // in writeEntry unless the item is built with an environment of its own.
    if (bundleID != kHelperApplicationId)
        return environment;
    // The helper is installed beside the main program.
    const QString program = QCoreApplication::applicationDirPath() + QLatin1Char('/') + QMXHelperProgramName;
    environment.executablePath = program;
    environment.isRunning = [] {
        QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
        return bus && bus->isServiceRegistered(kHelperBusName).value();
    };
    environment.start = [program] { return QProcess::startDetached(program, {}); };
    // Sending does not wait for an answer: true means the message was queued, not that the helper
    // has ended. That is why restartLoginItem waits separately.
    environment.quit = [] {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            return false;
        const QDBusMessage call
            = QDBusMessage::createMethodCall(kHelperBusName, kHelperBusPath, kHelperBusInterface, QMXHelperQuitMethod);
        return bus.send(call);
    };
    environment.waitUntilStopped = [] {
        QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
        // Polls every 50 ms for at most 3 seconds and blocks the calling thread meanwhile.
        const QDeadlineTimer deadline(3000);
        while (bus && bus->isServiceRegistered(kHelperBusName).value() && !deadline.hasExpired())
            QThread::msleep(50);
    };
    return environment;
}

QByteArray LoginItem::autostartEntry(const QString& executablePath, const QString& name, const QString& comment)
{
    QByteArray entry;
    entry += "[Desktop Entry]\n";
    entry += "Type=Application\n";
    entry += "Name=" + name.toUtf8() + "\n";
    entry += "Comment=" + comment.toUtf8() + "\n";
    entry += "Exec=" + quotedExec(executablePath).toUtf8() + "\n";
    entry += "Icon=quillmark\n";
    entry += "Terminal=false\n";
    entry += "NoDisplay=true\n";
    entry += "X-GNOME-Autostart-enabled=true\n";
    return entry;
}

QString LoginItem::autostartFilePath() const
{
    return m_environment.autostartDirectory + QLatin1Char('/') + autostartFileNameFor(m_bundleID);
}

bool LoginItem::writeEntry()
{
    if (m_environment.executablePath.isEmpty())
        return false;
    const QByteArray wanted = autostartEntry(m_environment.executablePath, m_environment.name, m_environment.comment);
    QFile existing(autostartFilePath());
    // An entry that already holds exactly these bytes is left alone, so enabling twice does not
    // rewrite the file.
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == wanted)
        return true;
    existing.close();
    if (!QDir().mkpath(m_environment.autostartDirectory))
        return false;
    // Written whole or not at all: the session never reads half an entry.
    QSaveFile file(autostartFilePath());
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The result of the write needs no check here: after a write error commit() returns false and
    // the old file stays.
    file.write(wanted);
    return file.commit();
}

bool LoginItem::removeEntry()
{
    QFile file(autostartFilePath());
    // A missing file counts as removed, so disabling twice succeeds.
    return !file.exists() || file.remove();
}

bool LoginItem::toggleAsLoginItem(bool enabled)
{
    bool done = enabled ? writeEntry() : removeEntry();
    if (done) {
        const bool running = isRunning();
        if (enabled && !running) {
            // An unset start callback counts as a failed start, so the entry written a moment ago
            // is removed again.
            done = m_environment.start && m_environment.start();
            if (!done && !removeEntry())
                QMXLogError("Could not remove the login item %@ whose program did not start", autostartFilePath());
        } else if (!enabled && running)
            done = m_environment.quit && m_environment.quit();
    }
    if (!done)
        QMXLogError("Failed to set login item state %@ for %@", QString::number(enabled ? 1 : 0), m_bundleID);
    return done;
}

bool LoginItem::restartLoginItem()
{
    if (!disableAsLoginItem())
        return false;
    // The wait must lie between the two halves: enabling starts the program only when isRunning()
    // is false, so a helper still shutting down would keep the new copy from starting.
    if (m_environment.waitUntilStopped)
        m_environment.waitUntilStopped();
    return enableAsLoginItem();
}

bool LoginItem::existsAsLoginItem() const
{
    if (!QFileInfo::exists(autostartFilePath()))
        return false;
    const QHash<QString, QString> values = desktopEntryValues(autostartFilePath());
    if (values.value(QStringLiteral("Exec")).isEmpty())
        return false;
    if (values.value(QStringLiteral("Hidden")).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return false;
    // A missing key compares as an empty string, which differs from "false", so an entry without
    // it counts as on.
    return values.value(QStringLiteral("X-GNOME-Autostart-enabled"))
               .compare(QLatin1String("false"), Qt::CaseInsensitive)
        != 0;
}

bool LoginItem::isRunning() const
{
    // An unset callback reads as not running: enabling then tries a start, and disabling does not
    // ask for a quit.
    return m_environment.isRunning && m_environment.isRunning();
}
