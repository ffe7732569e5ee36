#pragma once
// The wait between upload attempts: 2 seconds after the first failure,
// doubling with every further one up to an hour. A success allows the next
// attempt at once but keeps the exponent, so the failure after it continues
// the series where it stopped (2, 4, 8, success, 16).

#include "qmcoresync_export.h"
#include "core/foundation/Scheduling/QMClock.h"

#include <QDateTime>

#include <algorithm>
#include <cstdint>

struct QMCORESYNC_EXPORT ExponentialBackoffTimer {
    explicit ExponentialBackoffTimer(const QMClock& clock)
        : next(clock.monotonicNow())
        , nextDate(clock.now())
    {
    }

    void recordFailure(const QMClock& clock);
    void recordSuccess(const QMClock& clock);

    std::int64_t delay = 0; // seconds
    std::int64_t exponent = 1;
    std::int64_t initialDelay = 0;
    std::int64_t minimumDelay = 2;
    std::int64_t maximumDelay = 3600;
    QMClock::TimePoint next;
    QDateTime nextDate;
};
