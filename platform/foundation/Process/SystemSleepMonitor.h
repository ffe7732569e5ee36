#pragma once
// The computer going to sleep and waking, as logind announces it on the
// system bus: the signal PrepareForSleep(true) of
// org.freedesktop.login1.Manager before the sleep, PrepareForSleep(false)
// after the wake. Without a system bus (containers, some test machines) the
// monitor is not connected and never reports.
//
// The bus is a parameter so tests send the signal on a private bus.
//
// Main thread (the thread of the connection's receiver).

#include "platform_foundation_export.h"
#include <QDBusConnection>
#include <QObject>

namespace platform {

inline const QString SystemSleepService = QStringLiteral("org.freedesktop.login1");
inline const QString SystemSleepPath = QStringLiteral("/org/freedesktop/login1");
inline const QString SystemSleepInterface = QStringLiteral("org.freedesktop.login1.Manager");
inline const QString SystemSleepSignal = QStringLiteral("PrepareForSleep");

class PLATFORM_FOUNDATION_EXPORT SystemSleepMonitor : public QObject {
    Q_OBJECT
public:
    explicit SystemSleepMonitor(QObject* parent = nullptr);
    explicit SystemSleepMonitor(const QDBusConnection& bus, QObject* parent = nullptr);
    ~SystemSleepMonitor() override;

    // Whether the bus answered and the signal is watched.
    bool isConnected() const { return m_connected; }

signals:
    void willSleep();
    void didWake();

public slots:
    // Also the entry point for an injected signal.
    void prepareForSleep(bool sleeping);

private:
    QDBusConnection m_bus;
    bool m_connected = false;
};

} // namespace platform
