#pragma once
// One thread that calls short hand-off functions at their deadlines; delayed
// blocks and timer sources use it to put their work on a queue on time.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace platform::detail {

class DelayScheduler {
public:
    using Clock = std::chrono::steady_clock;

    // Process-wide instance, stopped at process exit and never destroyed.
    static DelayScheduler& shared();

    // Calls `fire` on the scheduler thread once `deadline` has passed, never
    // earlier. `fire` must return quickly (it hands work to a queue); entries
    // with equal deadlines fire in the order they were scheduled.
    void schedule(Clock::time_point deadline, std::function<void()> fire);

    // Ends the scheduler thread; pending entries are kept and never fire.
    void shutdown();

private:
    DelayScheduler() = default;
    void run();

    struct Entry {
        Clock::time_point deadline;
        std::uint64_t sequence;
        std::function<void()> fire;
    };
    // Heap order: the earliest deadline (then the earliest sequence) on top.
    static bool later(const Entry& a, const Entry& b);

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Entry> m_heap;
    std::uint64_t m_nextSequence = 0;
    std::thread m_thread;
    bool m_stopping = false;
};

} // namespace platform::detail
