#pragma once
// A count of outstanding work. Waiters and notify blocks are released when
// the count returns to zero. Copies refer to the same group.

#include "platform_dispatch_export.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/DispatchTime.h"

#include <chrono>
#include <functional>
#include <memory>

namespace platform {

class PLATFORM_DISPATCH_EXPORT DispatchGroup {
public:
    DispatchGroup();

    void enter() const;
    // Leaving more often than entering is a fatal programming error.
    void leave() const;

    // Runs `block` on `queue` as a member of the group (enter, run, leave).
    void async(const DispatchQueue& queue, std::function<void()> block) const;

    // Waits until the group is empty. Returns true when it emptied, false when
    // `timeout` passed first.
    bool wait(std::chrono::nanoseconds timeout = DispatchForever) const;

    // Queues `block` on `queue` once, the next time the group is empty: at
    // once when it is empty now, else after the last leave().
    void notify(const DispatchQueue& queue, std::function<void()> block) const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace platform
