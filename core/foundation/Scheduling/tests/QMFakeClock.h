#pragma once
// A clock that moves only when the test says so. advance() moves the wall
// and the monotonic clock together and then, on the test's thread, runs
// every scheduled block that has come due (earliest first) and fires every
// armed, unsuspended timer whose date has come (earliest first, including
// timers set by a handler for a date already past). Scheduling or setting a
// timer never runs anything by itself, so a test sees exactly when each
// wait ends.

#include "core/foundation/Scheduling/QMClock.h"

#include "platform/foundation/WallClock.h"

#include <QDateTime>

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace timing_test {

class FakeClock : public QMClock {
public:
    explicit FakeClock(QDateTime start = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC))
        : m_date(std::move(start))
    {
    }

    QDateTime now() const override
    {
        std::lock_guard lock(m_mutex);
        return m_date;
    }

    TimePoint monotonicNow() const override
    {
        std::lock_guard lock(m_mutex);
        return m_monotonic;
    }

    void schedule(TimePoint at, std::function<void()> block) override
    {
        std::unique_lock lock(m_mutex);
        if (m_stopped) {
            lock.unlock();
            return; // `block` and what it holds go now
        }
        m_pending.push_back({ at, std::move(block) });
    }

    std::unique_ptr<QMClockTimer> makeTimer(std::function<void()> handler) override
    {
        auto state = std::make_shared<TimerState>();
        state->handler = std::move(handler);
        std::lock_guard lock(m_mutex);
        m_timers.push_back(state);
        return std::make_unique<Timer>(state, m_mutex);
    }

    void advance(std::chrono::milliseconds step)
    {
        std::vector<Pending> due;
        {
            std::lock_guard lock(m_mutex);
            m_monotonic += step;
            m_date = m_date.addMSecs(step.count());
            const auto split = std::stable_partition(
                m_pending.begin(), m_pending.end(), [this](const Pending& p) { return p.at > m_monotonic; });
            due.assign(std::make_move_iterator(split), std::make_move_iterator(m_pending.end()));
            m_pending.erase(split, m_pending.end());
        }
        std::stable_sort(due.begin(), due.end(), [](const Pending& a, const Pending& b) { return a.at < b.at; });
        for (Pending& wakeUp : due)
            wakeUp.block();
        fireDueTimers();
    }
    // Fractions of a second allowed.
    void advance(double seconds) { advance(std::chrono::milliseconds(static_cast<qint64>(seconds * 1000.0))); }

    // Moves only the wall clock; nothing runs.
    void setCurrentDate(const QDateTime& date)
    {
        std::lock_guard lock(m_mutex);
        m_date = date;
    }

    // Makes the wall clock of code that is handed no clock read this clock
    // until the returned override goes.
    std::unique_ptr<platform::WallClock::Override> followedByWallClock() const
    {
        return std::make_unique<platform::WallClock::Override>([this] { return now(); });
    }

    // How far ahead of now each scheduled block lies, soonest first.
    std::vector<std::chrono::milliseconds> pendingDelays() const
    {
        std::lock_guard lock(m_mutex);
        std::vector<std::chrono::milliseconds> delays;
        for (const Pending& p : m_pending)
            delays.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(p.at - m_monotonic));
        std::sort(delays.begin(), delays.end());
        return delays;
    }

    // Armed timers now existing.
    int armedTimerCount() const
    {
        std::lock_guard lock(m_mutex);
        int count = 0;
        for (const auto& weak : m_timers)
            if (auto timer = weak.lock(); timer && !timer->cancelled && timer->fireDate)
                ++count;
        return count;
    }

    // Drops the scheduled blocks and every later one, so the services they
    // would keep alive end (they hold this clock in turn).
    void stop()
    {
        std::vector<Pending> dropped;
        {
            std::lock_guard lock(m_mutex);
            m_stopped = true;
            dropped.swap(m_pending);
        }
    }

private:
    struct Pending {
        TimePoint at;
        std::function<void()> block;
    };

    struct TimerState {
        std::function<void()> handler;
        std::optional<QDateTime> fireDate;
        bool suspended = false;
        bool cancelled = false;
    };

    class Timer : public QMClockTimer {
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

    void fireDueTimers()
    {
        for (;;) {
            std::shared_ptr<TimerState> due;
            {
                std::lock_guard lock(m_mutex);
                for (const auto& weak : m_timers) {
                    auto timer = weak.lock();
                    if (!timer || timer->cancelled || timer->suspended || !timer->fireDate || *timer->fireDate > m_date)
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

    mutable std::mutex m_mutex;
    QDateTime m_date;
    TimePoint m_monotonic { std::chrono::hours(1000) };
    std::vector<Pending> m_pending;
    std::vector<std::weak_ptr<TimerState>> m_timers;
    bool m_stopped = false;
};

} // namespace timing_test
