#include "QMCore/Timing/QMBlockThrottle.h"

#include <algorithm>

QMBlockThrottle::QMBlockThrottle(Passkey, platform::DispatchQueue dispatchQueue, double workInterval, WorkBlock workBlock,
    std::shared_ptr<QMTimingClock> clock)
    : m_workBlock(std::move(workBlock))
    , m_dispatchQueue(std::move(dispatchQueue))
    , m_clock(clock ? std::move(clock) : QMTimingClock::system())
    , m_timeInterval(workInterval)
{
}

std::shared_ptr<QMBlockThrottle> QMBlockThrottle::create(platform::DispatchQueue dispatchQueue, double workInterval,
    WorkBlock workBlock, std::shared_ptr<QMTimingClock> clock)
{
    return std::make_shared<QMBlockThrottle>(
        Passkey{}, std::move(dispatchQueue), workInterval, std::move(workBlock), std::move(clock));
}

void QMBlockThrottle::scheduleWork()
{
    std::lock_guard lock(m_lock);
    const int64_t generation = m_cancellationGeneration;
    if (m_isScheduled)
        return;
    m_isScheduled = true;
    if (m_isExecutingWorkBlock)
        return; // the run under way re-arms when it ends

    const double interval = m_timeInterval.read();
    double delay = 0;
    if (m_alwaysDelay.read()) {
        delay = interval;
    } else if (!m_lastRun.isNull()) {
        const double sinceLastRun = m_lastRun.msecsTo(m_clock->now()) / 1000.0;
        delay = std::max(0.0, interval - sinceLastRun);
    }
    m_clock->runAfter(delay, m_dispatchQueue, [self = shared_from_this(), generation] { self->timerFired(generation); });
}

void QMBlockThrottle::timerFired(int64_t generation)
{
    int64_t current;
    {
        std::lock_guard lock(m_lock);
        current = m_cancellationGeneration;
    }
    if (current == generation)
        executeWork();
}

void QMBlockThrottle::executeWork()
{
    {
        std::lock_guard lock(m_lock);
        m_isExecutingWorkBlock = true;
        m_isScheduled = false;
    }
    if (m_workBlock)
        m_workBlock();
    std::lock_guard lock(m_lock);
    m_isExecutingWorkBlock = false;
    m_lastRun = m_clock->now();
    if (m_isScheduled) {
        m_isScheduled = false;
        scheduleWork();
    }
}

bool QMBlockThrottle::cancelScheduledWork()
{
    std::lock_guard lock(m_lock);
    ++m_cancellationGeneration;
    const bool wasScheduled = m_isScheduled;
    m_isScheduled = false;
    return wasScheduled;
}

void QMBlockThrottle::executeNowIfScheduled()
{
    if (cancelScheduledWork())
        executeWork();
}

double QMBlockThrottle::timeInterval() const { return m_timeInterval.read(); }
void QMBlockThrottle::setTimeInterval(double seconds) { m_timeInterval.write(seconds); }
bool QMBlockThrottle::alwaysDelay() const { return m_alwaysDelay.read(); }
void QMBlockThrottle::setAlwaysDelay(bool alwaysDelay) { m_alwaysDelay.write(alwaysDelay); }

bool QMBlockThrottle::isScheduled() const
{
    std::lock_guard lock(m_lock);
    return m_isScheduled;
}

QDateTime QMBlockThrottle::lastRun() const
{
    std::lock_guard lock(m_lock);
    return m_lastRun;
}

void QMBlockThrottle::setLastRun(const QDateTime& lastRun)
{
    std::lock_guard lock(m_lock);
    m_lastRun = lastRun;
}

int64_t QMBlockThrottle::cancellationGeneration() const
{
    std::lock_guard lock(m_lock);
    return m_cancellationGeneration;
}

void QMBlockThrottle::setCancellationGeneration(int64_t generation)
{
    std::lock_guard lock(m_lock);
    m_cancellationGeneration = generation;
}
