// The computer's sleep and wake, from logind's PrepareForSleep signal on the given system bus.
#include "platform/foundation/Process/SystemSleepMonitor.h"

namespace platform {

SystemSleepMonitor::SystemSleepMonitor(QObject* parent)
    : SystemSleepMonitor(QDBusConnection::systemBus(), parent)
{
}

SystemSleepMonitor::SystemSleepMonitor(const QDBusConnection& bus, QObject* parent)
    : QObject(parent)
    , m_bus(bus)
{
    // Only logind's signal counts: another program could send one too.
    m_connected = m_bus.isConnected()
        && m_bus.connect(SystemSleepService, SystemSleepPath, SystemSleepInterface, SystemSleepSignal, this,
            SLOT(prepareForSleep(bool)));
}

SystemSleepMonitor::~SystemSleepMonitor()
{
    if (m_connected)
        m_bus.disconnect(SystemSleepService, SystemSleepPath, SystemSleepInterface, SystemSleepSignal, this,
            SLOT(prepareForSleep(bool)));
}

void SystemSleepMonitor::prepareForSleep(bool sleeping)
{
    if (sleeping)
        emit willSleep();
    else
        emit didWake();
}

} // namespace platform
