#pragma once
// Runs a piece of work at most once per interval however often it is asked
// for. The first request on an idle throttle runs the work at once
// (asynchronously, on the throttle's queue); requests that arrive while a run
// is pending or under way fold into one further run no earlier than one
// interval after the previous run ended.
//
// Create with create(); a pending timer holds the throttle, so a throttle
// with a pending run lives until that timer has fired. All members may be
// called from any thread.

#include "qmcorefoundation_export.h"
#include "core/foundation/Support/Threadsafe.h"
#include "core/foundation/Scheduling/QMClock.h"

#include "platform/dispatch/DispatchQueue.h"

#include <QDateTime>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QMCOREFOUNDATION_EXPORT QMBlockThrottle : public std::enable_shared_from_this<QMBlockThrottle> {
    struct Passkey {
        explicit Passkey() = default;
    };

public:
    using WorkBlock = std::function<void()>;

    QMBlockThrottle(Passkey, platform::DispatchQueue dispatchQueue, double workInterval, WorkBlock workBlock,
        std::shared_ptr<QMClock> clock);
    QMBlockThrottle(const QMBlockThrottle&) = delete;
    QMBlockThrottle& operator=(const QMBlockThrottle&) = delete;

    // `clock` (null: the system clock) gives the time and runs the timers.
    static std::shared_ptr<QMBlockThrottle> create(platform::DispatchQueue dispatchQueue, double workInterval,
        WorkBlock workBlock, std::shared_ptr<QMClock> clock = nullptr);

    // Requests a run; folded into the pending run when there is one.
    void scheduleWork();
    // Drops the pending run, including a request made during a run under way.
    // Answers whether a run was pending.
    bool cancelScheduledWork();
    // When a run was pending, runs the work now on the calling thread instead.
    // Does not wait for a run already under way on the queue.
    void executeNowIfScheduled();

    // The minimum spacing in seconds between the end of one run and the start
    // of the next; a change takes effect at the next scheduleWork().
    double timeInterval() const;
    void setTimeInterval(double seconds);

    // When true every scheduled run waits the full interval from the request
    // that armed it.
    bool alwaysDelay() const;
    void setAlwaysDelay(bool alwaysDelay);

    // State, for the throttle's own use and for inspection. lastRun is the
    // moment the most recent run ended (null when none has run).
    bool isScheduled() const;
    QDateTime lastRun() const;
    void setLastRun(const QDateTime& lastRun);
    int64_t cancellationGeneration() const;
    void setCancellationGeneration(int64_t generation);

    // One run of the work block on the calling thread.
    void executeWork();

private:
    struct State {
        bool isExecutingWorkBlock = false;
        bool isScheduled = false;
        QDateTime lastRun;
        int64_t cancellationGeneration = 0;
    };
    // A timer to start once the state's lock is let go.
    struct Arming {
        double delay;
        int64_t generation;
    };

    void timerFired(int64_t generation);
    // Seconds from `now` until a run may start after one that ended at
    // `lastRun` (null: none has run).
    double delayAfter(const QDateTime& lastRun, const QDateTime& now) const;
    void startTimer(const Arming& arming);

    const WorkBlock m_workBlock;
    const platform::DispatchQueue m_dispatchQueue;
    const std::shared_ptr<QMClock> m_clock;
    // What changes together stays in one box; the settings have their own.
    // None of them is held while the work or a clock's timer runs.
    Threadsafe<State> m_state { State {} };
    Threadsafe<double> m_timeInterval;
    Threadsafe<bool> m_alwaysDelay { false };
};
