// The feed puller: the visible journals it manages, its context and queues, and one feed pull per
// journal from its cursor.
#include "core/sync/Sync/Feed/QMSyncFeedPuller.h"

#include "core/sync/NetServices/Account/QMCryptoKeySyncer.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/sync/NetServices/QMBaseNetServices.h"
#include "core/model/Store/QMContextMarks.h"
#include "core/sync/Sync/Journals/QMSyncChangedJournalIDs.h"
#include "core/sync/Sync/Feed/QMSyncFeedPullOperation.h"
#include "core/model/SyncRecords/QMSyncLog.h"
#include "core/model/SyncRecords/Stored/QMRemoteJournal.h"

#include "platform/objectstore/store/SaveNotification.h"

#include <QDateTime>

using platform::Expression;

// The switch has no default, so the compiler can warn when a new status is added without a text
// here. The empty string after it is reached only by a value outside the three enumerators.
QString QMSyncFeedPullerStatusDescription(QMSyncFeedPullerStatus status)
{
    switch (status) {
    case QMSyncFeedPullerStatus::idle:
        return QStringLiteral("Idle");
    case QMSyncFeedPullerStatus::active:
        return QStringLiteral("Active");
    case QMSyncFeedPullerStatus::suspended:
        return QStringLiteral("Suspended");
    }
    return {};
}

// The puller has to be owned by a shared_ptr from the start: start(), stop() and the scheduling
// code call weak_from_this() and shared_from_this(), which need an existing shared owner.
std::shared_ptr<QMSyncFeedPuller> QMSyncFeedPuller::create(QMWebSession session,
    platform::PersistentStoreCoordinator& coordinator, std::shared_ptr<QMSyncFeedEntryDecrypting> cryptoService,
    std::weak_ptr<QMSyncFeedPullerDelegate> delegate, std::shared_ptr<QMClock> clock)
{
    return std::make_shared<QMSyncFeedPuller>(
        Token {}, std::move(session), coordinator, std::move(cryptoService), std::move(delegate), std::move(clock));
}

QMSyncFeedPuller::QMSyncFeedPuller(Token, QMWebSession session, platform::PersistentStoreCoordinator& coordinator,
    std::shared_ptr<QMSyncFeedEntryDecrypting> cryptoService, std::weak_ptr<QMSyncFeedPullerDelegate> delegate,
    std::shared_ptr<QMClock> clock)
    : m_session(std::move(session))
    , m_coordinator(coordinator)
    , m_cryptoService(std::move(cryptoService))
    , m_delegate(std::move(delegate))
    , m_clock(std::move(clock))
{
}

QMSyncFeedPuller::~QMSyncFeedPuller() = default;

// ---- Context and queues ----

std::shared_ptr<QMManagedObjectContext> QMSyncFeedPuller::sharedContext()
{
    // Built on first use; call_once makes threads that arrive together wait for one context
    // instead of building several. The context has a private queue, so everything that touches its
    // objects goes through perform or performAndWait.
    std::call_once(m_contextOnce, [this] {
        auto context
            = std::make_shared<QMManagedObjectContext>(platform::ManagedObjectContextConcurrencyType::PrivateQueue);
        context->setPersistentStoreCoordinator(&m_coordinator);
        context->setName(QStringLiteral("quillmark.syncFeedPullerContext"));
        setContextName(*context, QStringLiteral("quillmark.syncFeedPullerContext"));
        setMakesAutomatedChanges(*context, true);
        m_context = std::move(context);
    });
    return m_context;
}

platform::ManagedObjectContext& QMSyncFeedPuller::context()
{
    return *sharedContext();
}

platform::OperationQueue& QMSyncFeedPuller::workQueue()
{
    // Both queues are made in this one call_once, which is why requestQueue() calls workQueue()
    // before it dereferences its own pointer.
    std::call_once(m_queuesOnce, [this] {
        m_workQueue = std::make_unique<platform::OperationQueue>(QStringLiteral("FeedPullerWorkQueue"));
        // A width of one makes the work queue serial. enqueuePull() depends on that: it checks
        // that a journal has no pull and then adds one, and two such steps side by side could both
        // pass the check.
        m_workQueue->setMaxConcurrentOperationCount(1);
        m_workQueue->setQualityOfService(platform::QualityOfService::Utility);
        m_requestQueue = std::make_unique<platform::OperationQueue>(QStringLiteral("FeedPullerRequestQueue"));
        // With ten journals to pull, three transfers run at once and seven wait in this queue; the
        // waiting ones already count as queued in hasQueuedPulls().
        m_requestQueue->setMaxConcurrentOperationCount(3);
        m_requestQueue->setQualityOfService(platform::QualityOfService::Utility);
    });
    return *m_workQueue;
}

platform::OperationQueue& QMSyncFeedPuller::requestQueue()
{
    workQueue();
    return *m_requestQueue;
}

// ---- Status and life cycle ----

QMSyncFeedPullerStatus QMSyncFeedPuller::status() const
{
    std::lock_guard lock(m_statusMutex);
    return m_status;
}

QSet<QString> QMSyncFeedPuller::managedJournalIDs() const
{
    std::lock_guard lock(m_managedMutex);
    return m_managedJournalIDs;
}

// Returns a copy of the cursors whose pages the delegate has not yet reported as applied. A
// journal without an entry gives an empty set, and the lookup does not create one.
std::set<qint64> QMSyncFeedPuller::activeCursors(const QString& journalID) const
{
    std::lock_guard lock(m_cursorsMutex);
    return m_activeCursorsForJournalID.value(journalID);
}

bool QMSyncFeedPuller::observesSaves() const
{
    std::lock_guard lock(m_observerMutex);
    return m_saveObserver.isValid();
}

bool QMSyncFeedPuller::observesPollNotifications() const
{
    std::lock_guard lock(m_observerMutex);
    return m_pollObserver.isValid();
}

// Acts only on a suspended puller, so a second start() changes nothing.
void QMSyncFeedPuller::start()
{
    {
        std::lock_guard lock(m_statusMutex);
        if (m_status != QMSyncFeedPullerStatus::suspended)
            return;
        // The status must leave suspended before the journals are read below, because
        // scheduleOnWorkQueue() drops all work while the puller is suspended.
        m_status = QMSyncFeedPullerStatus::idle;
    }
    {
        std::lock_guard lock(m_observerMutex);
        // The observers hold the puller weakly, so being registered does not keep it alive; a
        // notification that arrives after its end finds nothing to lock. They are in place before
        // the journals are read, so a save made during that read is still noticed.
        std::weak_ptr<QMSyncFeedPuller> weak = weak_from_this();
        platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
        if (!m_saveObserver.isValid())
            m_saveObserver = center.addObserver(platform::ManagedObjectContextDidSaveNotification, nullptr, {},
                [weak](const platform::Notification& notification) {
                    if (std::shared_ptr<QMSyncFeedPuller> puller = weak.lock())
                        puller->contextDidSave(notification);
                });
        if (!m_pollObserver.isValid())
            m_pollObserver = center.addObserver(
                QMCryptoKeySyncer::pollNowNotificationName(), nullptr, {}, [weak](const platform::Notification&) {
                    if (std::shared_ptr<QMSyncFeedPuller> puller = weak.lock())
                        puller->pollNow();
                });
    }
    // stop() clears the managed set on the context's queue, so after a restart the visible
    // journals count as added again and each gets a pull scheduled. Passing false keeps the
    // delegate from being told of them as new journals.
    updateManagedJournals(false);
}

// Suspends the puller and, when a callback is given, calls it once the pulls under way have ended
// and the work already held by the work queue and the context has run. A call on a puller that is
// already suspended skips the shutdown steps but still waits in the same way.
void QMSyncFeedPuller::stop(std::function<void()> stopped)
{
    bool wasSuspended = false;
    {
        std::lock_guard lock(m_statusMutex);
        wasSuspended = m_status == QMSyncFeedPullerStatus::suspended;
        // Set before anything is cancelled: from here scheduleOnWorkQueue() and enqueuePull()
        // refuse new work, so the cancellations below are not followed by fresh pulls.
        m_status = QMSyncFeedPullerStatus::suspended;
    }
    if (!wasSuspended) {
        {
            std::lock_guard lock(m_observerMutex);
            m_saveObserver.reset();
            m_pollObserver.reset();
        }
        workQueue().cancelAllOperations();
        cancelPulls(std::nullopt);
        requestQueue().cancelAllOperations();
        std::shared_ptr<QMSyncFeedPuller> self = shared_from_this();
        // The set is cleared on the context's queue because updateManagedJournals() fills it
        // there; a fill that is already running ends first and is then wiped. The strong reference
        // keeps the puller alive until the block has run.
        context().perform([self] {
            std::lock_guard lock(self->m_managedMutex);
            self->m_managedJournalIDs.clear();
        });
    }
    if (!stopped)
        return;
    {
        // A cancelled pull still ends on its own thread, and its end may
        // still use the context: the stop waits for every pull under way.
        std::lock_guard lock(m_pullsMutex);
        // The waiter keeps raw pointers purely as identities to strike off. With pulls A and B
        // under way it holds both; A's completion leaves B, and B's completion empties it and
        // releases the callback. Every stop with a callback gets its own waiter.
        StopWaiter waiter { {}, std::move(stopped) };
        for (const std::shared_ptr<QMSyncFeedPullOperation>& pull : m_activePullOperations)
            waiter.pulls.insert(pull.get());
        if (!waiter.pulls.empty()) {
            m_stopWaiters.push_back(std::move(waiter));
            return;
        }
        stopped = std::move(waiter.stopped);
    }
    // Called with the pulls lock released, since finishStop() may run the callback straight away
    // on this thread.
    finishStop(std::move(stopped));
}

void QMSyncFeedPuller::finishStop(std::function<void()> stopped)
{
    // Past the stop nothing new is scheduled; what the work queue and then
    // the context already hold runs before `stopped`.
    if (workQueue().operationCount() == 0) {
        // The empty block is a barrier: it returns after the blocks queued earlier on the context.
        // The callback then runs on the calling thread, before finishStop() returns.
        context().performAndWait([] {});
        stopped();
        return;
    }
    std::shared_ptr<QMSyncFeedPuller> self = shared_from_this();
    // Added to the queue directly, because scheduleOnWorkQueue() would drop it now that the puller
    // is suspended. The queue is serial, so this runs after the work still in it, and the inner
    // perform goes behind what that work left on the context.
    workQueue().addOperation(
        [self, stopped = std::move(stopped)] { self->context().perform([self, stopped] { stopped(); }); });
}

// Takes the status lock, so it must not be called with that lock held. It is called under the
// pulls lock, which fixes the order as pulls lock first, status lock second; taking them the other
// way round could deadlock.
bool QMSyncFeedPuller::isSuspended() const
{
    std::lock_guard lock(m_statusMutex);
    return m_status == QMSyncFeedPullerStatus::suspended;
}

// Moves only between idle and active, so a suspended puller stays suspended whatever the queue
// holds. The first queued pull makes it active and tells the delegate; when the last one ends it
// returns to idle without a call.
void QMSyncFeedPuller::updateStatus()
{
    bool becameActive = false;
    {
        std::lock_guard lock(m_statusMutex);
        const bool queued = hasQueuedPulls();
        if (m_status == QMSyncFeedPullerStatus::idle && queued) {
            m_status = QMSyncFeedPullerStatus::active;
            becameActive = true;
        } else if (m_status == QMSyncFeedPullerStatus::active && !queued) {
            m_status = QMSyncFeedPullerStatus::idle;
        }
    }
    // The delegate is told after the lock is released, so it can ask for status() from within the
    // call.
    if (becameActive) {
        if (std::shared_ptr<QMSyncFeedPullerDelegate> listener = delegate())
            listener->feedPullerDidBecomeActive(*this);
    }
}

// ---- Scheduling ----

void QMSyncFeedPuller::scheduleOnWorkQueue(Work work)
{
    // The status lock is held while adding, so that nothing is added after
    // stop() has cancelled the queue.
    std::lock_guard lock(m_statusMutex);
    if (m_status == QMSyncFeedPullerStatus::suspended)
        return;
    auto operation = std::make_shared<platform::BlockOperation>();
    // The operation owns its block, so a strong reference to the operation inside the block would
    // keep both alive for good. The puller is held strongly instead, which is what lets the
    // scheduled work capture a plain this.
    std::weak_ptr<platform::BlockOperation> weakOperation = operation;
    operation->addExecutionBlock([weakOperation, self = shared_from_this(), work = std::move(work)] {
        std::shared_ptr<platform::BlockOperation> running = weakOperation.lock();
        if (!running || running->isCancelled())
            return;
        // Waits for the context, so that the next operation on the serial queue starts only when
        // this work is done. The cancel check is repeated inside because a stop can come while the
        // operation waits for its turn on the context.
        self->context().performAndWait([&] {
            if (!running->isCancelled())
                work();
        });
    });
    workQueue().addOperation(operation);
}

void QMSyncFeedPuller::scheduleEnqueuePull(
    const QString& journalID, bool onlySyncTrashed, std::optional<QString> targetCursor)
{
    scheduleOnWorkQueue([this, journalID, onlySyncTrashed, targetCursor = std::move(targetCursor)] {
        enqueuePull(journalID, onlySyncTrashed, targetCursor);
    });
}

// Compares the visible journals with the managed set. With A and B managed and B and C fetched, C
// is added and gets a pull, A is removed and its pulls are cancelled, and B is left alone.
void QMSyncFeedPuller::updateManagedJournals(bool forced)
{
    QSet<QString> added;
    QSet<QString> removed;
    context().performAndWait([&] {
        const std::optional<QSet<QString>> fetched = fetchVisibleJournalIDs();
        // A failed fetch keeps the set as it is: better than cancelling
        // every pull on a passing store error.
        if (!fetched)
            return;
        std::lock_guard lock(m_managedMutex);
        added = *fetched - m_managedJournalIDs;
        removed = m_managedJournalIDs - *fetched;
        m_managedJournalIDs = *fetched;
    });
    // Scheduled only after the managed set has been replaced, because enqueuePull() drops journals
    // that are not in it. That same check also drops requests still waiting for a journal that was
    // just removed.
    for (const QString& journalID : added)
        scheduleEnqueuePull(journalID, false, std::nullopt);
    for (const QString& journalID : removed) {
        QMSyncEngineLogDebug("Feed puller removed %@", journalID);
        cancelPulls(journalID);
    }
    // Queued behind the pulls of the added journals, so those have been considered by the time the
    // delegate hears of them. Nothing is reported unless the call was forced and found new
    // journals.
    scheduleOnWorkQueue([this, forced, added] {
        if (!forced || added.isEmpty())
            return;
        if (std::shared_ptr<QMSyncFeedPullerDelegate> listener = delegate())
            listener->feedPullerDidAddJournals(*this, added);
    });
}

// No value means the fetch failed, while an empty set means that no journal is visible. The caller
// must keep the two apart, since an empty set removes every managed journal.
std::optional<QSet<QString>> QMSyncFeedPuller::fetchVisibleJournalIDs()
{
    platform::FetchRequest request = QMJournal::fetchRequest();
    request.resultType = platform::FetchRequestResultType::Dictionaries;
    request.propertiesToFetch = { QMJournalAttributes::syncJournalID() };
    // Comparing with an empty QVariant filters out journals without a sync ID. The loop below also
    // drops IDs that are empty strings, and the set folds duplicates into one.
    request.predicate = Expression::keyPath(QMJournalAttributes::syncJournalID()).notEqualTo(QVariant())
        && Expression::keyPath(QMJournalAttributes::hidden()).equalTo(false);
    const QMResult<platform::FetchRequestResult> result = context().executeFetchRequest(request);
    if (!result) {
        QMSyncEngineLogWarn("Feed puller could not read the journals: %@", result.error().description());
        return std::nullopt;
    }
    QSet<QString> journalIDs;
    for (const QVariantMap& row : result->dictionaries) {
        const QString journalID = row.value(QMJournalAttributes::syncJournalID()).toString();
        if (!journalID.isEmpty())
            journalIDs.insert(journalID);
    }
    return journalIDs;
}

// No value covers three cases: the fetch failed, no row with a cursor exists for the journal, or
// the value read is null. In each of them a feed pull starts from the beginning.
std::optional<QString> QMSyncFeedPuller::storedCursor(const QString& journalID)
{
    platform::FetchRequest request = QMRemoteJournal::fetchRequest();
    request.resultType = platform::FetchRequestResultType::Dictionaries;
    request.propertiesToFetch = { QMRemoteJournalAttributes::cursor() };
    request.predicate = Expression::keyPath(QMRemoteJournalAttributes::journalID()).equalTo(journalID)
        && Expression::keyPath(QMRemoteJournalAttributes::cursor()).notEqualTo(QVariant());
    const QMResult<platform::FetchRequestResult> result = context().executeFetchRequest(request);
    if (!result) {
        // Read as no cursor: the pull then reads the feed from its start,
        // and applying it again is harmless.
        QMSyncEngineLogWarn("Feed puller could not read the cursor of %@: %@", journalID, result.error().description());
        return std::nullopt;
    }
    if (result->dictionaries.isEmpty())
        return std::nullopt;
    const QVariant cursor = result->dictionaries.first().value(QMRemoteJournalAttributes::cursor());
    return cursor.isValid() && !cursor.isNull() ? std::optional(cursor.toString()) : std::nullopt;
}

// Runs on the work queue inside the context's block, as it reads journal objects and relies on no
// other enqueue running beside it. A request that fails one of the checks is dropped, not kept for
// later.
void QMSyncFeedPuller::enqueuePull(
    const QString& journalID, bool onlySyncTrashed, const std::optional<QString>& targetCursor)
{
    {
        std::lock_guard lock(m_managedMutex);
        if (!m_managedJournalIDs.contains(journalID))
            return;
    }
    QMJournal* journal = QMJournal::journalWithSyncJournalID(journalID, &context());
    if (!journal || journal->hiddenValue() || journal->placeholderForEncryptedJournalValue())
        return;
    // One pull per journal, whichever its kind: a queued trashed-entries pull holds back a feed
    // pull of the same journal, and the reverse.
    if (hasQueuedPulls(journalID))
        return;
    {
        std::lock_guard lock(m_cursorsMutex);
        if (!m_activeCursorsForJournalID.value(journalID).empty())
            return; // pages still being applied: the stored cursor is not final
    }
    // A trashed-entries pull ignores the stored cursor and reads from the start, since that cursor
    // tells how far the ordinary feed was read and trashed entries may lie before it.
    const std::optional<QString> cursor = onlySyncTrashed ? std::nullopt : storedCursor(journalID);
    std::shared_ptr<QMSyncFeedPullOperation> pull = QMSyncFeedPullOperation::create(
        sharedContext(), journalID, m_session, cursor, targetCursor, m_cryptoService, onlySyncTrashed);
    // The strong reference keeps the puller alive for as long as the pull holds this block, so
    // batches have a receiver.
    pull->setResultsBlock([self = shared_from_this(), journalID](const QMSyncFeedParser::Records& records) {
        self->handlePulledRecords(records, journalID);
    });
    std::weak_ptr<QMSyncFeedPuller> weakSelf = weak_from_this();
    // The pull holds its own completion block, so capturing it strongly there would be a cycle.
    std::weak_ptr<QMSyncFeedPullOperation> weakPull = pull;
    pull->setCompletionBlock([weakSelf, weakPull, onlySyncTrashed] {
        std::shared_ptr<QMSyncFeedPuller> self = weakSelf.lock();
        if (!self)
            return;
        // The status is updated before the completion is handled, so a delegate told of the
        // finished cycle can already see the puller idle.
        self->updateStatus();
        if (std::shared_ptr<QMSyncFeedPullOperation> finished = weakPull.lock())
            self->handlePullCompletion(finished, onlySyncTrashed);
    });
    {
        // Work that began before a stop may get here after it: once the stop
        // has begun, no pull starts, or it would run on past the stop's
        // wait while the program closes the store. A pull let in here is
        // one the stop then waits for.
        std::lock_guard lock(m_pullsMutex);
        if (isSuspended())
            return;
        m_activePullOperations.insert(pull);
        if (!onlySyncTrashed)
            m_cyclePulledFeeds = true;
    }
    QMSyncEngineLogVerbose("PULL ENQUEUED %@ - cursor:%@", journalID, cursor.value_or(QStringLiteral("no cursor")));
    requestQueue().addOperation(pull);
    // A stop may begin after the pull joined the active set but before it was added to the queue,
    // too late for the queue's cancel to reach it. This second check cancels it here.
    if (isSuspended())
        pull->cancel();
    updateStatus();
}

bool QMSyncFeedPuller::hasQueuedPulls(const std::optional<QString>& journalID)
{
    for (const std::shared_ptr<platform::Operation>& operation : requestQueue().operations()) {
        // A cancelled pull that is still ending does not count, so it neither blocks a new pull of
        // its journal nor keeps the puller active.
        if (operation->isFinished() || operation->isCancelled())
            continue;
        if (!journalID)
            return true;
        auto pull = std::dynamic_pointer_cast<QMSyncFeedPullOperation>(operation);
        if (pull && pull->journalID() == *journalID)
            return true;
    }
    return false;
}

void QMSyncFeedPuller::cancelPulls(const std::optional<QString>& journalID)
{
    // The pull's own cancel also ends its transfer; the queue's cancel does
    // not reach it. Cancelling a pull that has not started completes it at
    // once, so no lock of ours is held here.
    QList<std::shared_ptr<QMSyncFeedPullOperation>> pulls;
    for (const std::shared_ptr<platform::Operation>& operation : requestQueue().operations()) {
        auto pull = std::dynamic_pointer_cast<QMSyncFeedPullOperation>(operation);
        if (pull && (!journalID || pull->journalID() == *journalID))
            pulls.append(pull);
    }
    // A full cancel also takes the active set, which can hold a pull that enqueuePull() has
    // registered but not yet added to the queue. The contains check keeps a pull found in both
    // from being cancelled twice.
    if (!journalID) {
        std::lock_guard lock(m_pullsMutex);
        for (const std::shared_ptr<QMSyncFeedPullOperation>& pull : m_activePullOperations) {
            if (!pulls.contains(pull))
                pulls.append(pull);
        }
    }
    for (const std::shared_ptr<QMSyncFeedPullOperation>& pull : pulls)
        pull->cancel();
}

// ---- Pages and completions ----

void QMSyncFeedPuller::handlePulledRecords(const QMSyncFeedParser::Records& records, const QString& journalID)
{
    // A batch is tracked by the cursor of its last record, so an empty batch, or one whose last
    // record has no cursor, is not handed on.
    if (records.isEmpty() || !records.last()->cursor)
        return;
    // A pull that outlives the stop delivers nothing: the stopped engine
    // applies no more pages, and the stored cursor keeps the place.
    if (isSuspended())
        return;
    std::shared_ptr<QMSyncFeedPullerDelegate> listener = delegate();
    // Without a delegate nobody would apply the page or release its cursor.
    if (!listener)
        return;
    const qint64 cursor = *records.last()->cursor;
    {
        std::lock_guard lock(m_cursorsMutex);
        // Inserted before the delegate is called, since it may apply the page at once and release
        // the cursor during the call. Batches ending at 120 and 180 leave both in the set, and
        // enqueuePull() refuses the journal until both are released.
        m_activeCursorsForJournalID[journalID].insert(cursor);
    }
    std::weak_ptr<QMSyncFeedPuller> weak = weak_from_this();
    listener->feedPullerDidReceive(*this, records, journalID, [weak, journalID](qint64 appliedCursor) {
        if (std::shared_ptr<QMSyncFeedPuller> puller = weak.lock())
            puller->removeActiveCursor(appliedCursor, journalID);
    });
}

// Erases the cursor but leaves the journal's entry with an empty set, which enqueuePull() treats
// like no entry. Releasing the last cursor starts no pull by itself; the next request for the
// journal gets through.
void QMSyncFeedPuller::removeActiveCursor(qint64 cursor, const QString& journalID)
{
    std::lock_guard lock(m_cursorsMutex);
    auto cursors = m_activeCursorsForJournalID.find(journalID);
    if (cursors != m_activeCursorsForJournalID.end())
        cursors->erase(cursor);
}

void QMSyncFeedPuller::handlePullCompletion(
    const std::shared_ptr<QMSyncFeedPullOperation>& operation, bool onlySyncTrashed)
{
    settlePullResult(operation, onlySyncTrashed);
    std::vector<std::function<void()>> finishedStops;
    {
        // The pull leaves the active set only once its result is settled,
        // so a stop that waits for it also waits for that.
        std::lock_guard lock(m_pullsMutex);
        m_activePullOperations.erase(operation);
        for (auto waiter = m_stopWaiters.begin(); waiter != m_stopWaiters.end();) {
            waiter->pulls.erase(operation.get());
            // Finished callbacks are collected and run after the lock is released, because
            // finishStop() may call them directly and they could come back into the puller.
            if (waiter->pulls.empty()) {
                finishedStops.push_back(std::move(waiter->stopped));
                waiter = m_stopWaiters.erase(waiter);
            } else {
                ++waiter;
            }
        }
        // Only the last active pull to end closes the cycle. A stopped puller closes none, so the
        // delegate gets no finish report for it from here.
        if (m_activePullOperations.empty() && !isSuspended())
            finishPullCycle();
    }
    for (std::function<void()>& stopped : finishedStops)
        finishStop(std::move(stopped));
}

void QMSyncFeedPuller::settlePullResult(const std::shared_ptr<QMSyncFeedPullOperation>& operation, bool onlySyncTrashed)
{
    // Cancelled pulls and those that end after a stop leave no trace: their errors are not
    // reported and no trashed-entries date is written.
    if (operation->isCancelled() || isSuspended())
        return;
    const QMSyncFeedPullOperationResult result = operation->result();
    switch (result.kind) {
    case QMSyncFeedPullOperationResult::Kind::didNotComplete:
    case QMSyncFeedPullOperationResult::Kind::alreadyUpToDate:
        break;
    case QMSyncFeedPullOperationResult::Kind::success:
        if (onlySyncTrashed) {
            // The completion does not run on the context's queue, so the date is written through
            // perform. A stop can come before the block runs, hence the second check.
            context().perform([self = shared_from_this(), journalID = operation->journalID()] {
                if (!self->isSuspended())
                    self->recordTrashedEntriesSync(journalID);
            });
        }
        break;
    case QMSyncFeedPullOperationResult::Kind::error: {
        std::lock_guard lock(m_errorsMutex);
        // An error result without an error object still adds a default one, so the failed pull
        // shows up in the cycle's report.
        m_errorsToReport.append(result.error.value_or(QMError()));
        break;
    }
    }
}

// Both callers hold the pulls lock, which guards m_cyclePulledFeeds, so nothing called from here
// may take that lock again on this thread.
void QMSyncFeedPuller::finishPullCycle()
{
    if (hasQueuedPulls())
        return;
    QList<QMError> errors;
    {
        std::lock_guard lock(m_errorsMutex);
        // The swap takes the errors out under the lock, so each is reported in one cycle only and
        // later errors start a new list. The list may be empty; the delegate is told of the end
        // either way.
        errors.swap(m_errorsToReport);
    }
    // A cycle of trashed-entries pulls alone does not start the pass again:
    // a pull that keeps failing would otherwise be retried without pause.
    // The next cycle that pulls the feeds does.
    if (m_cyclePulledFeeds)
        scheduleOnWorkQueue([this] { syncTrashedEntries(); });
    m_cyclePulledFeeds = false;
    if (std::shared_ptr<QMSyncFeedPullerDelegate> listener = delegate())
        listener->feedPullerDidFinishWithErrors(*this, errors);
}

void QMSyncFeedPuller::syncTrashedEntries()
{
    for (const QString& journalID : managedJournalIDs()) {
        QMJournal* journal = QMJournal::journalWithSyncJournalID(journalID, &context());
        // A valid date means the journal's trashed entries were already pulled successfully, so
        // the pass covers only journals without one. A journal whose trashed pull failed has no
        // date and is tried again in a later pass.
        if (!journal || journal->lastTrashedEntriesSyncDate().isValid())
            continue;
        QMSyncEngineLogInfo("🗑 Synchronizing Trashed Entries for Journal %@", journalID);
        scheduleEnqueuePull(journalID, true, std::nullopt);
    }
}

void QMSyncFeedPuller::recordTrashedEntriesSync(const QString& journalID)
{
    QMJournal* journal = QMJournal::journalWithSyncJournalID(journalID, &context());
    if (!journal)
        return;
    journal->setLastTrashedEntriesSyncDate(m_clock->now());
    if (!context().hasChanges())
        return;
    const QMStatus saved = context().save();
    if (!saved)
        QMSyncEngineLogWarn(
            "Feed puller could not record the trashed-entries sync of %@: %@", journalID, saved.error().description());
}

// ---- Triggers ----

void QMSyncFeedPuller::pullEntries(const std::optional<QString>& journalID, const std::optional<QString>& targetCursor)
{
    // Without a journal every managed one is pulled, and a target cursor passed along is ignored.
    // The report check is scheduled last so that it runs after those pulls were considered.
    if (!journalID) {
        for (const QString& managed : managedJournalIDs())
            scheduleEnqueuePull(managed, false, std::nullopt);
        scheduleReportIfNothingPulls();
        return;
    }
    if (!targetCursor) {
        scheduleEnqueuePull(*journalID, false, std::nullopt);
        scheduleReportIfNothingPulls();
        return;
    }
    context().perform([self = shared_from_this(), journalID = *journalID, targetCursor = *targetCursor] {
        const std::optional<QString> stored = self->storedCursor(journalID);
        // This tests equality, not order: with 120 stored, a target of 120 schedules nothing and a
        // target of 125 schedules a pull. A journal with no stored cursor always differs from the
        // target and is pulled.
        if (stored != targetCursor)
            self->scheduleEnqueuePull(journalID, false, targetCursor);
        self->scheduleReportIfNothingPulls();
    });
}

void QMSyncFeedPuller::scheduleReportIfNothingPulls()
{
    // Runs after the request's own pulls were considered (the work queue is
    // serial). A request that queued none, and finds none of an earlier
    // request still running, ends its cycle here: no pull completion would
    // ever tell the delegate, and whoever waits for the pull would wait for
    // nothing. A running pull reports when it drains the queue.
    scheduleOnWorkQueue([this] {
        // Taken here because finishPullCycle() expects its caller to hold it, and so that no pull
        // can join the active set between the check and the report.
        std::lock_guard lock(m_pullsMutex);
        if (m_activePullOperations.empty())
            finishPullCycle();
    });
}

void QMSyncFeedPuller::pollNow()
{
    pullEntries(std::nullopt, std::nullopt);
}

void QMSyncFeedPuller::contextDidSave(const platform::Notification& notification)
{
    // While sync is paused a save is ignored altogether: no refresh, no journal update, no pull.
    if (QMBaseNetServices::syncPaused(*m_clock))
        return;
    // Another context's save does not change objects this context already holds, so they are
    // refreshed to be read anew from the store. The observer listens to all contexts, so the
    // puller's own saves arrive here too; perform returns without waiting.
    context().perform([self = shared_from_this()] { self->context().refreshAllObjects(); });
    const QStringList journalIDs = QMSyncChangedJournalIDs(notification);
    if (journalIDs.isEmpty())
        return;
    // The save is told on the saving context's thread, which may hold a
    // context another sync step waits for; so the puller's own context is
    // read from its work queue, never from here.
    scheduleOnWorkQueue([this, journalIDs] {
        // Comes first so that a journal made visible by this save is managed before its pull is
        // requested; enqueuePull() would drop it otherwise. A journal that is both added and
        // changed is requested twice, and the second request is dropped while the first pull is
        // queued.
        updateManagedJournals(true);
        for (const QString& journalID : journalIDs)
            scheduleEnqueuePull(journalID, false, std::nullopt);
    });
}
