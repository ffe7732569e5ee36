/*
 * Hands each D-Bus signal message that reaches handleSignal on to the center's received().
 */
#include "platform/foundation/DistributedNotificationReceiver.h"

#include "platform/foundation/DistributedNotificationCenter.h"

namespace platform::detail {

void DistributedNotificationReceiver::handleSignal(const QDBusMessage& message)
{
    m_center.received(message);
}

} // namespace platform::detail
