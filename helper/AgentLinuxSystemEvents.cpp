// Watching the clock being set, the zone changing and the machine waking, each part left out when
// it cannot be watched.
#include "AgentLinuxSystemEvents.h"

#include "QMXKit/Logging/QMXLog.h"

#include <QDBusConnection>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QSocketNotifier>
#include <QTimeZone>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <sys/timerfd.h>
#include <unistd.h>

namespace {

const QString kZoneFile = QStringLiteral("/etc/localtime");
const QString kZoneNameFile = QStringLiteral("/etc/timezone");

} // namespace

AgentLinuxSystemEvents::AgentLinuxSystemEvents()
    : m_zone(QTimeZone::systemTimeZoneId())
{
    m_clockDescriptor = timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (m_clockDescriptor >= 0) {
        m_clockNotifier = new QSocketNotifier(m_clockDescriptor, QSocketNotifier::Read, this);
        connect(m_clockNotifier, &QSocketNotifier::activated, this, [this] { clockDescriptorReady(); });
        armClockWatch();
    } else {
        QMXLogError("Cannot watch for clock changes: %@", QString::fromLocal8Bit(strerror(errno)));
    }

    // The file is often replaced rather than written: watch the folder too.
    m_zoneWatcher = new QFileSystemWatcher(this);
    for (const QString& path : { kZoneFile, kZoneNameFile, QStringLiteral("/etc") })
        if (QFileInfo::exists(path))
            m_zoneWatcher->addPath(path);
    connect(m_zoneWatcher, &QFileSystemWatcher::fileChanged, this, [this] { zoneFilesChanged(); });
    connect(m_zoneWatcher, &QFileSystemWatcher::directoryChanged, this, [this] { zoneFilesChanged(); });

    QDBusConnection system = QDBusConnection::systemBus();
    if (system.isConnected()) {
        system.connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
            QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), this,
            SLOT(prepareForSleep(bool)));
        system.connect(QStringLiteral("org.freedesktop.timedate1"), QStringLiteral("/org/freedesktop/timedate1"),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"), this,
            SLOT(timeDatePropertiesChanged(QString, QVariantMap, QStringList)));
    } else {
        QMXLogInfo("No system bus: waking from sleep is noticed by the clock watch only.");
    }
}

AgentLinuxSystemEvents::~AgentLinuxSystemEvents()
{
    if (m_clockDescriptor >= 0)
        ::close(m_clockDescriptor);
}

void AgentLinuxSystemEvents::armClockWatch()
{
    // Far in the future: it never expires, it is only cancelled by a change
    // of the clock.
    itimerspec spec {};
    spec.it_value.tv_sec = std::time(nullptr) + 10LL * 365 * 24 * 3600;
    if (timerfd_settime(m_clockDescriptor, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &spec, nullptr) != 0)
        QMXLogError("Cannot arm the clock watch: %@", QString::fromLocal8Bit(strerror(errno)));
}

void AgentLinuxSystemEvents::clockDescriptorReady()
{
    uint64_t expirations = 0;
    const ssize_t got = ::read(m_clockDescriptor, &expirations, sizeof expirations);
    const bool cancelled = got < 0 && errno == ECANCELED;
    armClockWatch();
    if (cancelled)
        raise(AgentClockDidChangeEvent);
}

void AgentLinuxSystemEvents::zoneFilesChanged()
{
    // A watched file that was replaced is no longer watched.
    for (const QString& path : { kZoneFile, kZoneNameFile })
        if (QFileInfo::exists(path) && !m_zoneWatcher->files().contains(path))
            m_zoneWatcher->addPath(path);
    const QByteArray zone = QTimeZone::systemTimeZoneId();
    if (zone == m_zone)
        return;
    m_zone = zone;
    raise(AgentTimeZoneDidChangeEvent);
}

void AgentLinuxSystemEvents::timeDatePropertiesChanged(
    const QString& interfaceName, const QVariantMap& changed, const QStringList& invalidated)
{
    if (interfaceName != QLatin1String("org.freedesktop.timedate1"))
        return;
    if (changed.contains(QStringLiteral("Timezone")) || invalidated.contains(QStringLiteral("Timezone"))) {
        m_zone = QTimeZone::systemTimeZoneId();
        raise(AgentTimeZoneDidChangeEvent);
    }
}

void AgentLinuxSystemEvents::prepareForSleep(bool sleeping)
{
    if (!sleeping)
        raise(AgentDidWakeEvent);
}
