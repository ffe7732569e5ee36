#pragma once
// The time source of the throttles: now, and a block run on a queue once a
// delay has passed. The system clock is the wall clock with dispatch timers;
// windows hand their throttles a clock their tests move by hand, so a
// throttled save is checked without waiting for it.

#include "platform/dispatch/DispatchQueue.h"

#include <QDateTime>

#include <functional>
#include <memory>

class QMTimingClock {
public:
    virtual ~QMTimingClock() = default;
    virtual QDateTime now() const = 0;
    // Runs `block` on `queue` once `seconds` have passed (zero or negative:
    // as soon as the queue takes it).
    virtual void runAfter(double seconds, const platform::DispatchQueue& queue, std::function<void()> block) = 0;

    // QDateTime::currentDateTimeUtc() and dispatch_after_seconds().
    static std::shared_ptr<QMTimingClock> system();
};
