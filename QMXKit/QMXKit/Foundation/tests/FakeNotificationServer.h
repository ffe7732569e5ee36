#pragma once
// The desktop's notification service on the test's private session bus:
// it records what it is asked to show and close, and can tell of a click.
// It answers on a thread of its own, so a blocking call from the test's
// main thread gets its reply.

#include <QDBusConnection>
#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QThread>
#include <QVariantMap>

#include <memory>

namespace agenttest {

struct ShownNotification {
    uint identifier = 0;
    QString appName;
    QString summary;
    QString body;
    QStringList actions;
};

class FakeNotificationService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    QMutex mutex;
    QList<ShownNotification> shown;
    QList<uint> closed;

public slots:
    Q_SCRIPTABLE uint Notify(const QString& appName, uint replacesId, const QString& appIcon, const QString& summary,
        const QString& body, const QStringList& actions, const QVariantMap& hints, int timeout);
    Q_SCRIPTABLE void CloseNotification(uint identifier);
    Q_SCRIPTABLE QStringList GetCapabilities();

private:
    uint m_next = 1;
};

class FakeNotificationServer {
public:
    // False from isRunning() when the bus refused the name.
    FakeNotificationServer();
    ~FakeNotificationServer();
    bool isRunning() const { return m_running; }

    QList<ShownNotification> shown();
    QList<uint> closed();
    // The user clicks notification `identifier`.
    void click(uint identifier);

private:
    QThread m_thread;
    FakeNotificationService* m_service = nullptr;
    QString m_connectionName;
    bool m_running = false;
};

} // namespace agenttest
