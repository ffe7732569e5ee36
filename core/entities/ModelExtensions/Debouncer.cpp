// The debouncer: its factory, scheduling that restarts a one-shot timer, and whether a run is
// pending.
#include "core/entities/ModelExtensions/Debouncer.h"

#include "core/foundation/Scheduling/QMBlockTimer.h"

#include <QPointer>

#include <utility>

namespace {

// A timer of the event loop, which owns it (and so its block) until it
// fires; the debouncer only watches it.
class BlockTimerWait : public Debouncer::Wait {
public:
    explicit BlockTimerWait(QPointer<QMBlockTimer> timer)
        : m_timer(std::move(timer))
    {
    }
    void cancel() override
    {
        if (m_timer)
            m_timer->invalidate();
    }
    bool isPending() const override { return m_timer && m_timer->isValid(); }

private:
    QPointer<QMBlockTimer> m_timer;
};

} // namespace

Debouncer::Debouncer(double interval, platform::DispatchQueue dispatchQueue, Action action, Waiter waiter)
    : m_interval(interval)
    , m_dispatchQueue(std::move(dispatchQueue))
    , m_action(std::move(action))
    , m_waiter(std::move(waiter))
{
}

std::shared_ptr<Debouncer> Debouncer::create(double interval, platform::DispatchQueue dispatchQueue, Action action)
{
    return create(interval, std::move(dispatchQueue), std::move(action), Waiter());
}

std::shared_ptr<Debouncer> Debouncer::create(
    double interval, platform::DispatchQueue dispatchQueue, Action action, Waiter waiter)
{
    return std::shared_ptr<Debouncer>(
        new Debouncer(interval, std::move(dispatchQueue), std::move(action), std::move(waiter)));
}

Debouncer::~Debouncer()
{
    // Only a wait of our own can still be pending here: an event-loop
    // timer would have kept us alive.
    if (m_wait)
        m_wait->cancel();
}

void Debouncer::schedule()
{
    if (m_wait)
        m_wait->cancel();
    m_wait.reset();
    if (m_waiter) {
        // The wait is ours: holding us strongly would keep us alive for ever.
        m_wait = m_waiter(m_interval, [weak = weak_from_this()] {
            if (const std::shared_ptr<Debouncer> self = weak.lock(); self && self->m_action)
                self->m_action();
        });
        return;
    }
    // The block keeps the debouncer alive until the timer fires or is
    // replaced (an invalidated timer drops its block with itself).
    std::shared_ptr<Debouncer> self = shared_from_this();
    m_wait = std::make_unique<BlockTimerWait>(QMBlockTimer::scheduledTimerWithTimeInterval(m_interval, [self] {
        if (self->m_action)
            self->m_action();
    }));
}

bool Debouncer::isPending() const
{
    return m_wait && m_wait->isPending();
}
