// The block throttle: an immediate first run, folding later requests into one, and its timer.
#include "core/foundation/Scheduling/QMBlockThrottle.h"

#include <algorithm>
#include <utility>

QMBlockThrottle::QMBlockThrottle(Passkey, platform::DispatchQueue dispatchQueue, double workInterval,
    WorkBlock workBlock, std::shared_ptr<QMClock> clock)
    : m_workBlock(std::move(workBlock))
    , m_dispatchQueue(std::move(dispatchQueue))
    , m_clock(clock ? std::move(clock) : QMClock::system())
    , m_timeInterval(workInterval)
{
}

std::shared_ptr<QMBlockThrottle> QMBlockThrottle::create(
    platform::DispatchQueue dispatchQueue, double workInterval, WorkBlock workBlock, std::shared_ptr<QMClock> clock)
{
    return std::make_shared<QMBlockThrottle>(
        Passkey {}, std::move(dispatchQueue), workInterval, std::move(workBlock), std::move(clock));
}

double QMBlockThrottle::delayAfter(const QDateTime& lastRun, const QDateTime& now) const
{
    const double interval = m_timeInterval.read();
    if (m_alwaysDelay.read())
        return interval;
    if (lastRun.isNull())
        return 0;
    return std::max(0.0, interval - lastRun.msecsTo(now) / 1000.0);
}

void QMBlockThrottle::startTimer(const Arming& arming)
{
    m_clock->runAfter(arming.delay, m_dispatchQueue,
        [self = shared_from_this(), generation = arming.generation] { self->timerFired(generation); });
}

void QMBlockThrottle::scheduleWork()
{
    const QDateTime now = m_clock->now();
    const std::optional<Arming> arming = m_state.access([&](State& state) -> std::optional<Arming> {
        if (state.isScheduled)
            return std::nullopt;
        state.isScheduled = true;
        if (state.isExecutingWorkBlock)
            return std::nullopt; // the run under way re-arms when it ends
        return Arming { delayAfter(state.lastRun, now), state.cancellationGeneration };
    });
    // Outside the lock: a clock may run the block at once.
    if (arming)
        startTimer(*arming);
}

void QMBlockThrottle::timerFired(int64_t generation)
{
    if (m_state.read().cancellationGeneration == generation)
        executeWork();
}

void QMBlockThrottle::executeWork()
{
    m_state.access([](State& state) {
        state.isExecutingWorkBlock = true;
        state.isScheduled = false;
    });
    if (m_workBlock)
        m_workBlock();
    const QDateTime now = m_clock->now();
    // A request folded in while the work ran stays scheduled and arms its
    // timer in the same step, so no other request arms a second one.
    const std::optional<Arming> arming = m_state.access([&](State& state) -> std::optional<Arming> {
        state.isExecutingWorkBlock = false;
        state.lastRun = now;
        if (!state.isScheduled)
            return std::nullopt;
        return Arming { delayAfter(state.lastRun, now), state.cancellationGeneration };
    });
    if (arming)
        startTimer(*arming);
}

bool QMBlockThrottle::cancelScheduledWork()
{
    return m_state.access([](State& state) {
        ++state.cancellationGeneration;
        return std::exchange(state.isScheduled, false);
    });
}

void QMBlockThrottle::executeNowIfScheduled()
{
    if (cancelScheduledWork())
        executeWork();
}

double QMBlockThrottle::timeInterval() const
{
    return m_timeInterval.read();
}
void QMBlockThrottle::setTimeInterval(double seconds)
{
    m_timeInterval.write(seconds);
}
bool QMBlockThrottle::alwaysDelay() const
{
    return m_alwaysDelay.read();
}
void QMBlockThrottle::setAlwaysDelay(bool alwaysDelay)
{
    m_alwaysDelay.write(alwaysDelay);
}
bool QMBlockThrottle::isScheduled() const
{
    return m_state.read().isScheduled;
}
QDateTime QMBlockThrottle::lastRun() const
{
    return m_state.read().lastRun;
}
void QMBlockThrottle::setLastRun(const QDateTime& lastRun)
{
    m_state.access([&](State& state) { state.lastRun = lastRun; });
}
int64_t QMBlockThrottle::cancellationGeneration() const
{
    return m_state.read().cancellationGeneration;
}
void QMBlockThrottle::setCancellationGeneration(int64_t generation)
{
    m_state.access([&](State& state) { state.cancellationGeneration = generation; });
}
