#include "QMCore/ModelExtensions/Debouncer.h"

#include "QMCore/Scheduling/QMBlockTimer.h"

#include <utility>

Debouncer::Debouncer(double interval, platform::DispatchQueue dispatchQueue, Action action)
    : m_interval(interval), m_dispatchQueue(std::move(dispatchQueue)), m_action(std::move(action))
{
}

std::shared_ptr<Debouncer> Debouncer::create(double interval, platform::DispatchQueue dispatchQueue, Action action)
{
    return std::shared_ptr<Debouncer>(new Debouncer(interval, std::move(dispatchQueue), std::move(action)));
}

Debouncer::~Debouncer() = default;

void Debouncer::schedule()
{
    if (m_timer)
        m_timer->invalidate();
    m_timer.clear();
    // The block keeps the debouncer alive until the timer fires or is
    // replaced (an invalidated timer drops its block with itself).
    std::shared_ptr<Debouncer> self = shared_from_this();
    m_timer = QMBlockTimer::scheduledTimerWithTimeInterval(m_interval, [self] {
        if (self->m_action)
            self->m_action();
    });
}

bool Debouncer::isPending() const
{
    return m_timer && m_timer->isValid();
}
