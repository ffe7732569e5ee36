#pragma once
// Lets a test (or any code on the main thread) wait for work that completes
// on the main queue without a running event loop of its own.

#include "platform_dispatch_export.h"
#include <chrono>
#include <functional>

namespace platform {

// Processes the Qt event loop (when a QCoreApplication exists) and the main
// queue on the calling thread, which must be the main thread, until `done`
// returns true or `timeout` has passed. Returns true when `done` became
// true, false on timeout.
PLATFORM_DISPATCH_EXPORT bool runMainQueueUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);

// The same until every block queued on the main queue before the call has
// run (main queues are served in order): what a test waits for when the work
// it looks at next hops there. False on timeout.
PLATFORM_DISPATCH_EXPORT bool runMainQueueUntilCaughtUp(std::chrono::milliseconds timeout);

} // namespace platform
