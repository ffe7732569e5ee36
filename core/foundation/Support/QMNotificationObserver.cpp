// A notification observation that lasts until its observer is released.
#include "core/foundation/Support/QMNotificationObserver.h"

std::shared_ptr<QMNotificationObserver> QMNotificationObserver::observer(platform::NotificationCenter& center,
    const QString& name, const void* object, platform::OperationQueue* queue, platform::NotificationCenter::Block block)
{
    platform::Executor executor = queue ? queue->executor() : platform::Executor {};
    return std::make_shared<QMNotificationObserver>(
        center.addObserver(name, object, std::move(executor), std::move(block)));
}
