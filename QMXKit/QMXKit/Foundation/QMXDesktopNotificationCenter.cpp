// User notifications through the desktop's notification service: delivering, removing, and clicks
// reported as activated().
#include "QMXKit/Foundation/QMXDesktopNotificationCenter.h"

#include "core/foundation/Logging/QMLog.h"

#include <QDBusMessage>
#include <QVariantMap>

// Shows notifications by calling the desktop service over D-Bus and turns the service's signals
// back into activated(). The constructor subscribes to both signals; deliver() records each
// identifier in two collections with different lifetimes. m_delivered holds what can still be
// taken back and shrinks on removal or close, while m_ours only grows, so a click reported after
// the close is still recognised.
QMXDesktopNotificationCenter::QMXDesktopNotificationCenter(
    QString desktopEntry, QDBusConnection connection, QObject* parent)
    : QObject(parent)
    , m_desktopEntry(std::move(desktopEntry))
    , m_connection(std::move(connection))
{
    if (!m_connection.isConnected())
        return;
    m_connection.connect(serviceName, objectPath, interfaceName, QStringLiteral("ActionInvoked"), this,
        SLOT(actionInvoked(uint, QString)));
    m_connection.connect(serviceName, objectPath, interfaceName, QStringLiteral("NotificationClosed"), this,
        SLOT(notificationClosed(uint, uint)));
}

uint QMXDesktopNotificationCenter::deliver(
    const QString& title, const QString& informativeText, const QString& actionTitle)
{
    if (!m_connection.isConnected())
        return 0;
    QDBusMessage call
        = QDBusMessage::createMethodCall(serviceName, objectPath, interfaceName, QStringLiteral("Notify"));
    // The default action is what a click on the notification itself runs.
    const QStringList actions { QStringLiteral("default"),
        actionTitle.isEmpty() ? QStringLiteral("Open") : actionTitle };
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), m_desktopEntry);
    // The service matches arguments by type and position, hence the explicit uint and int. The 0
    // asks for a new notification instead of replacing one, and -1 leaves the expiry to the
    // service.
    call << QStringLiteral("Quillmark") << uint(0) << QStringLiteral("quillmark") << title << informativeText << actions
         << hints << int(-1);
    // Blocks the caller for up to five seconds. QDBus::Block does not run the event loop, so a
    // click or close for this notification reaches the slots only after its identifier is recorded
    // below.
    const QDBusMessage reply = m_connection.call(call, QDBus::Block, 5000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        QMLogError("Could not show the notification: %@", reply.errorMessage());
        return 0;
    }
    const uint identifier = reply.arguments().first().toUInt();
    if (identifier != 0) {
        m_delivered.append(identifier);
        m_ours.insert(identifier);
    }
    return identifier;
}

void QMXDesktopNotificationCenter::remove(uint identifier)
{
    // Forgets the identifier before calling out, so an unknown or already closed one sends nothing
    // and a second remove() does nothing.
    if (!m_delivered.removeAll(identifier) || !m_connection.isConnected())
        return;
    QDBusMessage call
        = QDBusMessage::createMethodCall(serviceName, objectPath, interfaceName, QStringLiteral("CloseNotification"));
    call << identifier;
    m_connection.call(call, QDBus::NoBlock);
}

void QMXDesktopNotificationCenter::removeAllDeliveredNotifications()
{
    // Iterates over a copy because remove() takes entries out of m_delivered.
    const QList<uint> delivered = m_delivered;
    for (const uint identifier : delivered)
        remove(identifier);
}

void QMXDesktopNotificationCenter::actionInvoked(uint identifier, const QString&)
{
    // The signal also reports clicks on other programs' notifications, so foreign identifiers are
    // dropped here.
    if (m_ours.contains(identifier))
        emit activated(identifier);
}

void QMXDesktopNotificationCenter::notificationClosed(uint identifier, uint)
{
    m_delivered.removeAll(identifier);
}
