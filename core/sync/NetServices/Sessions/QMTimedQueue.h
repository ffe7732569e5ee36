#pragma once
// Items with a due time, each handed to the delegate once when its time has
// come. The retry queues of the upload and download machinery keep failed
// requests here for their back-off delay.
//
// An item stands in the queue at most once (items are compared with ==);
// adding it again moves it to its new due time. Entries with equal due times
// are delivered in the order they were added. While entries exist one timer
// is armed for the earliest; with none there is no timer.
//
// Every operation takes one recursive lock; delegate calls run on the serial
// delegate queue, outside the lock, in due-time order. An item due while no
// delegate can take it is dropped. Create with create(); any thread.

#include "core/foundation/Scheduling/QMClock.h"

#include "platform/dispatch/OperationQueue.h"

#include <QDateTime>

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

template <typename Item> class QMTimedQueue;

template <typename Item> class QMTimedQueueDelegate {
public:
    virtual ~QMTimedQueueDelegate() = default;
    virtual void timedQueueHandleItem(QMTimedQueue<Item>& queue, const Item& item) = 0;
};

template <typename Item> struct QMTimedQueueItemWrapper {
    Item item;
    QDateTime fireDate;
};

template <typename Item> class QMTimedQueue : public std::enable_shared_from_this<QMTimedQueue<Item>> {
    struct Passkey {
        explicit Passkey() = default;
    };

public:
    QMTimedQueue(Passkey, std::shared_ptr<QMClock> clock)
        : m_clock(clock ? std::move(clock) : QMClock::system())
    {
        m_delegateQueue.setName(QStringLiteral("QMTimedQueue.delegate"));
        m_delegateQueue.setMaxConcurrentOperationCount(1);
    }
    ~QMTimedQueue()
    {
        std::lock_guard lock(m_lock);
        discardTimer();
    }
    QMTimedQueue(const QMTimedQueue&) = delete;
    QMTimedQueue& operator=(const QMTimedQueue&) = delete;

    static std::shared_ptr<QMTimedQueue> create(std::shared_ptr<QMClock> clock = nullptr)
    {
        return std::make_shared<QMTimedQueue>(Passkey(), std::move(clock));
    }

    const std::shared_ptr<QMClock>& clock() const { return m_clock; }

    void setDelegate(std::weak_ptr<QMTimedQueueDelegate<Item>> delegate)
    {
        std::lock_guard lock(m_lock);
        m_delegate = std::move(delegate);
    }
    platform::OperationQueue& delegateQueue() { return m_delegateQueue; }

    // Due `delay` seconds from now (zero or negative: at the next shot).
    void fireItemAfterDelay(const Item& item, double delay)
    {
        addItem({ item, m_clock->now().addMSecs(static_cast<qint64>(delay * 1000.0)) });
    }

    void addItem(const QMTimedQueueItemWrapper<Item>& entry)
    {
        std::lock_guard lock(m_lock);
        removeEntry(entry.item);
        // m_items runs from the latest (front) to the earliest (back): find,
        // from the back, the last entry due strictly later and insert after it.
        auto position = m_items.begin();
        for (auto it = m_items.end(); it != m_items.begin();) {
            --it;
            if (it->fireDate > entry.fireDate) {
                position = it + 1;
                break;
            }
        }
        const bool earliest = position == m_items.end();
        m_items.insert(position, entry);
        if (earliest)
            armTimer();
    }

    std::optional<QDateTime> fireDateForItem(const Item& item) const
    {
        std::lock_guard lock(m_lock);
        for (const auto& entry : m_items)
            if (entry.item == item)
                return entry.fireDate;
        return std::nullopt;
    }

    void cancelItem(const Item& item)
    {
        std::lock_guard lock(m_lock);
        const bool wasEarliest = !m_items.empty() && m_items.back().item == item;
        if (removeEntry(item) && wasEarliest)
            armTimer();
    }

    void cancelAllItems()
    {
        std::lock_guard lock(m_lock);
        m_items.clear();
        discardTimer();
    }

    // Delivers every entry due at or before `date`, earliest first.
    void fireItemsEarlierThan(const QDateTime& date)
    {
        std::lock_guard lock(m_lock);
        while (!m_items.empty() && m_items.back().fireDate <= date) {
            Item item = m_items.back().item;
            m_items.pop_back();
            if (m_delegate.lock()) {
                std::weak_ptr<QMTimedQueue> weakSelf = this->weak_from_this();
                std::weak_ptr<QMTimedQueueDelegate<Item>> weakDelegate = m_delegate;
                m_delegateQueue.addOperation([weakSelf, weakDelegate, item] {
                    auto self = weakSelf.lock();
                    auto delegate = weakDelegate.lock();
                    if (self && delegate)
                        delegate->timedQueueHandleItem(*self, item);
                });
            }
        }
        armTimer();
    }

    void fireAllItemsNow()
    {
        fireItemsEarlierThan(QDateTime::fromMSecsSinceEpoch(std::numeric_limits<qint64>::max() / 4));
    }

    int count() const
    {
        std::lock_guard lock(m_lock);
        return static_cast<int>(m_items.size());
    }
    // The items from the earliest to the latest.
    std::vector<Item> itemsByDueTime() const
    {
        std::lock_guard lock(m_lock);
        std::vector<Item> items;
        for (auto it = m_items.rbegin(); it != m_items.rend(); ++it)
            items.push_back(it->item);
        return items;
    }
    bool hasTimer() const
    {
        std::lock_guard lock(m_lock);
        return m_timer != nullptr;
    }

    bool isSuspended() const
    {
        std::lock_guard lock(m_lock);
        return m_suspended;
    }
    void setSuspended(bool suspended)
    {
        std::lock_guard lock(m_lock);
        if (suspended != m_suspended && m_timer) {
            if (suspended)
                m_timer->suspend();
            else
                m_timer->resume();
        }
        m_suspended = suspended;
    }

private:
    bool removeEntry(const Item& item)
    {
        auto it = std::find_if(m_items.begin(), m_items.end(), [&](const auto& entry) { return entry.item == item; });
        if (it == m_items.end())
            return false;
        m_items.erase(it);
        return true;
    }

    void armTimer()
    {
        if (m_items.empty()) {
            discardTimer();
            return;
        }
        if (!m_timer) {
            std::weak_ptr<QMTimedQueue> weakSelf = this->weak_from_this();
            m_timer = m_clock->makeTimer([weakSelf] {
                if (auto self = weakSelf.lock())
                    self->fireItemsEarlierThan(self->m_clock->now());
            });
            if (m_suspended)
                m_timer->suspend();
        }
        m_timer->setFireDate(m_items.back().fireDate);
    }

    void discardTimer()
    {
        if (m_timer) {
            m_timer->cancel();
            m_timer.reset();
        }
    }

    const std::shared_ptr<QMClock> m_clock;
    mutable std::recursive_mutex m_lock;
    std::vector<QMTimedQueueItemWrapper<Item>> m_items;
    std::unique_ptr<QMClockTimer> m_timer;
    bool m_suspended = false;
    std::weak_ptr<QMTimedQueueDelegate<Item>> m_delegate;
    platform::OperationQueue m_delegateQueue;
};
