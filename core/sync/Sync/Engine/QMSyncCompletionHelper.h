#pragma once
// A one-shot tracker that tells a caller when the parts of a sync pass it
// waits for have ended, with one status: new data, no data, or failed. It
// gives up after its time-out (28 s) with `failed`. It reports at most once,
// and only once armed by start().
//
// Life: created → observe()/addCallback() → start() (arms the time-out) →
// done, by finish() once every observed part has finished, or by the
// time-out, whichever comes first; then its delegate is told.
//
// Thread safety: every field is kept under the helper's lock; observe()
// runs on the requesting code's queue, record() on the engine's, finish()
// and the time-out on the main queue. Callbacks and the delegate are called
// outside the lock: normally on the main queue, after a time-out on the
// calling queue (the main queue when the request came from none).

#include "qmcoresync_export.h"
#include "core/foundation/Scheduling/QMClock.h"
#include "core/sync/Sync/Engine/QMSyncCompletionHelperTypes.h"

#include "platform/foundation/Executor.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

class QMSyncCompletionHelper;

class QMCORESYNC_TESTING_EXPORT QMSyncCompletionHelperDelegate {
public:
    virtual ~QMSyncCompletionHelperDelegate() = default;
    // Called once, when `helper` is done.
    virtual void completionHelperDidFinish(QMSyncCompletionHelper& helper) = 0;
};

class QMCORESYNC_TESTING_EXPORT QMSyncCompletionHelper : public std::enable_shared_from_this<QMSyncCompletionHelper> {
public:
    using Callback = std::function<void(QMSyncCompletionHelperStatus)>;
    static constexpr double defaultTimeoutDuration = 28.0;

    // `clock` times the time-out; the wall clock unless a test gives its own.
    static std::shared_ptr<QMSyncCompletionHelper> create(
        std::weak_ptr<QMSyncCompletionHelperDelegate> delegate, std::shared_ptr<QMClock> clock = QMClock::system());

    QMSyncCompletionHelper(const QMSyncCompletionHelper&) = delete;
    QMSyncCompletionHelper& operator=(const QMSyncCompletionHelper&) = delete;

    // Waits for `type` as well.
    void observe(QMSyncCompletionHelperType type);
    // Called in the order added. Add callbacks before start().
    void addCallback(Callback callback);
    // Where a time-out is reported; an empty executor reports on the main
    // queue.
    void setCallingQueue(platform::Executor queue);
    double timeoutDuration() const;
    void setTimeoutDuration(double seconds);

    // Arms the helper: the time-out fires after timeoutDuration seconds.
    // Starting an armed or done helper does nothing. The engine calls it on
    // the main queue.
    void start();

    // A finished type is recorded only when observed; data and errors are
    // always recorded (a later error replaces an earlier one). Then, when
    // every observed type has finished, finish() is scheduled on the main
    // queue. Any thread.
    void record(const QMSyncCompletionHelperEvent& event);

    // Reports the status to every callback and tells the delegate — only
    // while armed; otherwise nothing. Main queue.
    void finish();

    // What the helper has recorded so far.
    std::set<QMSyncCompletionHelperType> observedTypes() const;
    std::set<QMSyncCompletionHelperType> finishedTypes() const;
    bool receivedData() const;
    std::optional<QMError> pullError() const;
    bool isArmed() const;
    // True when the observed parts have all finished (also when none is
    // observed).
    bool allWorkFinished() const;

private:
    QMSyncCompletionHelper(std::weak_ptr<QMSyncCompletionHelperDelegate> delegate, std::shared_ptr<QMClock> clock);

    // The time-out: disarms, then reports `failed` on the calling queue.
    void timeout();
    void reportTimeout();
    void tellDelegate();

    const std::weak_ptr<QMSyncCompletionHelperDelegate> m_delegate;
    const std::shared_ptr<QMClock> m_clock;

    mutable std::mutex m_lock;
    std::vector<Callback> m_callbackBlocks;
    std::set<QMSyncCompletionHelperType> m_observedTypes;
    std::set<QMSyncCompletionHelperType> m_finishedTypes;
    bool m_receivedData = false;
    std::optional<QMError> m_pullError;
    // Present while armed.
    std::unique_ptr<QMClockTimer> m_timer;
    bool m_started = false;
    platform::Executor m_callingQueue;
    double m_timeoutDuration = defaultTimeoutDuration;
};
