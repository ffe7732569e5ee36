// The counting semaphore: signalling and waiting, with a negative start reported.
#include "platform/dispatch/DispatchSemaphore.h"

#include "platform/dispatch/internal/WorkerPool.h"

#include <QtGlobal>

#include <condition_variable>
#include <cstdlib>
#include <mutex>

namespace platform {

// Keeps a count under one mutex: signal() raises it and wakes one waiter, while wait() takes one
// unit or gives up at its deadline. A woken waiter tests the count again under the lock, so it
// goes back to waiting when another thread took the unit first.
struct DispatchSemaphore::State {
    std::mutex mutex;
    std::condition_variable available;
    long count = 0;
};

DispatchSemaphore::DispatchSemaphore(long initialValue)
    : m_state(std::make_shared<State>())
{
    if (initialValue < 0) {
        qFatal("DispatchSemaphore created with a negative value (%ld)", initialValue);
        std::abort();
    }
    m_state->count = initialValue;
}

void DispatchSemaphore::signal() const
{
    std::lock_guard lock(m_state->mutex);
    ++m_state->count;
    m_state->available.notify_one();
}

bool DispatchSemaphore::wait(std::chrono::nanoseconds timeout) const
{
    // The state outlives this handle while we wait on it.
    const std::shared_ptr<State> state = m_state;
    std::unique_lock lock(state->mutex);
    const auto hasCount = [&state] { return state->count > 0; };
    if (!hasCount()) {
        if (timeout != DispatchForever && timeout <= std::chrono::nanoseconds::zero())
            return false;
        // The deadline is fixed before the unlocked gap below, so time spent there counts against
        // the timeout. A signal() arriving in the gap is not lost, because both waits test
        // hasCount before sleeping.
        const auto deadline = dispatchDeadline(timeout);
        lock.unlock();
        detail::WorkerPool::BlockingScope blocking;
        lock.lock();
        if (timeout == DispatchForever)
            state->available.wait(lock, hasCount);
        else if (!state->available.wait_until(lock, deadline, hasCount))
            return false;
    }
    --state->count;
    return true;
}

} // namespace platform
