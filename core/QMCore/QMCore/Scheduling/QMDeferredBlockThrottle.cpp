/*
 * Runs a handler once requests have stopped coming for a full interval. Each request or
 * cancellation raises a number on an internal serial queue, and a timer acts only if the number it
 * was given is still the latest. The handler then goes to the caller's queue.
 */
#include "QMCore/Scheduling/QMDeferredBlockThrottle.h"

QMDeferredBlockThrottle::QMDeferredBlockThrottle(
    Passkey, double interval, platform::DispatchQueue dispatchQueue, Handler handler, std::shared_ptr<QMClock> clock)
    : m_interval(interval)
    , m_publicQueue(std::move(dispatchQueue))
    , m_handler(std::move(handler))
    , m_clock(clock ? std::move(clock) : QMClock::system())
    , m_internalQueue(platform::DispatchQueue::serial(QMDeferredBlockThrottleQueueLabel))
{
}

std::shared_ptr<QMDeferredBlockThrottle> QMDeferredBlockThrottle::create(
    double interval, platform::DispatchQueue dispatchQueue, Handler handler, std::shared_ptr<QMClock> clock)
{
    return std::make_shared<QMDeferredBlockThrottle>(
        Passkey{}, interval, std::move(dispatchQueue), std::move(handler), std::move(clock));
}

void QMDeferredBlockThrottle::scheduleDeferredWork()
{
    const int64_t invocation = m_internalQueue.sync([this] {
        m_scheduled = true;
        return ++m_invocationNumber;
    });
    // A weak reference, so a waiting timer does not keep the throttle alive.
    std::weak_ptr<QMDeferredBlockThrottle> weakSelf = weak_from_this();
    m_clock->runAfter(m_interval, m_internalQueue, [weakSelf, invocation] {
        if (std::shared_ptr<QMDeferredBlockThrottle> self = weakSelf.lock())
            self->check(invocation);
    });
}

void QMDeferredBlockThrottle::check(int64_t invocation)
{
    // Runs on the internal queue, where the timer fires, so the state is read directly; a sync
    // onto that queue from here would deadlock.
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

void QMDeferredBlockThrottle::executeNowIfScheduled()
{
    // Cancelling first stops the pending timer from running the handler again. The handler runs on
    // the calling thread, not on the public queue.
    if (cancelWork() && m_handler)
        m_handler();
}
