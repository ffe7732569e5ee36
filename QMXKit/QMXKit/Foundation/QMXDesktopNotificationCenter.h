#pragma once
// User notifications of a program through the desktop's notification
// service (org.freedesktop.Notifications on the session bus): each one has a
// default action, so a click on it comes back as activated(). The centre
// keeps the ones it delivered and can take them all back. Without the
// service nothing is shown and nothing fails.
//
// Main thread only.

#include "qmxkit_export.h"
#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

class QMXKIT_EXPORT QMXDesktopNotificationCenter : public QObject {
    Q_OBJECT
public:
    inline static const QString serviceName = QStringLiteral("org.freedesktop.Notifications");
    inline static const QString objectPath = QStringLiteral("/org/freedesktop/Notifications");
    inline static const QString interfaceName = QStringLiteral("org.freedesktop.Notifications");

    // `desktopEntry`: the program's desktop file name without ".desktop",
    // by which the desktop groups and names its notifications.
    explicit QMXDesktopNotificationCenter(
        QString desktopEntry, QDBusConnection connection = QDBusConnection::sessionBus(), QObject* parent = nullptr);

    // The notification's identifier; 0 when the service did not take it.
    // `actionTitle` names its action ("Open" when empty).
    uint deliver(const QString& title, const QString& informativeText, const QString& actionTitle = {});
    void remove(uint identifier);
    void removeAllDeliveredNotifications();
    const QList<uint>& deliveredNotifications() const { return m_delivered; }

signals:
    // The user clicked a notification of ours.
    void activated(uint identifier);

private slots:
    void actionInvoked(uint identifier, const QString& actionKey);
    void notificationClosed(uint identifier, uint reason);

private:
    QString m_desktopEntry;
    QDBusConnection m_connection;
    QList<uint> m_delivered;
    // Every notification of this process: a service may tell of the close
    // before the click.
    QSet<uint> m_ours;
};
