#pragma once
// A desktop panel's tray host on a private session bus: the watcher of
// StatusNotifierItems ("org.kde.StatusNotifierWatcher"), which programs
// find there and register their tray icons with. It records the services
// that registered an item. Its host may come after it (`hostRegistered`
// false, then `registerHost`).

#include <QDBusConnection>
#include <QObject>
#include <QStringList>

namespace agenttest {

class FakeStatusNotifierWatcher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isStatusNotifierHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ registeredStatusNotifierItems)
public:
    bool isStatusNotifierHostRegistered() const { return hostRegistered; }
    int protocolVersion() const { return 0; }
    QStringList registeredStatusNotifierItems() const { return items; }

    QStringList items;
    bool hostRegistered = true;

public slots:
    void RegisterStatusNotifierItem(const QString& service) { items.append(service); }
    void RegisterStatusNotifierHost(const QString&) { }

signals:
    void StatusNotifierItemRegistered(const QString& service);
    void StatusNotifierItemUnregistered(const QString& service);
    void StatusNotifierHostRegistered();
};

// The watcher, served on the bus at `address` from this thread.
class FakeTrayHost {
public:
    explicit FakeTrayHost(const QString& address)
        : m_bus(QDBusConnection::connectToBus(address, QStringLiteral("fake-tray-host")))
    {
        m_bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), &watcher,
            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals | QDBusConnection::ExportAllProperties);
        m_running = m_bus.registerService(QStringLiteral("org.kde.StatusNotifierWatcher"));
    }
    ~FakeTrayHost()
    {
        m_bus.unregisterService(QStringLiteral("org.kde.StatusNotifierWatcher"));
        m_bus.unregisterObject(QStringLiteral("/StatusNotifierWatcher"));
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-tray-host"));
    }
    bool isRunning() const { return m_running; }
    QDBusConnection& bus() { return m_bus; }
    // The panel's host arrives after the watcher.
    void registerHost()
    {
        watcher.hostRegistered = true;
        emit watcher.StatusNotifierHostRegistered();
    }

    FakeStatusNotifierWatcher watcher;

private:
    QDBusConnection m_bus;
    bool m_running = false;
};

} // namespace agenttest
