#pragma once
// Caps how many requests run at once and puts failed requests back in line
// after a back-off delay. Requests are values compared with ==; the retry
// queue keeps copies, which must compare equal to their originals.
//
// A started request keeps its attempt number until it succeeds or is
// removed; each failure raises it and parks the request in the retry queue
// for retryIntervalForAttempt(number) seconds. Failed requests are retried
// without limit. Every operation runs under one recursive lock; the
// delegate's start calls run on the throttle's serial delegate queue.
// Create with create(); any thread.

#include "core/sync/NetServices/Sessions/QMTimedQueue.h"

#include "platform/dispatch/OperationQueue.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

template <typename Request> class QMNSRequestThrottle;

template <typename Request> class QMNSRequestThrottleDelegate {
public:
    virtual ~QMNSRequestThrottleDelegate() = default;
    virtual void requestThrottleStartRequest(QMNSRequestThrottle<Request>& throttle, const Request& request) = 0;
};

// The back-off of the upload machinery: at once after the first and second
// attempt numbers, then 2^(n-2) seconds, at most 300.
inline double QMNSRetryIntervalForAttempt(unsigned attempt)
{
    if (attempt < 3)
        return 0;
    if (attempt >= 11)
        return 300;
    return std::min(300.0, std::pow(2.0, static_cast<double>(attempt) - 2.0));
}

template <typename Request>
class QMNSRequestThrottle : public QMTimedQueueDelegate<Request>,
                            public std::enable_shared_from_this<QMNSRequestThrottle<Request>> {
    struct Passkey {
        explicit Passkey() = default;
    };

public:
    enum class State { running = 0, suspended = 1 };

    QMNSRequestThrottle(Passkey, std::shared_ptr<QMClock> clock)
        : m_retryQueue(QMTimedQueue<Request>::create(std::move(clock)))
    {
        m_delegateQueue.setName(QStringLiteral("QMNSRequestThrottle.delegate"));
        m_delegateQueue.setMaxConcurrentOperationCount(1);
    }

    static std::shared_ptr<QMNSRequestThrottle> create(std::shared_ptr<QMClock> clock = nullptr)
    {
        auto throttle = std::make_shared<QMNSRequestThrottle>(Passkey(), std::move(clock));
        throttle->m_retryQueue->setDelegate(throttle);
        return throttle;
    }

    void setDelegate(std::weak_ptr<QMNSRequestThrottleDelegate<Request>> delegate)
    {
        std::lock_guard lock(m_lock);
        m_delegate = std::move(delegate);
    }
    platform::OperationQueue& delegateQueue() { return m_delegateQueue; }
    QMTimedQueue<Request>& retryQueue() { return *m_retryQueue; }

    unsigned maxInFlightRequests() const
    {
        std::lock_guard lock(m_lock);
        return m_maxInFlightRequests;
    }
    void setMaxInFlightRequests(unsigned maximum)
    {
        std::lock_guard lock(m_lock);
        m_maxInFlightRequests = maximum;
    }
    State state() const
    {
        std::lock_guard lock(m_lock);
        return m_state;
    }

    void addRequest(const Request& request)
    {
        std::lock_guard lock(m_lock);
        appendPending(request);
        processPendingQueue();
    }

    void removeRequest(const Request& request)
    {
        std::lock_guard lock(m_lock);
        std::erase(m_pendingQueue, request);
        eraseAttempt(request);
        m_retryQueue->cancelItem(request);
    }

    void removeAllRequests()
    {
        std::lock_guard lock(m_lock);
        m_pendingQueue.clear();
        m_attempted.clear();
        m_retryQueue->cancelAllItems();
    }

    void setRequestCompleted(const Request& request, bool wasSuccessful)
    {
        std::lock_guard lock(m_lock);
        if (wasSuccessful) {
            eraseAttempt(request);
            m_retryQueue->cancelItem(request);
            processPendingQueue();
            return;
        }
        unsigned* attempt = attemptFor(request);
        if (!attempt)
            return;
        *attempt += 1;
        m_retryQueue->fireItemAfterDelay(request, retryIntervalForAttempt(*attempt));
        processPendingQueue();
    }

    bool throttleContainsRequest(const Request& request) const
    {
        std::lock_guard lock(m_lock);
        return attemptFor(request)
            || std::find(m_pendingQueue.begin(), m_pendingQueue.end(), request) != m_pendingQueue.end();
    }

    // The attempt number of a started request, 0 when it has none.
    unsigned attemptNumberForRequest(const Request& request) const
    {
        std::lock_guard lock(m_lock);
        const unsigned* attempt = attemptFor(request);
        return attempt ? *attempt : 0;
    }

    virtual double retryIntervalForAttempt(unsigned attempt) const { return QMNSRetryIntervalForAttempt(attempt); }

    void suspend()
    {
        std::lock_guard lock(m_lock);
        m_state = State::suspended;
    }

    void resume()
    {
        std::lock_guard lock(m_lock);
        if (m_state != State::suspended)
            return;
        m_state = State::running;
        m_retryQueue->fireAllItemsNow();
        processPendingQueue();
    }

    int inFlightRequestCount() const
    {
        std::lock_guard lock(m_lock);
        return static_cast<int>(m_attempted.size()) - m_retryQueue->count();
    }
    int totalRequestCount() const
    {
        std::lock_guard lock(m_lock);
        return static_cast<int>(m_attempted.size() + m_pendingQueue.size());
    }

    void timedQueueHandleItem(QMTimedQueue<Request>&, const Request& request) override
    {
        std::lock_guard lock(m_lock);
        appendPending(request);
        processPendingQueue();
    }

private:
    void appendPending(const Request& request)
    {
        if (std::find(m_pendingQueue.begin(), m_pendingQueue.end(), request) == m_pendingQueue.end())
            m_pendingQueue.push_back(request);
    }

    unsigned* attemptFor(const Request& request)
    {
        for (auto& [key, attempt] : m_attempted)
            if (key == request)
                return &attempt;
        return nullptr;
    }
    const unsigned* attemptFor(const Request& request) const
    {
        return const_cast<QMNSRequestThrottle*>(this)->attemptFor(request);
    }
    void eraseAttempt(const Request& request)
    {
        std::erase_if(m_attempted, [&](const auto& pair) { return pair.first == request; });
    }

    // Up to maxInFlightRequests + 1 requests run at once: the test admits one
    // more while the count equals the maximum, and callers size their limits
    // with that in mind.
    void processPendingQueue()
    {
        while (m_state == State::running && !m_pendingQueue.empty()
            && static_cast<int>(m_attempted.size()) - m_retryQueue->count()
                <= static_cast<int>(m_maxInFlightRequests)) {
            Request request = m_pendingQueue.front();
            if (!attemptFor(request))
                m_attempted.emplace_back(request, 1u);
            m_pendingQueue.erase(m_pendingQueue.begin());
            std::weak_ptr<QMNSRequestThrottle> weakSelf = this->weak_from_this();
            std::weak_ptr<QMNSRequestThrottleDelegate<Request>> weakDelegate = m_delegate;
            m_delegateQueue.addOperation([weakSelf, weakDelegate, request] {
                auto self = weakSelf.lock();
                auto delegate = weakDelegate.lock();
                if (self && delegate)
                    delegate->requestThrottleStartRequest(*self, request);
            });
        }
    }

    mutable std::recursive_mutex m_lock;
    std::vector<Request> m_pendingQueue;
    std::vector<std::pair<Request, unsigned>> m_attempted;
    std::shared_ptr<QMTimedQueue<Request>> m_retryQueue;
    unsigned m_maxInFlightRequests = 10;
    State m_state = State::running;
    std::weak_ptr<QMNSRequestThrottleDelegate<Request>> m_delegate;
    platform::OperationQueue m_delegateQueue;
};
