// The observation token that removes its notification registration when stopped or destroyed.
#include "QMXKit/Foundation/QMXNotificationObserver.h"

#include "platform/dispatch/DispatchQueue.h"

QMXNotificationObserver::QMXNotificationObserver(platform::NotificationCenter* center, platform::ObserverToken observer)
    : m_center(center)
    , m_observer(std::move(observer))
{
}

QMXNotificationObserver::~QMXNotificationObserver()
{
    stopObserving();
}

void QMXNotificationObserver::stopObserving()
{
    platform::ObserverToken observer;
    {
        std::lock_guard lock(m_mutex);
        observer = std::move(m_observer);
        m_center = nullptr;
    }
    // Outside the lock: removal waits for a block that is running right now,
    // and that block may ask this token something.
    if (observer.isValid())
        observer.reset();
}

platform::NotificationCenter* QMXNotificationObserver::center() const
{
    std::lock_guard lock(m_mutex);
    return m_center;
}

bool QMXNotificationObserver::isObserving() const
{
    std::lock_guard lock(m_mutex);
    return m_observer.isValid();
}

std::unique_ptr<QMXNotificationObserver> addQmxNotificationObserver(platform::NotificationCenter& center,
    const QString& name, const void* object, platform::Executor queue, platform::NotificationCenter::Block block)
{
    return std::make_unique<QMXNotificationObserver>(
        &center, center.addObserver(name, object, std::move(queue), std::move(block)));
}

std::unique_ptr<QMXNotificationObserver> addQmxNotificationObserver(platform::NotificationCenter& center,
    const QString& name, const void* object, platform::NotificationCenter::Block block)
{
    return addQmxNotificationObserver(
        center, name, object, platform::DispatchQueue::main().executor(), std::move(block));
}
