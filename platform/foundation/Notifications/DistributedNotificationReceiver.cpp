// Handing a D-Bus signal to the distributed notification centre on the main thread.
#include "platform/foundation/Notifications/DistributedNotificationReceiver.h"

#include "platform/foundation/Notifications/DistributedNotificationCenter.h"

namespace platform::detail {

void DistributedNotificationReceiver::handleSignal(const QDBusMessage& message)
{
    m_center.received(message);
}

} // namespace platform::detail
