// Concurrency helpers: delayed blocks in seconds, running an operation to completion, waiting for a
// queue marker.
#include "core/foundation/Scheduling/QMDispatchAfter.h"

#include "platform/dispatch/DispatchSemaphore.h"

#include <cmath>
#include <cstdint>
#include <limits>

std::chrono::nanoseconds QMNanosecondsFromSeconds(double seconds)
{
    const double nanoseconds = seconds * 1e9;
    if (std::isnan(nanoseconds))
        return std::chrono::nanoseconds::zero();
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    constexpr double limit = 9223372036854775808.0;
    if (nanoseconds >= limit)
        return std::chrono::nanoseconds::max();
    if (nanoseconds <= -limit)
        return std::chrono::nanoseconds::min();
    return std::chrono::nanoseconds(static_cast<int64_t>(nanoseconds));
}

void dispatch_after_seconds(double delay, const platform::DispatchQueue& queue, std::function<void()> block)
{
    queue.after(QMNanosecondsFromSeconds(delay), std::move(block));
}

void runAsync(const std::shared_ptr<platform::Operation>& operation, std::function<void()> continuation)
{
    std::function<void()> previous = operation->completionBlock();
    operation->setCompletionBlock([previous = std::move(previous), continuation = std::move(continuation)] {
        if (previous)
            previous();
        continuation();
    });
    operation->start();
}

void runAsync(const std::shared_ptr<platform::Operation>& operation)
{
    platform::DispatchSemaphore finished;
    runAsync(operation, [finished] { finished.signal(); });
    finished.wait();
}

void waitUntilAllOperationsAreFinished(platform::OperationQueue& queue, std::function<void()> continuation)
{
    // The continuation rides on the completion block, which runs whether or
    // not the marker was cancelled, so a queue-wide cancel cannot strand the
    // caller.
    auto marker = platform::BlockOperation::create([] {});
    marker->setCompletionBlock(std::move(continuation));
    queue.addOperation(marker);
}

void waitUntilAllOperationsAreFinished(platform::OperationQueue& queue)
{
    platform::DispatchSemaphore reached;
    waitUntilAllOperationsAreFinished(queue, [reached] { reached.signal(); });
    reached.wait();
}
