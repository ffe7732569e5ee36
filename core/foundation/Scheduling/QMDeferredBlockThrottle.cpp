// The deferring coalescer: scheduling that restarts the wait, the maximum delay, cancelling and
// running now.
#include "core/foundation/Scheduling/QMDeferredBlockThrottle.h"

#include <algorithm>
#include <utility>

QMDeferredBlockThrottle::QMDeferredBlockThrottle(Passkey, double interval, platform::DispatchQueue dispatchQueue,
    Handler handler, std::shared_ptr<QMClock> clock, double maximumDelay)
    : m_interval(interval)
    , m_maximumDelay(maximumDelay)
    , m_publicQueue(std::move(dispatchQueue))
    , m_handler(std::move(handler))
    , m_clock(clock ? std::move(clock) : QMClock::system())
    , m_internalQueue(platform::DispatchQueue::serial(QMDeferredBlockThrottleQueueLabel))
{
}

std::shared_ptr<QMDeferredBlockThrottle> QMDeferredBlockThrottle::create(double interval,
    platform::DispatchQueue dispatchQueue, Handler handler, std::shared_ptr<QMClock> clock, double maximumDelay)
{
    return std::make_shared<QMDeferredBlockThrottle>(
        Passkey {}, interval, std::move(dispatchQueue), std::move(handler), std::move(clock), maximumDelay);
}

void QMDeferredBlockThrottle::scheduleDeferredWork()
{
    const QMClock::TimePoint now = m_clock->monotonicNow();
    const auto [invocation, delay] = m_internalQueue.sync([this, now] {
        if (!m_scheduled) {
            m_scheduled = true;
            m_firstPendingRequest = now;
        }
        double wait = m_interval;
        if (m_maximumDelay > 0) {
            const double waited = std::chrono::duration<double>(now - m_firstPendingRequest).count();
            wait = std::clamp(m_maximumDelay - waited, 0.0, m_interval);
        }
        return std::pair<int64_t, double>(++m_invocationNumber, wait);
    });
    std::weak_ptr<QMDeferredBlockThrottle> weakSelf = weak_from_this();
    m_clock->runAfter(delay, m_internalQueue, [weakSelf, invocation = invocation] {
        if (std::shared_ptr<QMDeferredBlockThrottle> self = weakSelf.lock())
            self->check(invocation);
    });
}

void QMDeferredBlockThrottle::check(int64_t invocation)
{
    if (m_invocationNumber != invocation)
        return; // a later request or a cancellation came
    m_scheduled = false;
    if (m_handler)
        m_publicQueue.async(m_handler);
}

bool QMDeferredBlockThrottle::cancelWork()
{
    return m_internalQueue.sync([this] {
        const bool wasScheduled = m_scheduled;
        m_scheduled = false;
        ++m_invocationNumber;
        return wasScheduled;
    });
}

bool QMDeferredBlockThrottle::isScheduled() const
{
    return m_internalQueue.sync([this] { return m_scheduled; });
}

void QMDeferredBlockThrottle::executeNowIfScheduled()
{
    if (cancelWork() && m_handler)
        m_handler();
}
