#pragma once
// The sync engine's bookkeeping of completion observers: one
// QMSyncCompletionHelper per caller that asked to hear when its sync has
// finished, registered here, told which kinds of work to wait for while
// the caller's action runs, fed with the data, errors and finished kinds
// the feed, journal and engine code report, and dropped once it has
// completed (all its work finished, or after 28 seconds).
//
// Thread safety: the list of pending observers and the active observer are
// kept under this object's lock; the registration routines run on the
// caller's thread, the note… calls on the queues of the feed puller, the
// journal updater and the engine. Observers complete on the main queue (a
// time-out on the caller's operation queue). Create it with create(): it is
// its observers' delegate and is held weakly by them.

#include "qmcoresync_export.h"
#include "core/foundation/Scheduling/QMClock.h"
#include "core/sync/Sync/Engine/QMSyncCompletionHelper.h"

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class QMCORESYNC_TESTING_EXPORT QMSyncCompletionObservers
    : public QMSyncCompletionHelperDelegate,
      public std::enable_shared_from_this<QMSyncCompletionObservers> {
public:
    using Completion = std::function<void(QMSyncCompletionHelperStatus)>;

    // `engineOperationCount` answers how many operations the engine's queue
    // holds; `clock` times the observers' time-outs.
    static std::shared_ptr<QMSyncCompletionObservers> create(
        std::function<int()> engineOperationCount, std::shared_ptr<QMClock> clock = QMClock::system());

    // Registers an observer around `action`: while the action runs, the
    // entry points it calls add the work they start (observeActive). The
    // observer's time-out is armed on the main queue; it reports on the
    // caller's operation queue.
    void trackCompletion(const std::function<void()>& action, Completion completion);
    // Waits for the end of the current sync pass (Overall); with an empty
    // engine queue `completion` runs at once with noData and nothing is
    // registered.
    void observeNextSyncCompletion(Completion completion);

    // Called by the engine's entry points: the observer of the action that
    // is running now (if any) waits for `type` too.
    void observeActive(QMSyncCompletionHelperType type);

    // Data arrived / a pull failed / a kind of work finished: recorded on
    // every pending observer, in list order; each that has all its work
    // finished then completes on the main queue.
    void notePullReceivedData();
    void notePullError(const QMError& error);
    void completePullHelpers(QMSyncCompletionHelperType finished);

    // Removes `helper` (the first entry that is the same object); one not
    // in the list is ignored.
    void completionHelperDidFinish(QMSyncCompletionHelper& helper) override;

    std::vector<std::shared_ptr<QMSyncCompletionHelper>> pullCompletionHelpers() const;
    std::shared_ptr<QMSyncCompletionHelper> activePullCompletionObserver() const;

private:
    QMSyncCompletionObservers(std::function<int()> engineOperationCount, std::shared_ptr<QMClock> clock);

    std::shared_ptr<QMSyncCompletionHelper> makeObserver(Completion completion);
    // Records the caller's operation queue and arms the time-out on the main
    // queue.
    static void armFromCaller(const std::shared_ptr<QMSyncCompletionHelper>& observer);
    void recordOnEveryObserver(const QMSyncCompletionHelperEvent& event);

    const std::function<int()> m_engineOperationCount;
    const std::shared_ptr<QMClock> m_clock;

    mutable std::mutex m_lock;
    std::vector<std::shared_ptr<QMSyncCompletionHelper>> m_pullCompletionHelpers;
    std::shared_ptr<QMSyncCompletionHelper> m_activePullCompletionObserver;
};
