#pragma once
// What a fake was told, in order, from any thread. Fakes and delegates of
// the tests record each call here; the test reads a copy, counts, or waits
// for a number of calls. Waiting is a hang guard only: a test fails by its
// assertions, never by time.

#include <QList>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <utility>

namespace testsupport {

template <typename T> class CallRecorder {
public:
    void record(T call)
    {
        {
            std::lock_guard lock(m_mutex);
            m_calls.append(std::move(call));
        }
        m_changed.notify_all();
    }

    QList<T> calls() const
    {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }

    qsizetype count() const
    {
        std::lock_guard lock(m_mutex);
        return m_calls.size();
    }

    // The calls whose value passes `keep`, in order.
    QList<T> matching(const std::function<bool(const T&)>& keep) const
    {
        QList<T> found;
        for (const T& call : calls()) {
            if (keep(call))
                found.append(call);
        }
        return found;
    }

    // The calls so far; the recorder starts empty again.
    QList<T> take()
    {
        std::lock_guard lock(m_mutex);
        return std::exchange(m_calls, {});
    }

    void clear()
    {
        std::lock_guard lock(m_mutex);
        m_calls.clear();
    }

    // Whether `count` calls arrived before `timeout`.
    bool waitForCount(qsizetype count, std::chrono::milliseconds timeout = std::chrono::seconds(20)) const
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, timeout, [&] { return m_calls.size() >= count; });
    }

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    QList<T> m_calls;
};

} // namespace testsupport
