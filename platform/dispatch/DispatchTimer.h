#pragma once
// A timer source: calls a handler on a queue once after a delay (one-shot) or
// every interval (repeating), until cancelled. Ticks that fall due while the
// previous tick's handler has not run yet are merged into it. Leeway is not
// modelled.
//
// Copies refer to the same timer. The timer is cancelled when its last copy
// is released; a handler that captures its own timer keeps it alive until
// cancel().

#include "platform_dispatch_export.h"
#include "platform/dispatch/DispatchQueue.h"

#include <chrono>
#include <functional>
#include <memory>

namespace platform {

class PLATFORM_DISPATCH_EXPORT DispatchTimer {
public:
    enum class Mode { OneShot, Repeating };

    // Creates a stopped timer; start() arms it. A repeating interval below one
    // millisecond is raised to one millisecond.
    DispatchTimer(DispatchQueue queue, std::chrono::nanoseconds interval, Mode mode, std::function<void()> handler);

    static DispatchTimer oneShot(DispatchQueue queue, std::chrono::nanoseconds delay, std::function<void()> handler);
    static DispatchTimer repeating(
        DispatchQueue queue, std::chrono::nanoseconds interval, std::function<void()> handler);

    // Arms the timer: the first tick falls due after the interval, or after
    // `initialDelay` when given (zero: at once). Starting a started or
    // cancelled timer has no effect.
    void start() const;
    void start(std::chrono::nanoseconds initialDelay) const;

    // Stops the timer for good and releases the handler; any thread. Once
    // cancel() has returned no tick starts any more; a handler already running
    // on another thread may still be finishing. Called on the timer's queue
    // (which is serial), no tick runs after it returns.
    void cancel() const;
    bool isCancelled() const;

    DispatchQueue queue() const;
    std::chrono::nanoseconds interval() const;
    Mode mode() const;

private:
    struct State;
    struct Owner;
    std::shared_ptr<Owner> m_owner;
};

} // namespace platform
