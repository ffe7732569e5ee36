#pragma once
// The point where tracked analytics events are published, for whoever wants
// to watch them (the event-tracking logger). The analytics front end calls
// publish() for every event it tracks; publishing never fails and calls each
// subscriber on the publishing thread, outside any lock of the publisher.

#include "qmcoremodel_export.h"
#include "core/model/UsageEvents/QMPathlogEvent.h"

#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

class QMAnalyticsEventPublisher;

// Ends a subscription when cancelled or destroyed. A callback already running
// on another thread may finish after cancel() returns.
class QMCOREMODEL_EXPORT QMAnalyticsSubscription {
public:
    QMAnalyticsSubscription() = default;
    QMAnalyticsSubscription(std::weak_ptr<QMAnalyticsEventPublisher> publisher, unsigned long long id);
    QMAnalyticsSubscription(QMAnalyticsSubscription&& other) noexcept;
    QMAnalyticsSubscription& operator=(QMAnalyticsSubscription&& other) noexcept;
    QMAnalyticsSubscription(const QMAnalyticsSubscription&) = delete;
    QMAnalyticsSubscription& operator=(const QMAnalyticsSubscription&) = delete;
    ~QMAnalyticsSubscription();

    void cancel();
    bool isActive() const { return m_id != 0; }

private:
    std::weak_ptr<QMAnalyticsEventPublisher> m_publisher;
    unsigned long long m_id = 0;
};

class QMCOREMODEL_EXPORT QMAnalyticsEventPublisher : public std::enable_shared_from_this<QMAnalyticsEventPublisher> {
public:
    using Subscriber = std::function<void(const QMPathlogEvent&)>;

    // The process-wide publisher of the analytics front end.
    static const std::shared_ptr<QMAnalyticsEventPublisher>& shared();

    void publish(const QMPathlogEvent& event);
    [[nodiscard]] QMAnalyticsSubscription subscribe(Subscriber subscriber);

private:
    friend class QMAnalyticsSubscription;
    void unsubscribe(unsigned long long id);

    std::mutex m_mutex;
    unsigned long long m_nextID = 1;
    std::vector<std::pair<unsigned long long, std::shared_ptr<const Subscriber>>> m_subscribers;
};
