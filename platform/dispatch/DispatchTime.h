#pragma once
// Time limits for the blocking waits of this library.

#include <chrono>

namespace platform {

// Pass as a timeout to wait without a limit.
inline constexpr std::chrono::nanoseconds DispatchForever = std::chrono::nanoseconds::max();

// The steady-clock instant `timeout` after now, saturating instead of
// overflowing for very long timeouts; negative timeouts mean "now".
inline std::chrono::steady_clock::time_point dispatchDeadline(std::chrono::nanoseconds timeout)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point now = Clock::now();
    if (timeout <= std::chrono::nanoseconds::zero())
        return now;
    const auto room = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::time_point::max() - now);
    if (timeout >= room)
        return Clock::time_point::max();
    return now + std::chrono::duration_cast<Clock::duration>(timeout);
}

} // namespace platform
