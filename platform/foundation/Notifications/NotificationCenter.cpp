// The in-process notification centre: the default instance, synchronous posting, and adding and
// removing observers.
#include "platform/foundation/Notifications/NotificationCenter.h"

namespace platform {

NotificationCenter::NotificationCenter()
    : m_observers(std::make_shared<List>())
{
}

NotificationCenter& NotificationCenter::defaultCenter()
{
    // Leaked on purpose: tokens held by other statics or by threads still
    // running at exit may remove themselves after static destruction.
    static NotificationCenter* center = new NotificationCenter;
    return *center;
}

void NotificationCenter::post(const QString& name, const void* object, const QVariantMap& userInfo)
{
    post(Notification { name, object, userInfo });
}

void NotificationCenter::post(const Notification& notification)
{
    const auto entries = m_observers->matching([&](const Filter& filter) {
        return (filter.name.isEmpty() || filter.name == notification.name)
            && (filter.object == nullptr || filter.object == notification.object);
    });
    List::deliver(entries, notification);
}

ObserverToken NotificationCenter::addObserver(const QString& name, const void* object, Executor executor, Block block)
{
    return m_observers->add(Filter { name, object }, std::move(executor), std::move(block));
}

void NotificationCenter::removeObserver(ObserverToken& token)
{
    token.reset();
}

} // namespace platform
