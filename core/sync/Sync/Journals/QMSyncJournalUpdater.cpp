// The journal updater: one pass at a time on its own queue and context, its delegate and handlers,
// and completions.
#include "core/sync/Sync/Journals/QMSyncJournalUpdater.h"

#include "core/sync/Encryption/KeyStore/CryptoKeyManager.h"
#include "core/sync/Encryption/UserKeys/UserMasterKey.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/sync/NetServices/QMBaseNetServices.h"
#include "core/sync/NetServices/Status/QMNetServicesStatus.h"
#include "core/foundation/Scheduling/QMClock.h"
#include "core/model/Store/QMContextMarks.h"
#include "core/model/Store/QMContextSaving.h"
#include "core/model/Store/QMNotificationNames.h"
#include "core/model/SyncRecords/Stored/QMSyncCursor.h"
#include "core/model/SyncRecords/QMSyncError.h"
#include "core/model/SyncRecords/QMSyncLog.h"
#include "core/sync/Sync/Journals/QMJournalOwnershipTransferConfirmer.h"
#include "core/sync/Sync/Journals/QMSyncMatchJournalsOperation.h"
#include "core/sync/Sync/Journals/QMSyncPullJournalsOperation.h"
#include "core/sync/Sync/Journals/QMSyncPushJournalOrderOperation.h"
#include "core/sync/Sync/Journals/QMSyncPushJournalsOperation.h"
#include "core/model/SyncRecords/Stored/QMSyncSettings.h"
#include "core/entities/Journals/QMJournalTombstone.h"
#include "core/entities/Users/QMUser.h"

#include "platform/foundation/Notifications/NotificationCenter.h"

#include <QScopeGuard>
#include <QStringList>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Runs journal sync passes as a chain of operations on a serial queue, all working in one private
// context. Completions merge what their operation did into a shared result, and the finishing
// operation saves, updates the status board and reports to the delegate. Blocks that use the
// updater go through a guard, which lets the destructor turn away late ones and wait for those
// still running. This first helper fills the environment's empty hooks, so later code calls them
// without null checks; the clock comes first because the default pause check copies it.
QMSyncJournalUpdater::Environment withDefaults(QMSyncJournalUpdater::Environment environment)
{
    if (!environment.now)
        environment.now = [] { return QMClock::system()->now(); };
    if (!environment.syncBlocked) {
        environment.syncBlocked = [now = environment.now] {
            return QMSyncSettings::sharedUserHasOptedOutOfSync() || QMBaseNetServices::syncPaused(now());
        };
    }
    if (!environment.statusBoard) {
        environment.statusBoard = []() -> QMNetServicesStatus* {
            std::shared_ptr<QMBaseNetServices> services = QMBaseNetServices::sharedNetServices();
            return services ? &services->status() : nullptr;
        };
    }
    if (!environment.restrictedEntryInfo)
        environment.restrictedEntryInfo = [] { return QMRestrictedEntryInfo::make(); };
    if (!environment.hasMasterKey)
        environment.hasMasterKey = [] { return UserMasterKey::keyForCurrentUser().has_value(); };
    return environment;
}

// The updaters whose work or reports this thread is running, innermost last.
thread_local std::vector<const QMSyncJournalUpdater*> t_runningFor;

// Marks the thread for the length of one block. Blocks can nest, so an updater may be listed more
// than once, and each scope removes just its own entry. A copy would pop twice, hence the deleted
// copy operations.
class RunningScope {
public:
    explicit RunningScope(const QMSyncJournalUpdater* updater) { t_runningFor.push_back(updater); }
    ~RunningScope() { t_runningFor.pop_back(); }
    RunningScope(const RunningScope&) = delete;
    RunningScope& operator=(const RunningScope&) = delete;
};

// Counts entries instead of testing for one, because the destructor compares the number with the
// guard's running count. Pointers are compared but not followed, so an entry for an updater
// already gone does no harm.
int runningOnThisThread(const QMSyncJournalUpdater* updater)
{
    return int(std::count(t_runningFor.begin(), t_runningFor.end(), updater));
}

} // namespace

// The wrapper shares ownership of the guard state, so it can still lock it after the updater is
// gone. The raw this pointer is used only once the alive check has passed.
std::function<void()> QMSyncJournalUpdater::guarded(std::function<void()> work)
{
    return [this, guard = m_guard, work = std::move(work)] {
        {
            std::lock_guard lock(guard->mutex);
            if (!guard->alive)
                return;
            // Checking alive and counting up happen under one lock. Otherwise the destructor could
            // see a count of zero between the two and finish while the block was about to start.
            ++guard->running;
        }
        // Declared before the running scope, so it is destroyed after it: the thread mark goes
        // first, then the count drops and a waiting destructor wakes. It touches the guard alone,
        // since the work may have destroyed the updater.
        const auto done = qScopeGuard([&guard] {
            std::lock_guard lock(guard->mutex);
            --guard->running;
            guard->idle.notify_all();
        });
        RunningScope scope(this);
        work();
    };
}

template <typename Op>
void QMSyncJournalUpdater::onCompletion(const std::shared_ptr<Op>& operation, std::function<void(Op&)> completion)
{
    // The operation stores its completion block, so a strong pointer captured there would form a
    // cycle and keep the operation alive.
    std::weak_ptr<Op> weak = operation;
    operation->setCompletionBlock(guarded([weak, completion = std::move(completion)] {
        if (std::shared_ptr<Op> strong = weak.lock())
            completion(*strong);
    }));
}

// The transfer confirmer reads the member session, not the parameter, which has been moved from by
// then. This relies on the session being declared before the confirmer in the class.
QMSyncJournalUpdater::QMSyncJournalUpdater(platform::ManagedObjectContext& context, QMWebSession session,
    std::shared_ptr<QMSyncJournalCrypting> cryptoService, Environment environment)
    : m_environment(withDefaults(std::move(environment)))
    , m_queue(QStringLiteral("JournalUpdater"))
    , m_context(std::make_shared<QMManagedObjectContext>(platform::ManagedObjectContextConcurrencyType::PrivateQueue))
    , m_session(std::move(session))
    , m_cryptoService(std::move(cryptoService))
    // A journal offered to the signed-in user is taken over as its pull
    // finds it, signed with the user's key from the shared key store.
    , m_transferConfirmer(
          std::make_shared<QMJournalOwnershipTransferConfirmer>(m_session, std::make_shared<CryptoKeyManager>()))
{
    m_queue.setQualityOfService(platform::QualityOfService::Utility);
    // With one operation at a time, the order in which a pass is enqueued is the order in which it
    // runs, and the steps never use the shared context side by side.
    m_queue.setMaxConcurrentOperationCount(1);
    m_context->setPersistentStoreCoordinator(context.persistentStoreCoordinator());
    m_context->setUndoManager(nullptr);
    m_context->setName(QStringLiteral("quillmark.journalupdater"));
    m_context->setMergePolicy(platform::MergePolicy::MergeByPropertyStoreTrump);
    m_context->performAndWait([this] { setMakesAutomatedChanges(*m_context, true); });
    // Registered last, because the callback uses the context, the environment and the queue, which
    // must be ready when the first notification arrives. The destructor drops the token before the
    // members go.
    m_keyStatusObserver = platform::NotificationCenter::defaultCenter().addObserver(
        QMNotificationName::encryptionKeyStatusDidChangeNotification, nullptr, {},
        [this](const auto&) { resetJournalSyncCursorIfNecessary(); });
}

QMSyncJournalUpdater::~QMSyncJournalUpdater()
{
    // From here on no work or report of ours starts; the queued operations
    // finish without touching this object.
    const int ownBlocks = runningOnThisThread(this);
    {
        // Completion blocks run after their operation counts as finished,
        // so one may still run on another thread while a later one lets go
        // of us: wait for every block but those this thread is inside.
        std::unique_lock lock(m_guard->mutex);
        m_guard->alive = false;
        // Blocks on this thread cannot end before the destructor returns, so waiting for zero
        // would hang. Say the destructor runs inside one report while another thread is in a
        // second block: running is 2, own blocks are 1, and the wait ends when the other block
        // leaves.
        m_guard->idle.wait(lock, [&] { return m_guard->running == ownBlocks; });
    }
    m_keyStatusObserver.reset();
    m_queue.cancelAllOperations();
    // Let go of inside one of our own reports (the last owner was reached
    // through the delegate), the queue cannot empty before this returns:
    // the operations still queued hold what they use themselves, and the
    // report that runs returns without touching this object.
    if (ownBlocks > 0)
        return;
    // Blocks still to come find alive false and return at once, so this waits for the operations'
    // own work and not for ours.
    m_queue.waitUntilAllOperationsAreFinished();
}

void QMSyncJournalUpdater::setDelegate(std::weak_ptr<QMSyncJournalUpdaterDelegate> delegate)
{
    std::lock_guard lock(m_mutex);
    m_delegate = std::move(delegate);
}

// The handler is handed to the pull when a pass is built, so a pull already queued keeps the one
// it was given.
void QMSyncJournalUpdater::setNewJournalHandler(std::shared_ptr<NewJournalHandlingProtocol> handler)
{
    m_newJournalHandler = std::move(handler);
}

void QMSyncJournalUpdater::setTransferConfirmer(std::shared_ptr<QMJournalOwnershipTransferConfirmer> confirmer)
{
    m_transferConfirmer = std::move(confirmer);
}

bool QMSyncJournalUpdater::inProgress() const
{
    std::lock_guard lock(m_mutex);
    return m_inProgress;
}

JournalSyncResult QMSyncJournalUpdater::result() const
{
    std::lock_guard lock(m_mutex);
    return m_result;
}

// Adds to the pass's result instead of replacing it, so changes from the pull are still there when
// the finishing step looks after both pushes.
void QMSyncJournalUpdater::mergeResult(const JournalSyncResult& result)
{
    std::lock_guard lock(m_mutex);
    m_result.merge(result);
}

// Does nothing without a status board. The idle value carries the current time from the
// environment's clock, so tests of the updater can fix it.
void QMSyncJournalUpdater::setJournalState(bool checking)
{
    if (QMNetServicesStatus* board = m_environment.statusBoard()) {
        board->setJournalState(checking ? QMNetServicesStatusValue::of(QMNetServicesStatusValue::Kind::checking)
                                        : QMNetServicesStatusValue::idle(m_environment.now()));
    }
}

void QMSyncJournalUpdater::syncJournals(bool force)
{
    // Asked on each call, follow-up passes included. A blocked call leaves no request behind, so a
    // later call has to start the pass.
    if (m_environment.syncBlocked())
        return;
    {
        std::lock_guard lock(m_mutex);
        // Several requests during one pass fold into a single flag: three calls while a pass runs
        // lead to one follow-up.
        if (m_inProgress && !force) {
            m_passRequested = true;
            return;
        }
        if (force) {
            QMSyncEngineLogInfo("Sync'ing Journals + Dropping pending Operations (%d)!", m_queue.operationCount());
            m_queue.cancelAllOperations();
        }
        // The result belongs to one pass, so it is cleared before any operation of the new pass
        // can merge into it.
        m_result = JournalSyncResult();
        m_inProgress = true;
        m_passRequested = false;
    }
    // The context outlives its passes, so objects it holds from an earlier one are refreshed
    // before the match reads them.
    m_context->performAndWait([this] { m_context->refreshAllObjects(); });

    setJournalState(true);
    // The match is enqueued first because its outcome decides whether the rest of the pass goes
    // on.
    auto match = std::make_shared<QMSyncMatchJournalsOperation>(m_context, m_cryptoService, m_session);
    onCompletion<QMSyncMatchJournalsOperation>(match, [this](QMSyncMatchJournalsOperation& operation) {
        const std::optional<QMError> error = operation.error();
        if (!error) {
            QMSyncEngineLogVerbose("JOURNAL MATCH Succeeded");
        } else if (QMSyncErrorIs(*error, QMSyncError::journalImportInProgress)) {
            {
                // A deferral is not reported as an error: the result is emptied and the queue is
                // left as it is, so the finishing step has no failure to pass on.
                std::lock_guard lock(m_mutex);
                m_result = JournalSyncResult();
            }
            QMSyncEngineLogVerbose("JOURNAL MATCH - Deferred because an import is in progress");
        } else {
            mergeResult(JournalSyncResult::failed({ *error }));
            // Cancelling also hits the finishing operation queued with this pass, and a cancelled
            // one reports nothing. A fresh one is added so that the delegate still hears of the
            // failure; the error is merged beforehand so that it can be read there.
            m_queue.cancelAllOperations();
            m_queue.addOperation(makeFinishingOperation());
            QMSyncEngineLogWarn("JOURNAL MATCH Failed - %@", *error);
        }
    });
    QMSyncEngineLogVerbose("JOURNAL MATCH Enqueued");
    m_queue.addOperation(match);

    setJournalState(true);
    // The handler, confirmer and clock are set before the operation is enqueued, as it may start
    // right after that.
    auto pull = std::make_shared<QMSyncPullJournalsOperation>(m_context, m_session, m_cryptoService);
    pull->setNewJournalHandler(m_newJournalHandler);
    pull->setTransferConfirmer(m_transferConfirmer);
    pull->setClock(m_environment.now);
    onCompletion<QMSyncPullJournalsOperation>(pull, [this](QMSyncPullJournalsOperation& operation) {
        const JournalSyncResult result = operation.result();
        if (result.isEmpty()) {
            QMSyncEngineLogVerbose("JOURNAL PULL - no change");
        } else {
            QStringList texts;
            if (result.contains(JournalSyncResult::updatedLocalJournals()))
                texts.append(QStringLiteral("updated local journals"));
            if (result.contains(JournalSyncResult::gotNewJournalKeys()))
                texts.append(QStringLiteral("got new journal keys"));
            if (result.contains(JournalSyncResult::hasErrors())) {
                for (const QMError& error : result.errors())
                    texts.append(QStringLiteral("Error: ") + error.description());
            }
            QMSyncEngineLogInfo("JOURNAL PULL - %@", texts.join(QStringLiteral(", ")));
        }
        mergeResult(result);
    });
    QMSyncEngineLogVerbose("JOURNAL PULL enqueued");
    m_queue.addOperation(pull);

    auto push = std::make_shared<QMSyncPushJournalsOperation>(m_context, m_session, m_cryptoService);
    onCompletion<QMSyncPushJournalsOperation>(push, [this](QMSyncPushJournalsOperation& operation) {
        mergeResult(operation.result());
        const QList<QMError> errors = operation.errors();
        for (const QMError& error : errors)
            QMSyncEngineLogWarn("JOURNAL PUSH Errors - %@", error.description());
        if (errors.isEmpty())
            QMSyncEngineLogVerbose("JOURNAL PUSH Succeeded");
    });
    QMSyncEngineLogVerbose("JOURNAL PUSH Enqueued");
    m_queue.addOperation(push);

    auto order = std::make_shared<QMSyncPushJournalOrderOperation>(m_context, m_session);
    onCompletion<QMSyncPushJournalOrderOperation>(order, [this](QMSyncPushJournalOrderOperation& operation) {
        mergeResult(operation.result());
        if (const std::optional<QMError> error = operation.error())
            QMSyncEngineLogWarn("JOURNAL ORDER PUSH Error - %@", *error);
        else
            QMSyncEngineLogVerbose("JOURNAL ORDER PUSH Succeeded");
    });
    QMSyncEngineLogVerbose("JOURNAL ORDER PUSH Enqueued");
    m_queue.addOperation(order);

    // The check reads and changes managed objects, so it runs on the context's queue. The guard is
    // on the outside, which makes the destructor wait for the whole step.
    m_queue.addOperation(platform::BlockOperation::create(
        guarded([this] { m_context->performAndWait([this] { runRestrictedJournalCheck(); }); })));
    m_queue.addOperation(makeFinishingOperation());
}

// The lock is held across the cancel and both flag changes, so a pass starting on another thread
// comes wholly before or wholly after. The result of the cancelled pass stays readable until the
// next pass clears it.
void QMSyncJournalUpdater::cancelAllOperations()
{
    std::lock_guard lock(m_mutex);
    m_queue.cancelAllOperations();
    m_inProgress = false;
    m_passRequested = false;
}

// Works in two parts: the block saves and marks the pass as over, then the completion reports it.
// The completion can therefore start a follow-up pass or end the updater with the save already
// behind it.
std::shared_ptr<platform::Operation> QMSyncJournalUpdater::makeFinishingOperation()
{
    auto finishing = platform::BlockOperation::create(guarded([this] {
        const JournalSyncResult result = this->result();
        // A pass that brought only errors or nothing skips the save.
        if (result.intersects(
                JournalSyncResult::updatedLocalJournals().unionWith(JournalSyncResult::gotNewJournalKeys())))
            m_context->performAndWait([this] { saveIfPossible(*m_context); });
        std::lock_guard lock(m_mutex);
        // Must be cleared before the completion runs: its call to syncJournals would otherwise
        // find a pass in progress, set the request flag again and start nothing.
        m_inProgress = false;
    }));
    std::weak_ptr<platform::BlockOperation> weak = finishing;
    // The delegate may hold the last owner of this updater: past the first
    // call on it, nothing here touches this object.
    finishing->setCompletionBlock(guarded([this, weak] {
        std::shared_ptr<platform::BlockOperation> operation = weak.lock();
        if (!operation || operation->isCancelled())
            return;
        // Copied before the follow-up pass starts, since that resets the shared result. The
        // delegate is thus told about the pass that ended, not the new one.
        const JournalSyncResult result = this->result();
        std::shared_ptr<QMSyncJournalUpdaterDelegate> delegate;
        bool passRequested = false;
        {
            // The delegate becomes a strong local pointer, so it lives through all the reports
            // below, and the lock is released before any of them, since they may call back into
            // the updater. Taking the request clears it, so it is honoured once.
            std::lock_guard lock(m_mutex);
            delegate = m_delegate.lock();
            passRequested = std::exchange(m_passRequested, false);
        }
        const bool failed = result.contains(JournalSyncResult::hasErrors());
        // Comes before the follow-up pass, which sets the board to checking; the other way round,
        // idle would hide the pass just begun. A failed pass does not set idle here.
        if (!failed)
            setJournalState(false);
        // Before the first report, which may end this updater.
        if (passRequested)
            syncJournals(false);
        if (failed && delegate)
            delegate->handleJournalSyncErrors(result.errors());
        if (!delegate)
            return;
        // Errors do not rule this out. A pass that updated a journal and then failed to push
        // reports the errors, then the received data, then asks for an entry sync.
        if (result.intersects(
                JournalSyncResult::updatedLocalJournals().unionWith(JournalSyncResult::gotNewJournalKeys()))) {
            delegate->notePullReceivedData();
            delegate->syncEntriesNow();
        }
        delegate->completePullHelpers(true, QMSyncCompletionHelperType::Journal);
    }));
    return finishing;
}

// The deletion is saved before the pass is asked for, so its pull finds no cursor. With a pass
// under way, the listing falls to the follow-up; with sync blocked, the cursor is gone all the
// same and a later pass starts without it.
void QMSyncJournalUpdater::resetJournalSyncCursor()
{
    m_context->performAndWait([this] {
        if (QMSyncCursor* cursor = QMSyncCursor::cursor(QStringLiteral("journalSync"), *m_context)) {
            m_context->deleteObject(cursor);
            saveIfPossible(*m_context);
        }
    });
    syncJournals(false);
}

// Runs on a change of key status. Without the master key the cursor is kept and no pass is
// started.
void QMSyncJournalUpdater::resetJournalSyncCursorIfNecessary()
{
    if (!m_environment.hasMasterKey())
        return;
    QMLogInfo("Resetting journal sync cursor due to change in encryptionKeyStatus");
    resetJournalSyncCursor();
}

// Settles journals that carry a restriction expiry date: those listed for the current user are
// released, the others are deleted. Call it on the context's queue. Without a signed-in user there
// is nobody to check against, so nothing changes.
void QMSyncJournalUpdater::runRestrictedJournalCheck()
{
    QMUser* user = QMUser::currentUserInContext(*m_context);
    const QString userID = user ? user->userID() : QString();
    if (userID.isEmpty())
        return;
    // Collected into a list of its own first, so the deletions below do not disturb the walk over
    // all journals.
    QList<QMJournal*> restricted;
    for (QMJournal* journal : QMJournal::allJournalsInContext(*m_context)) {
        if (journal->restrictedJournalExpirationDate().isValid())
            restricted.append(journal);
    }
    if (restricted.isEmpty())
        return;
    const std::optional<QMRestrictedEntryInfo> info = m_environment.restrictedEntryInfo();
    // No restriction list is different from an empty one. Going on without it would treat every
    // restricted journal as unauthorized and delete it.
    if (!info)
        return;
    for (QMJournal* journal : restricted) {
        const QString syncID = journal->syncJournalID();
        // A journal without a sync identifier cannot be looked up in the list, so it is left alone
        // instead of counting as unlisted.
        if (syncID.isEmpty())
            continue;
        const auto& listedJournals = info->restrictionInfosByJournalID();
        const auto listed = listedJournals.constFind(syncID);
        // Being listed is not enough; the entry must name this user. If J1 is listed for user 7,
        // user 7 gets it back, while for user 8 it is deleted, just like a journal with no entry.
        if (listed != listedJournals.cend() && listed->expectedUserID == userID) {
            journal->setHiddenValue(false);
            journal->setLocalOnlyValue(false);
            // An invalid date removes the mark that selected the journal, so the next check passes
            // it over.
            journal->setRestrictedJournalExpirationDate(QDateTime());
            QMLogInfo("Unrestricting journal %@ because it is authorized for user %@", syncID, userID);
        } else {
            QMLogInfo("Deleting journal %@ because it contains restricted entry IDs and is not authorized for user %@",
                syncID, userID);
            // The tombstone is built from the journal, so it has to be made before the journal is
            // deleted.
            QMJournalTombstone::initWithJournal(journal, *m_context);
            m_context->deleteObject(journal);
        }
    }
}
