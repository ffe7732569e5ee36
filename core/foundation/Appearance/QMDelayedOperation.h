#pragma once
// Adding an operation to a queue after a delay.

#include "qmcorefoundation_export.h"
#include "platform/dispatch/OperationQueue.h"

#include <functional>

// Adds `block` to `queue` as a new operation once `seconds` have passed
// (never synchronously, even for 0); nothing happens for an empty block. Any
// thread. `queue` must outlive the delay (OperationQueue::main() always does).
QMCOREFOUNDATION_EXPORT void addOperationAfterDelay(
    platform::OperationQueue& queue, double seconds, std::function<void()> block);
