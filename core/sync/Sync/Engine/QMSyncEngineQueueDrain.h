#pragma once
// Waiting, without blocking a thread, for the work an operation queue holds
// now: how a stopping engine and its collaborators learn that their
// cancelled and running operations have let go of the store.

#include "platform/dispatch/OperationQueue.h"

#include <functional>

// Adds to `queue` an operation that runs `done` once every operation the
// queue holds now has finished, its completion block included. Operations
// added later are not waited for. Nothing runs while the queue is
// suspended.
void QMSyncAfterQueuedOperations(platform::OperationQueue& queue, std::function<void()> done);
