#pragma once
// The sync engine as the sync front end (QMSyncer) and the journal code see
// it: one engine per signed-in web session, made stopped, started and stopped
// by the syncer, asked for immediate syncs. The engine's own work (journal
// updater, feed puller, uploads, media) arrives with the engine itself; the
// bodies here are those of an idle engine: nothing runs, nothing is queued,
// every completion and callback is called at once on the caller's thread
// (a pass with no new data), and no media progress is given.

#include "QMCore/NetServices/QMNSMediaDownloadClientRequest.h"
#include "QMCore/NetServices/QMNSProgress.h"
#include "QMCore/Sync/QMSyncCompletionHelperTypes.h"

#include "platform/foundation/QMError.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

// What a pass reports that brought nothing (also every idle answer).
inline constexpr auto QMSyncStatusNoNewData = QMSyncCompletionHelperStatus::noData;

class QMSyncEngine {
public:
    using StatusCallback = std::function<void(QMSyncCompletionHelperStatus)>;
    // Operation queue priorities, as the engine's queue orders them.
    enum class QueuePriority : int { veryLow = -8, low = -4, normal = 0, high = 4, veryHigh = 8 };

    virtual ~QMSyncEngine() = default;

    // ---- Life cycle (called by the syncer) ----

    // Starts the engine; the error says why it could not. Does nothing while
    // the user has opted out of sync.
    virtual QMStatus start();
    // Clears the running flag and cancels the queued work.
    virtual void stop();
    // The running flag, read under the engine's lock.
    virtual bool isRunning() const { return false; }
    // How many operations the engine's queue holds.
    virtual int operationCount() const { return 0; }

    // ---- Immediate syncs ----

    // Runs the journal sync and calls `completion` with its success flag
    // once the journal updater's queue is empty. `completion` runs on the
    // engine's queue, or at once on the caller's thread when nothing runs.
    virtual void syncJournalsNowAndWait(bool forceSync, std::function<void(bool success)> completion);
    virtual void syncJournalsNow(bool forceSync);
    // The same, then `completion` with the pass's status once the journal
    // updater's queue is empty.
    virtual void syncJournalsNow(bool forceSync, StatusCallback completion);
    // An entry pull with its scans; for one journal from a cursor when given.
    virtual void syncEntriesNow(const std::optional<QString>& journalID, const std::optional<QString>& cursor);
    // Adds `block` as one operation to the engine's queue.
    virtual void addOperation(std::function<void()> block);
    // Runs `action` with a new completion tracker as the active observer;
    // `completion` later gets the status of the pass the action started.
    virtual void trackCompletion(std::function<void()> action, StatusCallback completion);
    // Has the queued sync requests processed; `completion` when done.
    virtual void processPendingSyncRequestsNow(std::function<void()> completion);
    // Queues a media download; its progress, none when nothing was queued.
    virtual std::shared_ptr<QMNSProgress> requestMedia(const QMNSMediaDownloadClientRequest& request);
    // `callback` once the next overall sync completes (at once when idle).
    virtual void observeNextSyncCompletion(StatusCallback callback);
    // Reconnects to the background transfer session `identifier`.
    virtual void handleEventsForBackgroundURLSession(const QString& identifier, std::function<void()> completion);
    // Queues a fetch of one entry; with `forceDropLocalState` the server's
    // revision replaces the local entry.
    virtual void enqueueEntryFetch(const QString& journalID, const QString& entryID, std::function<void()> completion,
        QueuePriority priority, bool forceDropLocalState);
    // Resets the journal updater's cursor and starts a journal pass.
    virtual void resetJournalSyncCursor() { }
};
