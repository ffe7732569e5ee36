// SessionBusIdleTime() of QMXSystemIdleTimer.h: where no X server tells the
// idle time (Wayland), the desktop session does.
#include "QMXKit/Locking/QMXSystemIdleTimer.h"

#include <QDBusMessage>
#include <QDBusReply>

namespace {

// The idle timer reads this when it wakes; a session that does not answer
// must not hold up the window.
constexpr int idleCallTimeoutMilliseconds = 500;

} // namespace

int64_t SessionBusIdleTime(const QDBusConnection& bus)
{
    if (!bus.isConnected())
        return -1;
    QDBusMessage mutter = QDBusMessage::createMethodCall(QStringLiteral("org.gnome.Mutter.IdleMonitor"),
        QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core"), QStringLiteral("org.gnome.Mutter.IdleMonitor"),
        QStringLiteral("GetIdletime"));
    if (const QDBusReply<qulonglong> milliseconds = bus.call(mutter, QDBus::Block, idleCallTimeoutMilliseconds);
        milliseconds.isValid())
        return static_cast<int64_t>(milliseconds.value() / 1000);
    QDBusMessage screenSaver = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.ScreenSaver"),
        QStringLiteral("/org/freedesktop/ScreenSaver"), QStringLiteral("org.freedesktop.ScreenSaver"),
        QStringLiteral("GetSessionIdleTime"));
    if (const QDBusReply<uint> seconds = bus.call(screenSaver, QDBus::Block, idleCallTimeoutMilliseconds);
        seconds.isValid())
        return static_cast<int64_t>(seconds.value());
    return -1;
}
