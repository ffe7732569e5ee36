// The dispatch group: entering and leaving, waiting, and notify blocks released when the count
// returns to zero.
#include "platform/dispatch/DispatchGroup.h"

#include "platform/dispatch/internal/WorkerPool.h"

#include <QtGlobal>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <utility>
#include <vector>

namespace platform {

// Counts outstanding work under one mutex and releases waiters and notify blocks when the count
// falls to zero. Handles share this state, so work queued through async() enters on the caller's
// thread and leaves through a copy of the handle once the block has run. Blocks registered while
// the count is above zero are stored here until the leave() that empties the group sends them to
// their queues.
struct DispatchGroup::State {
    std::mutex mutex;
    std::condition_variable emptied;
    long count = 0;
    std::vector<std::pair<DispatchQueue, std::function<void()>>> notifications;
};

DispatchGroup::DispatchGroup()
    : m_state(std::make_shared<State>())
{
}

void DispatchGroup::enter() const
{
    std::lock_guard lock(m_state->mutex);
    ++m_state->count;
}

void DispatchGroup::leave() const
{
    std::vector<std::pair<DispatchQueue, std::function<void()>>> notifications;
    {
        std::lock_guard lock(m_state->mutex);
        if (m_state->count == 0) {
            qFatal("DispatchGroup::leave without a matching enter");
            std::abort();
        }
        if (--m_state->count > 0)
            return;
        notifications = std::move(m_state->notifications);
        m_state->notifications.clear();
        m_state->emptied.notify_all();
    }
    // Submitted after the lock is released, so queueing never happens while the group's mutex is
    // held.
    for (auto& [queue, block] : notifications)
        queue.async(std::move(block));
}

void DispatchGroup::async(const DispatchQueue& queue, std::function<void()> block) const
{
    // Entered before queueing: otherwise a wait() right after this call could find the group
    // empty.
    enter();
    queue.async([group = *this, block = std::move(block)] {
        block();
        group.leave();
    });
}

bool DispatchGroup::wait(std::chrono::nanoseconds timeout) const
{
    // The state outlives this handle while we wait on it.
    const std::shared_ptr<State> state = m_state;
    std::unique_lock lock(state->mutex);
    const auto isEmpty = [&state] { return state->count == 0; };
    if (isEmpty())
        return true;
    if (timeout != DispatchForever && timeout <= std::chrono::nanoseconds::zero())
        return false;
    // Fixed before the lock is given up, so time spent entering the blocking scope counts against
    // the timeout.
    const auto deadline = dispatchDeadline(timeout);
    lock.unlock();
    detail::WorkerPool::BlockingScope blocking;
    // The count may have changed while unlocked; the waits below test it before sleeping.
    lock.lock();
    if (timeout == DispatchForever) {
        state->emptied.wait(lock, isEmpty);
        return true;
    }
    return state->emptied.wait_until(lock, deadline, isEmpty);
}

void DispatchGroup::notify(const DispatchQueue& queue, std::function<void()> block) const
{
    {
        std::lock_guard lock(m_state->mutex);
        if (m_state->count > 0) {
            m_state->notifications.emplace_back(queue, std::move(block));
            return;
        }
    }
    queue.async(std::move(block));
}

} // namespace platform
