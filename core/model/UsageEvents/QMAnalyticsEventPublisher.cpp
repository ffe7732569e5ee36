// The analytics event publisher: the shared instance, publishing to subscribers, and subscriptions
// that cancel.
#include "core/model/UsageEvents/QMAnalyticsEventPublisher.h"

#include <algorithm>

// Ties each subscriber to a move-only handle. subscribe() stores the callback under a new id and
// returns a handle with that id and a weak reference to the publisher; cancelling or destroying
// the handle removes the entry again. publish() works on a copy of the list, so the mutex guards
// the list and not the calls.
QMAnalyticsSubscription::QMAnalyticsSubscription(
    std::weak_ptr<QMAnalyticsEventPublisher> publisher, unsigned long long id)
    : m_publisher(std::move(publisher))
    , m_id(id)
{
}

// Id 0 marks an inactive handle, so the emptied source cancels nothing when it is destroyed.
QMAnalyticsSubscription::QMAnalyticsSubscription(QMAnalyticsSubscription&& other) noexcept
    : m_publisher(std::move(other.m_publisher))
    , m_id(std::exchange(other.m_id, 0))
{
}

QMAnalyticsSubscription& QMAnalyticsSubscription::operator=(QMAnalyticsSubscription&& other) noexcept
{
    if (this != &other) {
        // The subscription held so far must end first; once its id is overwritten, this handle
        // could no longer remove it.
        cancel();
        m_publisher = std::move(other.m_publisher);
        m_id = std::exchange(other.m_id, 0);
    }
    return *this;
}

QMAnalyticsSubscription::~QMAnalyticsSubscription()
{
    cancel();
}

void QMAnalyticsSubscription::cancel()
{
    if (m_id == 0)
        return;
    if (const std::shared_ptr<QMAnalyticsEventPublisher> publisher = m_publisher.lock())
        publisher->unsubscribe(m_id);
    m_id = 0;
    m_publisher.reset();
}

const std::shared_ptr<QMAnalyticsEventPublisher>& QMAnalyticsEventPublisher::shared()
{
    static const std::shared_ptr<QMAnalyticsEventPublisher> publisher = std::make_shared<QMAnalyticsEventPublisher>();
    return publisher;
}

void QMAnalyticsEventPublisher::publish(const QMPathlogEvent& event)
{
    // Sharing the callbacks keeps them alive even if one is unsubscribed meanwhile, and calling
    // them after the lock is released lets a callback subscribe or cancel without deadlocking on
    // the mutex.
    std::vector<std::shared_ptr<const Subscriber>> subscribers;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& entry : m_subscribers)
            subscribers.push_back(entry.second);
    }
    for (const auto& subscriber : subscribers)
        (*subscriber)(event);
}

QMAnalyticsSubscription QMAnalyticsEventPublisher::subscribe(Subscriber subscriber)
{
    std::lock_guard lock(m_mutex);
    const unsigned long long id = m_nextID++;
    m_subscribers.emplace_back(id, std::make_shared<const Subscriber>(std::move(subscriber)));
    // The handle can reach back only if a shared_ptr owns the publisher, as it does for shared().
    return QMAnalyticsSubscription(weak_from_this(), id);
}

void QMAnalyticsEventPublisher::unsubscribe(unsigned long long id)
{
    std::lock_guard lock(m_mutex);
    std::erase_if(m_subscribers, [id](const auto& entry) { return entry.first == id; });
}
