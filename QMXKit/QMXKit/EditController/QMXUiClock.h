#pragma once
// The system's clock over a window clock (platform::UiClock): windows hand
// their throttles and timers the clock their tests move by hand. Blocks and
// timers run on the main thread when the window clock fires them; a block
// due on another queue is run there, with the main thread waiting for it.
//
// Main thread only.

#include "qmxkit_export.h"
#include "core/foundation/Scheduling/QMClock.h"

#include "platform/ui/UiClock.h"

#include <memory>
#include <vector>

class QMXKIT_TESTING_EXPORT QMXUiClock final : public QMClock {
public:
    explicit QMXUiClock(platform::UiClock& clock);
    ~QMXUiClock() override;

    QDateTime now() const override;
    TimePoint monotonicNow() const override;
    void schedule(TimePoint at, std::function<void()> block) override;
    std::unique_ptr<QMClockTimer> makeTimer(std::function<void()> handler) override;
    void runAfter(double seconds, const platform::DispatchQueue& queue, std::function<void()> block) override;
    // Cancels every pending block and lets go of them (a throttle's pending
    // run holds the throttle, which holds this clock). Timers made earlier
    // stay with their owners.
    void cancelAll();

private:
    class Timer;

    void runOnMainAfter(platform::UiClock::Duration delay, std::function<void()> block);

    platform::UiClock& m_clock;
    const platform::UiClock::TimePoint m_start;
    const QDateTime m_startDate;
    std::vector<std::unique_ptr<platform::UiClock::Timer>> m_pending;
    int m_firing = 0;
};
