#pragma once
// Keeps the journals, their settings, keys and order in step with the
// server: one journal sync pass at a time on its own serial queue and its
// own private context. A pass is match, pull, push, order push, the
// restricted-journal clean-up, and a finishing step that saves when local
// journals or keys changed, updates the journal state of the status board
// and reports to the delegate (the sync engine).
//
// syncJournals may be called from any thread. inProgress() and result() are
// behind one lock, written by the pass start, the operation completions and
// the finishing step. The updater may be destroyed from inside one of its
// delegate's reports: it then does not wait for its queue, and the
// operations still queued end without touching it.

#include "qmcoresync_export.h"
#include "core/model/Store/QMManagedObjectContext.h"
#include "core/sync/Sync/Journals/JournalSyncResult.h"
#include "core/sync/Sync/Engine/QMSyncCompletionHelperTypes.h"
#include "core/sync/Sync/Journals/QMSyncJournalCrypting.h"
#include "core/sync/Sync/QMRestrictedEntryInfo.h"
#include "core/sync/WebClient/QMWebSession.h"

#include "platform/dispatch/OperationQueue.h"
#include "platform/foundation/Notifications/ObserverToken.h"

#include <QDateTime>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QMJournalOwnershipTransferConfirmer;
class QMNetServicesStatus;
class NewJournalHandlingProtocol;

// What the updater reports to the engine that owns it. Called on the
// thread the finishing step completes on.
class QMCORESYNC_TESTING_EXPORT QMSyncJournalUpdaterDelegate {
public:
    virtual ~QMSyncJournalUpdaterDelegate() = default;
    virtual void handleJournalSyncErrors(const QList<QMError>& errors) = 0;
    virtual void notePullReceivedData() = 0;
    virtual void syncEntriesNow() = 0;
    virtual void completePullHelpers(bool finished, QMSyncCompletionHelperType type) = 0;
};

class QMCORESYNC_TESTING_EXPORT QMSyncJournalUpdater {
public:
    // The updater's view of the process; every member has a default.
    struct Environment {
        // The user opted out of sync or paused it (default: the sync-settings
        // opt-out and the pause preference).
        std::function<bool()> syncBlocked;
        // The status board, when there is one (default: the shared net
        // services').
        std::function<QMNetServicesStatus*()> statusBoard;
        // The time of the pause and of the dates written (default: the
        // system clock).
        std::function<QDateTime()> now;
        // The restriction list (default: the core resource).
        std::function<std::optional<QMRestrictedEntryInfo>()> restrictedEntryInfo;
        // Whether this device holds the user's master key.
        std::function<bool()> hasMasterKey;
    };

    // The working context is made on `context`'s coordinator.
    QMSyncJournalUpdater(platform::ManagedObjectContext& context, QMWebSession session,
        std::shared_ptr<QMSyncJournalCrypting> cryptoService, Environment environment = {});
    ~QMSyncJournalUpdater();
    QMSyncJournalUpdater(const QMSyncJournalUpdater&) = delete;
    QMSyncJournalUpdater& operator=(const QMSyncJournalUpdater&) = delete;

    void setDelegate(std::weak_ptr<QMSyncJournalUpdaterDelegate> delegate);
    void setNewJournalHandler(std::shared_ptr<NewJournalHandlingProtocol> handler);
    void setTransferConfirmer(std::shared_ptr<QMJournalOwnershipTransferConfirmer> confirmer);

    // Starts a pass. Without force, a running pass is left alone and one
    // more pass follows it (what was saved after its push started goes up
    // then, not at some later poll); with force, the pending operations are
    // cancelled and a pass starts at once. Nothing happens while sync is
    // opted out or paused.
    void syncJournals(bool force);
    // Deletes the "journalSync" cursor (so the next pull lists every
    // journal) and starts a pass.
    void resetJournalSyncCursor();
    // resetJournalSyncCursor when this device holds the user's master key.
    void resetJournalSyncCursorIfNecessary();
    void pollNow() { syncJournals(false); }
    // Cancels the pass's pending operations. The pass counts as over, so
    // the next syncJournals starts one (its cancelled finishing step never
    // runs to say so).
    void cancelAllOperations();

    bool inProgress() const;
    JournalSyncResult result() const;
    platform::OperationQueue& queue() { return m_queue; }
    platform::ManagedObjectContext& workingContext() { return *m_context; }

    bool observesPollNotifications() const { return m_observesPollNotifications; }
    void setObservesPollNotifications(bool observes) { m_observesPollNotifications = observes; }

private:
    // `work` wrapped for an operation or its completion: it does nothing
    // once the updater is being destroyed, and marks this thread as running
    // the updater's work meanwhile.
    std::function<void()> guarded(std::function<void()> work);
    // Sets `operation`'s completion (guarded), which gets the operation if
    // it still lives.
    template <typename Op> void onCompletion(const std::shared_ptr<Op>& operation, std::function<void(Op&)> completion);

    void mergeResult(const JournalSyncResult& result);
    void setJournalState(bool checking);
    std::shared_ptr<platform::Operation> makeFinishingOperation();
    void runRestrictedJournalCheck();

    // Whether destruction began, and how many guarded blocks run now;
    // shared with every guarded block.
    struct GuardState {
        std::mutex mutex;
        std::condition_variable idle;
        bool alive = true;
        int running = 0;
    };
    const std::shared_ptr<GuardState> m_guard = std::make_shared<GuardState>();
    Environment m_environment;
    platform::OperationQueue m_queue;
    std::shared_ptr<QMManagedObjectContext> m_context;
    QMWebSession m_session;
    std::shared_ptr<QMSyncJournalCrypting> m_cryptoService;
    std::shared_ptr<NewJournalHandlingProtocol> m_newJournalHandler;
    std::shared_ptr<QMJournalOwnershipTransferConfirmer> m_transferConfirmer;
    platform::ObserverToken m_keyStatusObserver;
    bool m_observesPollNotifications = false;

    mutable std::mutex m_mutex; // guards the members below
    bool m_inProgress = false;
    // A pass was asked for while one ran: the finishing step starts it.
    bool m_passRequested = false;
    JournalSyncResult m_result;
    std::weak_ptr<QMSyncJournalUpdaterDelegate> m_delegate;
};
