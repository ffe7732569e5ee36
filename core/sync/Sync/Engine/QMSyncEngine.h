#pragma once
// The sync engine: the coordinator of entry and media sync for one
// signed-in web session. The syncer (QMSyncer) makes one per session,
// starts and stops it and forwards to it every request for sync work. The
// engine owns, for its whole life, a serial operation queue on which all
// its sync work runs, a private store context, the crypto service it hands
// to every operation that encrypts or decrypts, and its collaborators
// (feed puller, journal updater, sync-requests processor, deferred-items
// processor, user-key fetcher, entry upload and media clients).
//
// Besides the entry points below, the engine starts work by itself while
// running: on saves of entries, journals and unread markers, on polls, on
// network-path changes and on changes of the cellular setting for media
// and of the optimizeDeviceStorage preference.
//
// Every entry point and trigger first checks whether sync is off (the user
// opted out, or sync is paused) and then whether the engine runs; calls
// made while it does not are logged and do nothing else.
//
// Threads: entry points may be called from any thread; they enqueue work
// and return, except stop(), which cancels and invalidates synchronously.
//
// A caller that waits for a pass (trackCompletion, observeNextSyncCompletion
// and the entry points with a completion) hears its end once the engine has
// also settled: the operations on its queue have run, the uploads under
// way have their replies applied, and what the engine applied is saved.
//
// A default-constructed engine (for test doubles of the syncer's callers)
// has no session: it never runs, and its entry points answer as a stopped
// engine does, calling completions at once with "no new data".

#include "qmcoresync_export.h"
#include "core/entities/Entries/Media/QMMediaDownloadRequest.h"
#include "core/sync/NetServices/Sessions/QMNSProgress.h"
#include "core/sync/Sync/Engine/QMSyncCompletionHelperTypes.h"
#include "core/sync/Sync/Engine/QMSyncEngineEnvironment.h"

#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/foundation/QMError.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QMSyncEngineCore;
struct QMWebSession;

namespace platform {
class ManagedObjectContext;
class OperationQueue;
class PersistentStoreCoordinator;
} // namespace platform

// What a pass reports that brought nothing (also every idle answer).
inline constexpr auto QMSyncStatusNoNewData = QMSyncCompletionHelperStatus::noData;

class QMCORESYNC_EXPORT QMSyncEngine {
public:
    using StatusCallback = std::function<void(QMSyncCompletionHelperStatus)>;
    // Operation queue priorities, as the engine's queue orders them.
    enum class QueuePriority : int { veryLow = -8, low = -4, normal = 0, high = 4, veryHigh = 8 };

    // A stopped engine for `session`. `workingDirectory` is made here (with
    // missing parents); when that fails, start() fails with the reason.
    QMSyncEngine(const QMWebSession& session, platform::PersistentStoreCoordinator& coordinator,
        const QString& workingDirectory, const QString& sessionIdentifier, QMSyncEngineEnvironment environment = {});
    // The same, in the form of the syncer's engine factory.
    static std::shared_ptr<QMSyncEngine> make(const QMWebSession& session,
        platform::PersistentStoreCoordinator& coordinator, const QString& workingDirectory,
        const QString& sessionIdentifier);
    virtual ~QMSyncEngine();
    QMSyncEngine(const QMSyncEngine&) = delete;
    QMSyncEngine& operator=(const QMSyncEngine&) = delete;

    // ---- Life cycle (called by the syncer) ----

    // Starts the engine; the error says why it could not. Does nothing
    // while the user has opted out of sync, or when it already runs.
    virtual QMStatus start();
    // Stops a running engine: its queue's work is cancelled, its clients
    // invalidated, its observations ended. Does nothing when stopped.
    virtual void stop();
    // The same; `stopped` runs once no work of the engine touches the store
    // any more: the feed puller's pulls and the journal updater's and the
    // queue's operations under way have ended and the context's pending
    // save is written. At once when nothing is under way (on the calling
    // thread), else later on a global queue; also for an engine that was
    // stopped already, after a stop still under way. The engine stays alive
    // until then.
    void stop(std::function<void()> stopped);
    // The running flag, read under the engine's lock.
    virtual bool isRunning() const;
    // How many operations the engine's queue holds.
    virtual int operationCount() const;

    // ---- Immediate syncs ----

    // Runs a journal pass and calls `completion` once the journal updater's
    // queue is empty: true when the pass updated local journals or brought
    // new journal keys; false at once when sync is off or the engine stopped.
    // `completion` runs on a global queue.
    virtual void syncJournalsNowAndWait(bool forceSync, std::function<void(bool success)> completion);
    virtual void syncJournalsNow(bool forceSync);
    // The same, then `completion` with the pass's status.
    virtual void syncJournalsNow(bool forceSync, StatusCallback completion);
    // An entry pass with its scans; for one journal up to a cursor when given.
    virtual void syncEntriesNow(const std::optional<QString>& journalID, const std::optional<QString>& cursor);
    // Adds `block` as one operation to the engine's queue.
    virtual void addOperation(std::function<void()> block);
    // Runs `action` with a new completion observer as the active one;
    // `completion` later gets the status of the work the action started.
    virtual void trackCompletion(std::function<void()> action, StatusCallback completion);
    // Has the stored sync requests processed now; `completion` when done
    // (at once when the processor is not running).
    virtual void processPendingSyncRequestsNow(std::function<void()> completion);
    // Queues a media download; its progress, none when nothing was queued.
    virtual std::shared_ptr<QMNSProgress> requestMedia(const QMMediaDownloadRequest& request);
    // `callback` once the current sync pass has ended (at once when idle).
    virtual void observeNextSyncCompletion(StatusCallback callback);
    // Keeps `completion` for the media session `identifier` until its events
    // are handled; other identifiers are ignored and `completion` dropped.
    virtual void handleEventsForBackgroundURLSession(const QString& identifier, std::function<void()> completion);
    // Queues a fetch of one entry's server copy; with `forceDropLocalState`
    // the server's revision replaces the local entry.
    virtual void enqueueEntryFetch(const QString& journalID, const QString& entryID, std::function<void()> completion,
        QueuePriority priority, bool forceDropLocalState);
    // Resets the journal updater's cursor when needed and starts a journal
    // pass.
    virtual void resetJournalSyncCursor();

    // ---- Completion observers ----

    void notePullReceivedData();
    void notePullError(const QMError& error);
    void completePullHelpers(QMSyncCompletionHelperType finished);

    // ---- Triggers ----

    // The journal sync identifiers a did-save notification touches
    // (inserted, updated, deleted, in that order; duplicates kept). Call on
    // the saving context's thread.
    static QStringList changedJournalIDs(const platform::Notification& didSave);

    // ---- Inspection ----

    // Null for a default-constructed engine.
    platform::OperationQueue* operationQueue() const;
    platform::ManagedObjectContext* managedObjectContext() const;
    const QString& workingDirectory() const;
    const QString& sessionIdentifier() const;
    bool observersEnabled() const;
    int pendingDirtyCheckCount() const;
    std::shared_ptr<QMSyncEncrypting> cryptoService() const;

protected:
    QMSyncEngine();

private:
    std::shared_ptr<QMSyncEngineCore> m_core;
};
