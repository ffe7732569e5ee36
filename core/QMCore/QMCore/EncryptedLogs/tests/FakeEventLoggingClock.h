#pragma once
// A clock that moves only when the test says so. Wake-ups run from
// advance(), on the test's thread, in due order; scheduling never runs one by
// itself, so a test sees exactly when each wait ends.

#include "QMCore/EncryptedLogs/EventLoggingClock.h"

#include <QDateTime>

#include <algorithm>
#include <functional>
#include <mutex>
#include <vector>

namespace encryptedlogs_test {

class FakeEventLoggingClock : public EventLoggingClock {
public:
    TimePoint now() const override
    {
        std::lock_guard lock(m_mutex);
        return m_now;
    }

    QDateTime currentDate() const override
    {
        std::lock_guard lock(m_mutex);
        return m_date;
    }

    void schedule(TimePoint at, std::function<void()> block) override
    {
        std::unique_lock lock(m_mutex);
        if (m_stopped) {
            lock.unlock();
            return; // `block` and what it holds go now
        }
        m_pending.push_back({at, std::move(block)});
    }

    // Moves both clocks forward and runs every wake-up that has come due.
    void advance(std::chrono::milliseconds step)
    {
        std::vector<Pending> due;
        {
            std::lock_guard lock(m_mutex);
            m_now += step;
            m_date = m_date.addMSecs(step.count());
            const auto split = std::stable_partition(m_pending.begin(), m_pending.end(),
                                                     [this](const Pending& p) { return p.at > m_now; });
            due.assign(std::make_move_iterator(split), std::make_move_iterator(m_pending.end()));
            m_pending.erase(split, m_pending.end());
        }
        std::stable_sort(due.begin(), due.end(), [](const Pending& a, const Pending& b) { return a.at < b.at; });
        for (Pending& wakeUp : due)
            wakeUp.block();
    }

    // Moves only the wall clock (the purge window), nothing runs.
    void setCurrentDate(const QDateTime& date)
    {
        std::lock_guard lock(m_mutex);
        m_date = date;
    }

    // How far ahead of now each pending wake-up lies, soonest first.
    std::vector<std::chrono::milliseconds> pendingDelays() const
    {
        std::lock_guard lock(m_mutex);
        std::vector<std::chrono::milliseconds> delays;
        for (const Pending& p : m_pending)
            delays.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(p.at - m_now));
        std::sort(delays.begin(), delays.end());
        return delays;
    }

    // Drops the pending wake-ups and every later one, so the services
    // they would keep alive end (they hold this clock in turn).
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

    mutable std::mutex m_mutex;
    TimePoint m_now {std::chrono::hours(1000)};
    QDateTime m_date {QDateTime::currentDateTimeUtc()};
    std::vector<Pending> m_pending;
    bool m_stopped = false;
};

} // namespace encryptedlogs_test
