// A stand-in notification service on the test's private bus, recording shows and closes and telling
// of clicks.
#include "QMXKit/Foundation/tests/FakeNotificationServer.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QMutexLocker>

namespace agenttest {

namespace {
// Serves the notification interface over a named private connection. D-Bus calls reach the service
// object on m_thread, while a test reads the records and sends clicks from its own thread, so the
// service's mutex guards both lists. The server sets up thread, service, connection, object and
// name in that order, and teardown gives up the name and the connection before the thread stops.
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
}

uint FakeNotificationService::Notify(const QString& appName, uint, const QString&, const QString& summary,
    const QString& body, const QStringList& actions, const QVariantMap&, int)
{
    QMutexLocker locker(&mutex);
    // Numbers start at 1 and rise by one per call. The replaced identifier is ignored, so a
    // replacement is recorded as a further notification.
    const uint identifier = m_next++;
    shown.append({ identifier, appName, summary, body, actions });
    return identifier;
}

void FakeNotificationService::CloseNotification(uint identifier)
{
    QMutexLocker locker(&mutex);
    closed.append(identifier);
}

QStringList FakeNotificationService::GetCapabilities()
{
    return { QStringLiteral("actions"), QStringLiteral("body") };
}

FakeNotificationServer::FakeNotificationServer()
    : m_connectionName(QStringLiteral("fake-notifications"))
{
    m_thread.start();
    m_service = new FakeNotificationService;
    m_service->moveToThread(&m_thread);
    QDBusConnection connection = QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_connectionName);
    // The service already exists here, so shown(), closed() and the destructor still work without
    // a bus.
    if (!connection.isConnected())
        return;
    // Registered before the name is claimed, so a client that sees the name also finds the object.
    connection.registerObject(kPath, m_service, QDBusConnection::ExportScriptableSlots);
    m_running = connection.registerService(kInterface);
}

FakeNotificationServer::~FakeNotificationServer()
{
    {
        // The inner scope drops this handle before the connection is disconnected by name.
        QDBusConnection connection(m_connectionName);
        connection.unregisterService(kInterface);
        connection.unregisterObject(kPath);
    }
    QDBusConnection::disconnectFromBus(m_connectionName);
    // Deleted once its thread has stopped: a deleteLater posted there can
    // lose the race with quit() and leave the service behind.
    m_thread.quit();
    m_thread.wait();
    delete m_service;
}

QList<ShownNotification> FakeNotificationServer::shown()
{
    QMutexLocker locker(&m_service->mutex);
    // Copied while the lock is held, so the caller's list doesn't change under later calls.
    return m_service->shown;
}

QList<uint> FakeNotificationServer::closed()
{
    QMutexLocker locker(&m_service->mutex);
    return m_service->closed;
}

void FakeNotificationServer::click(uint identifier)
{
    QDBusMessage invoked = QDBusMessage::createSignal(kPath, kInterface, QStringLiteral("ActionInvoked"));
    invoked << identifier << QStringLiteral("default");
    QDBusConnection(m_connectionName).send(invoked);
    QDBusMessage closedSignal = QDBusMessage::createSignal(kPath, kInterface, QStringLiteral("NotificationClosed"));
    // The uint cast makes the argument an unsigned D-Bus integer; a plain int would give the
    // signal another signature. The click is not added to closed(), which holds CloseNotification
    // calls only.
    closedSignal << identifier << uint(2);
    QDBusConnection(m_connectionName).send(closedSignal);
}

} // namespace agenttest
