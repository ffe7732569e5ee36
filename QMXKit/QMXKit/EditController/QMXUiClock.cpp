// The system clock behind windows' throttles and timers, running blocks on the main thread or their
// queue.
#include "QMXKit/EditController/QMXUiClock.h"

#include "platform/dispatch/DispatchQueue.h"
#include "core/foundation/Scheduling/QMClock.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// Rounds up so that a block is not due before `at`: 1.2 ms left becomes 2 ms. A time already past
// gives zero, not a negative delay.
platform::UiClock::Duration delayUntil(platform::UiClock::TimePoint at, platform::UiClock::TimePoint now)
{
    return std::max(platform::UiClock::Duration(0), std::chrono::ceil<platform::UiClock::Duration>(at - now));
}

} // namespace

// A wall-clock timer over the window clock: armed as a delay from now, so
// it fires when the window clock has moved that far.
class QMXUiClock::Timer final : public QMClockTimer {
public:
    Timer(QMXUiClock& owner, std::function<void()> handler)
        : m_owner(owner)
        , m_handler(std::make_shared<std::function<void()>>(std::move(handler)))
    {
    }
    ~Timer() override { cancel(); }

    // Replaces any earlier date. While suspended the date is only remembered, and resume() arms
    // it; after cancel() it is ignored.
    void setFireDate(const QDateTime& fireDate) override
    {
        if (m_cancelled)
            return;
        m_fireDate = fireDate;
        rearm();
    }
    // Keeps the fire date, so resume() can arm for it again. If the date passed in the meantime,
    // the delay is then zero.
    void suspend() override
    {
        m_suspended = true;
        m_armed.reset();
    }
    void resume() override
    {
        if (!m_suspended)
            return;
        m_suspended = false;
        rearm();
    }
    // Final: nothing clears m_cancelled, and both setFireDate() and rearm() stop at it.
    void cancel() override
    {
        m_cancelled = true;
        m_armed.reset();
    }

private:
    // Drops the armed timer before anything else, so at most one is armed per object, whatever the
    // checks below decide.
    void rearm()
    {
        m_armed.reset();
        if (m_suspended || m_cancelled || !m_fireDate)
            return;
        // A date 250 ms ahead of the owner's now() gives 250; one 40 ms in the past gives 0.
        const auto delay = platform::UiClock::Duration(std::max<qint64>(0, m_owner.now().msecsTo(*m_fireDate)));
        std::weak_ptr<std::function<void()>> handler = m_handler;
        m_armed = m_owner.m_clock.schedule(delay, nullptr, [this, handler] {
            // One shot: a fired timer waits for a new date.
            m_fireDate.reset();
            // The date is cleared before this call so that the handler can set the next one;
            // cleared afterwards, that new date would be lost to a later suspend and resume. The
            // strong pointer keeps the function alive even if the handler destroys this timer, and
            // no member is touched after the call.
            if (auto strong = handler.lock())
                (*strong)();
        });
    }

    // The clock must outlive its timers, since rearm() reads the time and schedules through this
    // reference.
    QMXUiClock& m_owner;
    std::shared_ptr<std::function<void()>> m_handler;
    std::unique_ptr<platform::UiClock::Timer> m_armed;
    std::optional<QDateTime> m_fireDate;
    bool m_suspended = false;
    bool m_cancelled = false;
};

QMXUiClock::QMXUiClock(platform::UiClock& clock)
    : m_clock(clock)
    , m_start(clock.now())
    , m_startDate(QMClock::currentDateUtc())
{
}

QMXUiClock::~QMXUiClock() = default;

// The date taken at construction plus what the window clock has moved since: after an advance of
// 1500 ms it reads 1.5 s later. Changes to the system's date after construction do not show here.
QDateTime QMXUiClock::now() const
{
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(m_clock.now() - m_start);
    return m_startDate.addMSecs(elapsed.count());
}

QMClock::TimePoint QMXUiClock::monotonicNow() const
{
    return m_clock.now();
}

void QMXUiClock::schedule(TimePoint at, std::function<void()> block)
{
    runOnMainAfter(delayUntil(at, m_clock.now()), std::move(block));
}

std::unique_ptr<QMClockTimer> QMXUiClock::makeTimer(std::function<void()> handler)
{
    return std::make_unique<Timer>(*this, std::move(handler));
}

// A negative delay counts as zero, and seconds are rounded to whole milliseconds: 0.25 becomes
// 250, 0.0004 becomes 0.
void QMXUiClock::runAfter(double seconds, const platform::DispatchQueue& queue, std::function<void()> block)
{
    const auto delay = platform::UiClock::Duration(qint64(std::llround(std::max(0.0, seconds) * 1000)));
    runOnMainAfter(delay, [queue, block = std::move(block)] {
        if (queue == platform::DispatchQueue::main())
            block();
        else
            queue.sync(block);
    });
}

void QMXUiClock::runOnMainAfter(platform::UiClock::Duration delay, std::function<void()> block)
{
    // Blocks that have run are done with; never the one running now.
    if (m_firing == 0) {
        // Without this sweep the list would grow with each scheduled block. It is skipped while a
        // block runs, because erasing that block's timer would destroy the function being
        // executed; a later call made outside any block sweeps instead.
        m_pending.erase(
            std::remove_if(m_pending.begin(), m_pending.end(), [](const auto& timer) { return !timer->isActive(); }),
            m_pending.end());
    }
    m_pending.push_back(m_clock.schedule(delay, nullptr, [this, block = std::move(block)] {
        // A count, not a flag: a block that spins an event loop can let another fire inside it.
        // When the inner one ends the count goes from 2 to 1, and the sweep stays off for the
        // outer one.
        ++m_firing;
        block();
        --m_firing;
    }));
}

void QMXUiClock::cancelAll()
{
    m_pending.clear();
}
