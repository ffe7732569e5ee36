#pragma once
// A counting semaphore. Copies refer to the same semaphore.

#include "platform_dispatch_export.h"
#include "platform/dispatch/DispatchTime.h"

#include <chrono>
#include <memory>

namespace platform {

class PLATFORM_DISPATCH_EXPORT DispatchSemaphore {
public:
    // A negative initial value is a fatal programming error.
    explicit DispatchSemaphore(long initialValue = 0);

    // Increments the count, waking one waiter.
    void signal() const;

    // Decrements the count, waiting while it is zero. Returns true when it
    // decremented, false when `timeout` passed first (count unchanged).
    bool wait(std::chrono::nanoseconds timeout = DispatchForever) const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace platform
