#pragma once
// A one-time signal between two threads: one waits until the other opens it.
// Carries an exception from the opening side back to the waiter.

#include "platform/dispatch/internal/WorkerPool.h"

#include <condition_variable>
#include <exception>
#include <mutex>

namespace platform::detail {

class CompletionLatch {
public:
    void open()
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_opened.notify_all();
    }

    void openWithException(std::exception_ptr error)
    {
        std::lock_guard lock(m_mutex);
        m_error = std::move(error);
        m_open = true;
        m_opened.notify_all();
    }

    // Blocks until open() was called; a pool worker counts as blocked meanwhile.
    void wait()
    {
        WorkerPool::BlockingScope blocking;
        std::unique_lock lock(m_mutex);
        m_opened.wait(lock, [this] { return m_open; });
    }

    void rethrowIfFailed()
    {
        std::lock_guard lock(m_mutex);
        if (m_error)
            std::rethrow_exception(m_error);
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_opened;
    bool m_open = false;
    std::exception_ptr m_error;
};

} // namespace platform::detail
