#pragma once
// A deferring coalescer: every request restarts a wait of one interval, and
// the handler runs once, on the public queue, when an interval has passed
// without a new request. With a maximum delay, a run also comes at the
// latest that long after the first request it serves, however often the
// requests keep coming (a steady stream would otherwise put it off for
// good).
//
// Create with create(). A pending check holds the throttle weakly: a throttle
// released while waiting never runs its handler. All members may be called
// from any thread except the throttle's private queue.

#include "qmcorefoundation_export.h"
#include "core/foundation/Scheduling/QMClock.h"

#include "platform/dispatch/DispatchQueue.h"

#include <cstdint>
#include <functional>
#include <memory>

inline const QString QMDeferredBlockThrottleQueueLabel = QStringLiteral("com.quillmarkapp.deferredblock");

class QMCOREFOUNDATION_EXPORT QMDeferredBlockThrottle : public std::enable_shared_from_this<QMDeferredBlockThrottle> {
    struct Passkey {
        explicit Passkey() = default;
    };

public:
    using Handler = std::function<void()>;

    QMDeferredBlockThrottle(Passkey, double interval, platform::DispatchQueue dispatchQueue, Handler handler,
        std::shared_ptr<QMClock> clock, double maximumDelay = 0);
    QMDeferredBlockThrottle(const QMDeferredBlockThrottle&) = delete;
    QMDeferredBlockThrottle& operator=(const QMDeferredBlockThrottle&) = delete;

    // `clock` (null: the system clock) runs the waits. `maximumDelay`
    // (seconds; 0: none) bounds the wait from the first pending request.
    static std::shared_ptr<QMDeferredBlockThrottle> create(double interval, platform::DispatchQueue dispatchQueue,
        Handler handler, std::shared_ptr<QMClock> clock = nullptr, double maximumDelay = 0);

    // Requests a run `interval` seconds from now, pushing back any pending one.
    void scheduleDeferredWork();
    // Drops the pending run; answers whether one was pending.
    bool cancelWork();
    // When a run was pending, calls the handler now on the calling thread.
    void executeNowIfScheduled();
    // Whether a run is pending (nothing changes).
    bool isScheduled() const;

    double interval() const { return m_interval; }
    double maximumDelay() const { return m_maximumDelay; }
    platform::DispatchQueue publicQueue() const { return m_publicQueue; }

private:
    void check(int64_t invocation);

    const double m_interval;
    const double m_maximumDelay;
    const platform::DispatchQueue m_publicQueue;
    const Handler m_handler;
    const std::shared_ptr<QMClock> m_clock;
    // Guarded by m_internalQueue.
    int64_t m_invocationNumber = 0;
    const platform::DispatchQueue m_internalQueue;
    bool m_scheduled = false;
    // When the first request of the pending run came.
    QMClock::TimePoint m_firstPendingRequest;
};
