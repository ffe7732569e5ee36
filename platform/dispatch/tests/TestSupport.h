#pragma once
// Small helpers shared by the dispatch tests.

#include "platform/dispatch/Operation.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

#include <unistd.h>

namespace dispatchtest {

// Generous limit for waits that only guard against a hang.
inline constexpr std::chrono::seconds kHangGuard { 30 };

// For death tests: a child that fails to die as expected (it hangs in the
// very deadlock under test) is killed by SIGALRM instead of hanging the run;
// its missing message then fails the test.
inline void armHangAlarm()
{
    ::alarm(static_cast<unsigned>(kHangGuard.count()));
}

// Runs a blocking `wait` on a helper thread and reports whether it returned
// within the guard, so a fault shows as a failure instead of a hung run. On
// failure the helper thread is abandoned (the test has failed anyway).
inline bool returnsWithin(std::function<void()> wait, std::chrono::milliseconds limit = kHangGuard)
{
    auto returned = std::make_shared<std::promise<void>>();
    std::future<void> future = returned->get_future();
    std::thread([wait = std::move(wait), returned] {
        wait();
        returned->set_value();
    }).detach();
    return future.wait_for(limit) == std::future_status::ready;
}

// A counter that test threads can wait on, independent of the library's own
// primitives.
class Counter {
public:
    void increment()
    {
        std::lock_guard lock(m_mutex);
        ++m_value;
        m_changed.notify_all();
    }

    int value() const
    {
        std::lock_guard lock(m_mutex);
        return m_value;
    }

    // True once the value reached `target`, false when the guard ran out.
    bool waitFor(int target, std::chrono::milliseconds limit = kHangGuard) const
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, limit, [&] { return m_value >= target; });
    }

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    int m_value = 0;
};

// Tracks how many callers are inside a region at once and the peak.
class ConcurrencyProbe {
public:
    void enter()
    {
        std::lock_guard lock(m_mutex);
        ++m_inside;
        if (m_inside > m_peak)
            m_peak = m_inside;
        m_changed.notify_all();
    }

    void leave()
    {
        std::lock_guard lock(m_mutex);
        --m_inside;
        m_changed.notify_all();
    }

    int peak() const
    {
        std::lock_guard lock(m_mutex);
        return m_peak;
    }

    // Waits (bounded) until `count` callers have been inside at once.
    bool waitForInside(int count, std::chrono::milliseconds limit) const
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, limit, [&] { return m_peak >= count; });
    }

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    int m_inside = 0;
    int m_peak = 0;
};

// An asynchronous operation that finishes only when the test calls finish();
// counts how often its main() ran.
class ManualOperation : public platform::AsyncOperation {
public:
    std::atomic<int> mainRuns { 0 };
    Counter started;

protected:
    void main() override
    {
        mainRuns.fetch_add(1);
        started.increment();
    }
};

} // namespace dispatchtest
