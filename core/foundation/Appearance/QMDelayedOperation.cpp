// Adding an operation to a queue once a delay has passed, timed on a global dispatch queue.
#include "core/foundation/Appearance/QMDelayedOperation.h"

#include "platform/dispatch/DispatchQueue.h"

#include <chrono>
#include <cmath>

void addOperationAfterDelay(platform::OperationQueue& queue, double seconds, std::function<void()> block)
{
    if (!block)
        return;
    const double clamped = std::isfinite(seconds) && seconds > 0 ? seconds : 0.0;
    const auto delay = std::chrono::nanoseconds(static_cast<long long>(clamped * 1e9));
    platform::DispatchQueue::global(platform::QualityOfService::Default)
        .after(delay, [&queue, block = std::move(block)] { queue.addOperation(block); });
}
