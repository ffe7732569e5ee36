#pragma once
// The throttles' clock over a window clock (platform::UiClock): windows
// hand their throttles the clock their tests move by hand. A block due on
// the main queue runs when the window clock fires it; one due on another
// queue is run there, with the main thread waiting for it.
//
// Main thread only.

#include "QMCore/Timing/QMTimingClock.h"

#include "platform/ui/UiClock.h"

#include <memory>
#include <vector>

class QMXUiTimingClock final : public QMTimingClock {
public:
    explicit QMXUiTimingClock(platform::UiClock& clock);
    ~QMXUiTimingClock() override;

    QDateTime now() const override;
    void runAfter(double seconds, const platform::DispatchQueue& queue, std::function<void()> block) override;
    // Cancels every pending block and lets go of them (a throttle's pending
    // run holds the throttle, which holds this clock).
    void cancelAll();

private:
    platform::UiClock& m_clock;
    const platform::UiClock::TimePoint m_start;
    const QDateTime m_startDate;
    std::vector<std::unique_ptr<platform::UiClock::Timer>> m_timers;
    int m_firing = 0;
};
