// The delay thread: a heap of deadlines whose hand-off functions it calls on time, and its
// shutdown.
#include "platform/dispatch/internal/DelayScheduler.h"

#include <algorithm>

namespace platform::detail {

namespace {

// Runs one thread that sleeps until the earliest deadline in a heap, then calls that entry's
// function with the mutex released. The thread is started by the first schedule() call, and a new
// entry wakes it only when it becomes the earliest. Shutdown at exit sets a flag that ends the
// loop and leaves pending entries in place.
struct SchedulerExitShutdown {
    DelayScheduler* scheduler;
    ~SchedulerExitShutdown() { scheduler->shutdown(); }
};

} // namespace

DelayScheduler& DelayScheduler::shared()
{
    static DelayScheduler* const scheduler = new DelayScheduler;
    static SchedulerExitShutdown atExit { scheduler };
    return *scheduler;
}

bool DelayScheduler::later(const Entry& a, const Entry& b)
{
    // The standard heap functions keep the greatest element in front, so "greater" here means
    // later. With equal deadlines, sequence 3 comes out before sequence 4.
    if (a.deadline != b.deadline)
        return a.deadline > b.deadline;
    return a.sequence > b.sequence;
}

void DelayScheduler::schedule(Clock::time_point deadline, std::function<void()> fire)
{
    std::lock_guard lock(m_mutex);
    if (m_stopping) {
        // Kept alive but never fired, like everything else still pending at exit.
        m_heap.push_back({ deadline, m_nextSequence++, std::move(fire) });
        return;
    }
    if (!m_thread.joinable())
        m_thread = std::thread([this] { run(); });
    m_heap.push_back({ deadline, m_nextSequence++, std::move(fire) });
    std::push_heap(m_heap.begin(), m_heap.end(), later);
    // The entry just pushed has sequence m_nextSequence - 1. If another one is in front, the
    // thread's current wake-up time is still right.
    if (m_heap.front().sequence == m_nextSequence - 1)
        m_changed.notify_one();
}

void DelayScheduler::run()
{
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        if (m_heap.empty()) {
            m_changed.wait(lock);
            continue;
        }
        const Clock::time_point next = m_heap.front().deadline;
        if (Clock::now() < next) {
            m_changed.wait_until(lock, next);
            continue;
        }
        std::pop_heap(m_heap.begin(), m_heap.end(), later);
        Entry entry = std::move(m_heap.back());
        m_heap.pop_back();
        lock.unlock();
        entry.fire();
        // Destroys the captures while the mutex is free, since their destructors may run arbitrary
        // code, including a call to schedule().
        entry.fire = nullptr;
        lock.lock();
    }
}

void DelayScheduler::shutdown()
{
    std::thread thread;
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_changed.notify_all();
        // Taking the thread out under the lock means a second shutdown finds nothing to join.
        thread = std::move(m_thread);
    }
    if (!thread.joinable())
        return;
    // A thread cannot join itself, which would happen if a fired function led to shutdown.
    if (thread.get_id() == std::this_thread::get_id())
        thread.detach();
    else
        thread.join();
}

} // namespace platform::detail
