#pragma once
// Small concurrency helpers: a delayed block in seconds, running an operation
// to completion, and waiting for an operation queue to reach a marker.

#include "qmcorefoundation_export.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/Operation.h"
#include "platform/dispatch/OperationQueue.h"

#include <chrono>
#include <functional>
#include <memory>

// `seconds` as whole nanoseconds, truncated towards zero. Callers pass finite
// delays that fit; NaN counts as zero and out-of-range values saturate so the
// conversion is always defined.
QMCOREFOUNDATION_EXPORT std::chrono::nanoseconds QMNanosecondsFromSeconds(double seconds);

// Runs `block` on `queue` once `delay` seconds have passed (zero or negative:
// as soon as the queue takes it).
QMCOREFOUNDATION_EXPORT void dispatch_after_seconds(
    double delay, const platform::DispatchQueue& queue, std::function<void()> block);

// Starts `operation` on the calling thread; `continuation` runs exactly once,
// after the operation's earlier completion block (if any), on the thread that
// finishes the operation. An operation that never finishes never continues.
QMCOREFOUNDATION_EXPORT void runAsync(
    const std::shared_ptr<platform::Operation>& operation, std::function<void()> continuation);
// The blocking form: returns once the operation's completion block has run.
QMCOREFOUNDATION_EXPORT void runAsync(const std::shared_ptr<platform::Operation>& operation);

// Appends a marker operation to `queue`; `continuation` runs on the thread
// that finishes the marker. Cancelling the queue's operations does not skip
// the continuation: it runs once the queue reaches the marker. On a queue
// that runs one operation at a time, every operation added before the call has
// finished by then.
QMCOREFOUNDATION_EXPORT void waitUntilAllOperationsAreFinished(
    platform::OperationQueue& queue, std::function<void()> continuation);
// The blocking form. Calling it from an operation of `queue` itself, or on the
// main thread for the main operation queue, would never return.
QMCOREFOUNDATION_EXPORT void waitUntilAllOperationsAreFinished(platform::OperationQueue& queue);
