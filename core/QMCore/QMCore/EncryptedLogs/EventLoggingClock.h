#pragma once
// The time source of the upload queue: a monotonic clock for the back-off,
// the wall clock for reported dates and the purge window, and wake-ups at a
// monotonic time. Tests give a clock they move by hand.

#include <QDateTime>

#include <chrono>
#include <functional>
#include <memory>

class EventLoggingClock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    virtual ~EventLoggingClock() = default;
    virtual TimePoint now() const = 0;
    virtual QDateTime currentDate() const = 0;
    // Runs `block` once `at` has come, on a thread of the clock's choosing;
    // the block is kept (with what it holds) until then.
    virtual void schedule(TimePoint at, std::function<void()> block) = 0;

    // steady_clock, the system date and the background dispatch queue.
    static std::shared_ptr<EventLoggingClock> system();
};
