#pragma once
// Shared helpers of the timing tests: generous waits that only guard against
// hangs, and a thread-safe record of runs.

#include "platform/dispatch/MainQueueRunner.h"

#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace timing_test {

using Clock = std::chrono::steady_clock;

// Long enough that a healthy run never reaches it; only a hang does.
inline constexpr std::chrono::milliseconds kHangGuard { 10000 };

inline bool waitFor(const std::function<bool()>& done)
{
    return platform::runMainQueueUntil(done, kHangGuard);
}

// Lets pending work that should NOT happen get its chance to happen.
inline void settle(std::chrono::milliseconds period)
{
    platform::runMainQueueUntil([] { return false; }, period);
}

// Records when each run started and ended, and on which thread.
class RunLog {
public:
    struct Run {
        Clock::time_point start;
        Clock::time_point end;
        std::thread::id thread;
    };

    void record(Clock::time_point start)
    {
        std::lock_guard lock(m_mutex);
        m_runs.push_back({ start, Clock::now(), std::this_thread::get_id() });
    }
    size_t count() const
    {
        std::lock_guard lock(m_mutex);
        return m_runs.size();
    }
    std::vector<Run> runs() const
    {
        std::lock_guard lock(m_mutex);
        return m_runs;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<Run> m_runs;
};

inline double secondsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

} // namespace timing_test
