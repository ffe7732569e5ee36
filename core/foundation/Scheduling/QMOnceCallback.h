#pragma once
// A completion that runs exactly once. The first call runs it and later
// calls do nothing; when none came before the last owner lets go (a queued
// block dropped because its context went away), it runs with the fallback
// arguments then. Share it (std::shared_ptr) between every path that may
// end the work.

#include <atomic>
#include <functional>
#include <tuple>
#include <utility>

template <typename... Args> class QMOnceCallback {
public:
    QMOnceCallback(std::function<void(Args...)> callback, std::tuple<Args...> fallback)
        : m_callback(std::move(callback))
        , m_fallback(std::move(fallback))
    {
    }
    ~QMOnceCallback()
    {
        if (!m_called.exchange(true) && m_callback)
            std::apply(m_callback, std::move(m_fallback));
    }
    QMOnceCallback(const QMOnceCallback&) = delete;
    QMOnceCallback& operator=(const QMOnceCallback&) = delete;

    void operator()(Args... args)
    {
        if (!m_called.exchange(true) && m_callback)
            m_callback(std::forward<Args>(args)...);
    }

private:
    std::function<void(Args...)> m_callback;
    std::tuple<Args...> m_fallback;
    std::atomic<bool> m_called = false;
};
