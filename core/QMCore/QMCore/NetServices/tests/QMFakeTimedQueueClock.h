#pragma once
// A clock that moves only when the test says so. Its timers fire from
// advance(), on the test's thread, in due order; setting a timer never
// fires it by itself, so a test sees exactly when each shot happens.

#include "QMCore/NetServices/QMTimedQueueClock.h"

#include <QDateTime>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace netservices_test {

class FakeTimedQueueClock : public QMTimedQueueClock, public std::enable_shared_from_this<FakeTimedQueueClock> {
public:
    FakeTimedQueueClock()
        : m_now(QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC))
    {
    }

    QDateTime now() const override
    {
        std::lock_guard lock(m_mutex);
        return m_now;
    }

    std::unique_ptr<QMTimedQueueTimer> makeTimer(std::function<void()> handler) override
    {
        auto state = std::make_shared<TimerState>();
        state->handler = std::move(handler);
        std::lock_guard lock(m_mutex);
        m_timers.push_back(state);
        return std::make_unique<Timer>(state, m_mutex);
    }

    // Moves the clock forward and fires every armed, unsuspended timer whose
    // date has come, earliest first (fractions of a second allowed).
    void advance(double seconds)
    {
        {
            std::lock_guard lock(m_mutex);
            m_now = m_now.addMSecs(static_cast<qint64>(seconds * 1000.0));
        }
        for (;;) {
            std::shared_ptr<TimerState> due;
            {
                std::lock_guard lock(m_mutex);
                for (const auto& weak : m_timers) {
                    auto timer = weak.lock();
                    if (!timer || timer->cancelled || timer->suspended || !timer->fireDate || *timer->fireDate > m_now)
                        continue;
                    if (!due || *timer->fireDate < *due->fireDate)
                        due = timer;
                }
                if (!due)
                    return;
                due->fireDate.reset();
            }
            due->handler();
        }
    }

    // Armed, unsuspended timers now existing.
    int armedTimerCount() const
    {
        std::lock_guard lock(m_mutex);
        int count = 0;
        for (const auto& weak : m_timers)
            if (auto timer = weak.lock(); timer && !timer->cancelled && timer->fireDate)
                ++count;
        return count;
    }

private:
    struct TimerState {
        std::function<void()> handler;
        std::optional<QDateTime> fireDate;
        bool suspended = false;
        bool cancelled = false;
    };

    class Timer : public QMTimedQueueTimer {
    public:
        Timer(std::shared_ptr<TimerState> state, std::mutex& mutex)
            : m_state(std::move(state))
            , m_mutex(mutex)
        {
        }
        ~Timer() override { cancel(); }
        void setFireDate(const QDateTime& fireDate) override
        {
            std::lock_guard lock(m_mutex);
            m_state->fireDate = fireDate;
        }
        void suspend() override
        {
            std::lock_guard lock(m_mutex);
            m_state->suspended = true;
        }
        void resume() override
        {
            std::lock_guard lock(m_mutex);
            m_state->suspended = false;
        }
        void cancel() override
        {
            std::lock_guard lock(m_mutex);
            m_state->cancelled = true;
            m_state->fireDate.reset();
        }

    private:
        std::shared_ptr<TimerState> m_state;
        std::mutex& m_mutex;
    };

    mutable std::mutex m_mutex;
    QDateTime m_now;
    std::vector<std::weak_ptr<TimerState>> m_timers;
};

} // namespace netservices_test
