#include "QMXKit/EditController/QMXUiTimingClock.h"

#include <algorithm>
#include <cmath>

QMXUiTimingClock::QMXUiTimingClock(platform::UiClock& clock)
    : m_clock(clock), m_start(clock.now()), m_startDate(QDateTime::currentDateTimeUtc())
{
}

QMXUiTimingClock::~QMXUiTimingClock() = default;

QDateTime QMXUiTimingClock::now() const
{
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(m_clock.now() - m_start);
    return m_startDate.addMSecs(elapsed.count());
}

void QMXUiTimingClock::runAfter(double seconds, const platform::DispatchQueue& queue, std::function<void()> block)
{
    // Timers that have fired are done with; never the one firing now.
    if (m_firing == 0) {
        m_timers.erase(
            std::remove_if(m_timers.begin(), m_timers.end(), [](const auto& timer) { return !timer->isActive(); }),
            m_timers.end());
    }
    const auto delay = platform::UiClock::Duration(qint64(std::llround(std::max(0.0, seconds) * 1000)));
    m_timers.push_back(m_clock.schedule(delay, nullptr, [this, queue, block = std::move(block)] {
        ++m_firing;
        if (queue == platform::DispatchQueue::main())
            block();
        else
            queue.sync(block);
        --m_firing;
    }));
}

void QMXUiTimingClock::cancelAll()
{
    m_timers.clear();
}
