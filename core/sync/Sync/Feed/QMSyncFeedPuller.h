#pragma once
// Brings the entries of every visible journal in from the server. It keeps
// the set of journals it manages (those with a sync identifier that are not
// hidden) and queues for each one pull of the journal's entry feed from the
// journal's stored cursor (QMRemoteJournal); every page a pull delivers goes
// to the delegate, the sync engine, which applies it and moves the stored
// cursor. Pulls start on start(), on explicit requests, on the poll
// notification, on saves that touch journals, and, once per journal, for the
// trashed entries that were never synced.
//
// At most one pull per journal is queued, at most three run at once, and a
// journal whose pages are still being applied is not pulled again. Every
// decision (which journal, from which cursor) is made on the work queue, one
// at a time, inside the puller's private context. Stored cursors persist, so
// a restarted puller continues each feed where the last applied page ended.
//
// Thread-safe: the status, the active cursors, the active pulls, the
// collected errors and the managed set each have their own lock (the managed
// set is written only on the context's queue). Lock order: active pulls,
// then errors, then status.

#include "qmcoresync_export.h"
#include "core/foundation/Scheduling/QMClock.h"
#include "core/model/Store/QMManagedObjectContext.h"
#include "core/sync/Sync/Feed/QMSyncFeedEntryDecrypting.h"
#include "core/sync/Sync/Feed/QMSyncFeedParser.h"
#include "core/sync/Sync/Feed/QMSyncFeedPullerDelegate.h"
#include "core/sync/WebClient/QMWebSession.h"

#include "platform/dispatch/OperationQueue.h"
#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/objectstore/store/PersistentStoreCoordinator.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

class QMSyncFeedPullOperation;

class QMCORESYNC_TESTING_EXPORT QMSyncFeedPuller : public std::enable_shared_from_this<QMSyncFeedPuller> {
    struct Token { };

public:
    // Suspended, with nothing managed, no observer, and context and queues
    // not yet made. The coordinator must outlive the puller; the delegate is
    // held weakly. `clock` tells whether sync is paused and dates the
    // trashed entries' sync.
    static std::shared_ptr<QMSyncFeedPuller> create(QMWebSession session,
        platform::PersistentStoreCoordinator& coordinator, std::shared_ptr<QMSyncFeedEntryDecrypting> cryptoService,
        std::weak_ptr<QMSyncFeedPullerDelegate> delegate, std::shared_ptr<QMClock> clock = QMClock::system());
    QMSyncFeedPuller(Token, QMWebSession session, platform::PersistentStoreCoordinator& coordinator,
        std::shared_ptr<QMSyncFeedEntryDecrypting> cryptoService, std::weak_ptr<QMSyncFeedPullerDelegate> delegate,
        std::shared_ptr<QMClock> clock);
    ~QMSyncFeedPuller();
    QMSyncFeedPuller(const QMSyncFeedPuller&) = delete;
    QMSyncFeedPuller& operator=(const QMSyncFeedPuller&) = delete;

    // Suspended only: observes saves and the poll notification, becomes
    // idle and pulls every visible journal. Otherwise nothing.
    void start();
    // Idle or active only: becomes suspended, stops observing, cancels the
    // queued work and every pull, and forgets the managed set. Active
    // cursors and collected errors stay; cancelled pulls report nothing,
    // and no page arriving after the stop reaches the delegate.
    // `stopped` (optional) runs once every pull under way at the stop has
    // ended and the work queued on the work queue and on the puller's
    // context before that has run: from then on the puller touches the
    // store no more until start(). It runs on the context's queue, also
    // when the puller was suspended already.
    void stop(std::function<void()> stopped = {});
    // With a journal and a target: pulls it unless its stored cursor is the
    // target. With a journal alone: pulls it. Without a journal (the target
    // is then ignored): pulls every managed journal. Hidden journals and
    // placeholders of encrypted journals are never pulled. A call that
    // leaves no pull queued or running still ends a cycle: the delegate
    // hears feedPullerDidFinishWithErrors, so a waiting pass completes.
    void pullEntries(const std::optional<QString>& journalID, const std::optional<QString>& targetCursor);

    // Observer of every context's did-save notification, on the saving
    // thread. Ignored while sync is paused; otherwise refreshes the
    // puller's context and, when the save touched journals, updates the
    // managed set (telling the delegate of new journals) and pulls them.
    void contextDidSave(const platform::Notification& notification);
    // Observer of the poll notification: pullEntries of every journal.
    void pollNow();

    QMSyncFeedPullerStatus status() const;
    // A copy; any thread.
    QSet<QString> managedJournalIDs() const;
    // The last cursors of pages handed to the delegate and not yet applied.
    std::set<qint64> activeCursors(const QString& journalID) const;
    bool observesSaves() const;
    bool observesPollNotifications() const;

    const QMWebSession& session() const { return m_session; }
    platform::PersistentStoreCoordinator& coordinator() const { return m_coordinator; }
    const std::shared_ptr<QMSyncFeedEntryDecrypting>& cryptoService() const { return m_cryptoService; }

    // Made on first use: the private context "quillmark.syncFeedPullerContext"
    // (automated changes), the serial "FeedPullerWorkQueue" and the pull
    // queue "FeedPullerRequestQueue" (three at a time), both utility.
    platform::ManagedObjectContext& context();
    platform::OperationQueue& workQueue();
    platform::OperationQueue& requestQueue();

private:
    using Work = std::function<void()>;

    std::shared_ptr<QMManagedObjectContext> sharedContext();
    std::shared_ptr<QMSyncFeedPullerDelegate> delegate() const { return m_delegate.lock(); }

    // Adds `work` to the work queue, to run inside the context, unless the
    // puller is suspended; cancelled work never runs.
    void scheduleOnWorkQueue(Work work);
    void scheduleEnqueuePull(const QString& journalID, bool onlySyncTrashed, std::optional<QString> targetCursor);
    // Tells the delegate the cycle ended when no pull is queued or running
    // once the work scheduled so far has run.
    void scheduleReportIfNothingPulls();

    void updateManagedJournals(bool forced);
    // Context queue.
    std::optional<QSet<QString>> fetchVisibleJournalIDs();
    std::optional<QString> storedCursor(const QString& journalID);
    void enqueuePull(const QString& journalID, bool onlySyncTrashed, const std::optional<QString>& targetCursor);
    void syncTrashedEntries();
    void recordTrashedEntriesSync(const QString& journalID);

    void updateStatus();
    // Pulls in the request queue that have neither finished nor been
    // cancelled; a pull whose own completion is running counts as gone.
    bool hasQueuedPulls(const std::optional<QString>& journalID = std::nullopt);
    void cancelPulls(const std::optional<QString>& journalID);

    void handlePulledRecords(const QMSyncFeedParser::Records& records, const QString& journalID);
    void removeActiveCursor(qint64 cursor, const QString& journalID);
    void handlePullCompletion(const std::shared_ptr<QMSyncFeedPullOperation>& operation, bool onlySyncTrashed);
    // The part of a completion that may touch the store or the delegate.
    void settlePullResult(const std::shared_ptr<QMSyncFeedPullOperation>& operation, bool onlySyncTrashed);
    // Runs `stopped` after the work queue and then the context have run
    // what they hold now.
    void finishStop(std::function<void()> stopped);
    bool isSuspended() const;
    // Under the lock of the active pulls.
    void finishPullCycle();

    const QMWebSession m_session;
    platform::PersistentStoreCoordinator& m_coordinator;
    const std::shared_ptr<QMSyncFeedEntryDecrypting> m_cryptoService;
    const std::weak_ptr<QMSyncFeedPullerDelegate> m_delegate;
    const std::shared_ptr<QMClock> m_clock;

    mutable std::mutex m_statusMutex;
    QMSyncFeedPullerStatus m_status = QMSyncFeedPullerStatus::suspended;

    mutable std::mutex m_managedMutex;
    QSet<QString> m_managedJournalIDs;

    mutable std::mutex m_observerMutex;
    platform::ObserverToken m_saveObserver;
    platform::ObserverToken m_pollObserver;

    mutable std::mutex m_cursorsMutex;
    QHash<QString, std::set<qint64>> m_activeCursorsForJournalID;

    mutable std::mutex m_pullsMutex;
    std::set<std::shared_ptr<QMSyncFeedPullOperation>> m_activePullOperations;
    // Whether a pull of the journal feeds (not only of trashed entries) was
    // queued in the current cycle; under the lock of the active pulls.
    bool m_cyclePulledFeeds = false;
    // Stops waiting for the pulls that were under way when they began;
    // under the lock of the active pulls.
    struct StopWaiter {
        std::set<const QMSyncFeedPullOperation*> pulls;
        std::function<void()> stopped;
    };
    std::vector<StopWaiter> m_stopWaiters;

    mutable std::mutex m_errorsMutex;
    QList<QMError> m_errorsToReport;

    std::once_flag m_queuesOnce;
    std::unique_ptr<platform::OperationQueue> m_workQueue;
    std::unique_ptr<platform::OperationQueue> m_requestQueue;
    // Last, so that it goes first: a block still running on it delays the
    // destruction while the other members stand.
    std::once_flag m_contextOnce;
    std::shared_ptr<QMManagedObjectContext> m_context;
};
