#pragma once
// The one time source of the system's waits (timed retry queues, request
// and block throttles, the log upload queue, windows' throttled saves): the
// wall clock, a monotonic clock for back-off that a change of the system
// date cannot move, blocks run once a monotonic time has come or on a queue
// after a delay, and one-shot timers set for a wall-clock date. The system
// clock runs its blocks and timers on the low-priority background queue;
// windows use the kit's clock over their window clock; tests give a clock
// they move by hand (`tests/QMFakeClock.h`), so delays are checked without
// waiting for them. Code that is handed no clock reads the wall clock
// through the shorthands below, which a test moves with
// platform::WallClock::Override (or FakeClock::followedByWallClock()).

#include "qmcorefoundation_export.h"
#include <QDate>
#include <QDateTime>

namespace platform {
class DispatchQueue;
}

#include <chrono>
#include <functional>
#include <memory>

// A one-shot timer. It calls its handler once the date set last has come,
// unless it is suspended, set again or cancelled first. Any thread.
class QMCOREFOUNDATION_EXPORT QMClockTimer {
public:
    virtual ~QMClockTimer() = default;
    // Arms the timer for `fireDate` (a date in the past fires at once),
    // replacing the date set before.
    virtual void setFireDate(const QDateTime& fireDate) = 0;
    // A suspended timer keeps its date but does not fire; resume() fires it
    // at once when the date has passed meanwhile.
    virtual void suspend() = 0;
    virtual void resume() = 0;
    // Stops the timer for good.
    virtual void cancel() = 0;
};

class QMCOREFOUNDATION_EXPORT QMClock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    virtual ~QMClock() = default;
    // The wall clock, in UTC.
    virtual QDateTime now() const = 0;
    virtual TimePoint monotonicNow() const = 0;
    // Runs `block` once `at` has come, on a thread of the clock's choosing;
    // the block is kept (with what it holds) until then.
    virtual void schedule(TimePoint at, std::function<void()> block) = 0;
    // A new timer, not armed and not suspended, that calls `handler` from a
    // thread of the clock's choosing.
    virtual std::unique_ptr<QMClockTimer> makeTimer(std::function<void()> handler) = 0;
    // Runs `block` on `queue` once `seconds` have passed (zero or negative:
    // as soon as the queue takes it). By default a block scheduled on this
    // clock enters the queue and waits for it there; the system clock hands
    // the block to the queue after the delay.
    virtual void runAfter(double seconds, const platform::DispatchQueue& queue, std::function<void()> block);

    // platform::WallClock::nowUtc(), steady_clock, dispatch timers on the
    // background queue, and dispatch_after_seconds().
    static std::shared_ptr<QMClock> system();

    // The wall clock of code that is handed no clock (platform::WallClock):
    // now in UTC, now in the system's time zone, the local date, and now as
    // milliseconds since 1970.
    static QDateTime currentDateUtc();
    static QDateTime currentDateLocal();
    static QDate today();
    static qint64 currentMSecsSinceEpoch();
};
