// The upload backoff: recording failures that double the wait from 2 seconds up to an hour, and
// successes.
#include "core/sync/EncryptedLogs/ExponentialBackoffTimer.h"

void ExponentialBackoffTimer::recordFailure(const QMClock& clock)
{
    // The power stops growing once it passes the ceiling, so no exponent
    // overflows it.
    std::int64_t power = 1;
    for (std::int64_t i = 0; i < exponent && power <= maximumDelay; ++i)
        power *= minimumDelay;
    delay = std::min(power, maximumDelay);
    ++exponent;
    next = clock.monotonicNow() + std::chrono::seconds(delay);
    nextDate = clock.now().addSecs(delay);
}

void ExponentialBackoffTimer::recordSuccess(const QMClock& clock)
{
    delay = initialDelay;
    next = clock.monotonicNow();
    nextDate = clock.now();
}
