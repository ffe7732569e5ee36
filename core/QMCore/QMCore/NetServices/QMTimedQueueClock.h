#pragma once
// The time source of the timed queues: the current wall-clock date and
// one-shot timers set for a date. The system clock runs its timers on the
// low-priority background queue; tests give a clock they move by hand, so
// back-off delays are checked without waiting for them.

#include <QDateTime>

#include <functional>
#include <memory>

// A one-shot timer. It calls its handler once the date set last has come,
// unless it is suspended, set again or cancelled first. Any thread.
class QMTimedQueueTimer {
public:
    virtual ~QMTimedQueueTimer() = default;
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

class QMTimedQueueClock {
public:
    virtual ~QMTimedQueueClock() = default;
    virtual QDateTime now() const = 0;
    // A new timer, not armed and not suspended, that calls `handler` from a
    // thread of the clock's choosing.
    virtual std::unique_ptr<QMTimedQueueTimer> makeTimer(std::function<void()> handler) = 0;

    // The wall clock with dispatch timers on the background queue.
    static std::shared_ptr<QMTimedQueueClock> system();
};
