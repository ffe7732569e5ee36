// The shared network monitor and its installation.
#include "core/sync/NetServices/Network/QMNetworkMonitor.h"

#include "core/sync/NetServices/Network/QMPathNetworkMonitor.h"

#include "platform/foundation/SharedObjects.h"

#include <mutex>

namespace {

std::mutex& sharedMonitorMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<QMNetworkMonitor>& installedMonitor()
{
    static std::shared_ptr<QMNetworkMonitor> monitor;
    return monitor;
}

} // namespace

std::shared_ptr<QMNetworkMonitor> QMNetworkMonitor::shared()
{
    std::lock_guard lock(sharedMonitorMutex());
    if (installedMonitor())
        return installedMonitor();
    platform::sharedObjectMissing("QMNetworkMonitor::shared()");
    // For the life of the process: path handlers may run at exit.
    static const auto* platformMonitor = new std::shared_ptr<QMNetworkMonitor>(QMPathNetworkMonitor::platform());
    return *platformMonitor;
}

void QMNetworkMonitor::setShared(std::shared_ptr<QMNetworkMonitor> monitor)
{
    std::lock_guard lock(sharedMonitorMutex());
    installedMonitor() = std::move(monitor);
}
