// The sync engine's state: its queues, inputs and working directories, held weakly by the blocks
// that outlive a call.
#include "core/sync/Sync/Engine/QMSyncEngineCore.h"

#include "core/sync/Encryption/KeyStore/CryptoKeyManagerSyncStore.h"
#include "core/sync/Encryption/Service/QMSyncCryptoService.h"
#include "core/sync/Encryption/UserKeys/UserMasterKey.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/sync/NetServices/QMBaseNetServices.h"
#include "core/sync/Sync/QMNetServices.h"
#include "core/sync/NetServices/QMNetServicesSettings.h"
#include "core/sync/NetServices/Status/QMNetServicesStatus.h"
#include "core/sync/NetServices/Network/QMNetworkMonitor.h"
#include "core/foundation/Preferences/QMPrefs.h"
#include "core/model/Store/QMContextMarks.h"
#include "core/model/Store/QMContextSaving.h"
#include "core/model/SyncRecords/QMSyncError.h"
#include "core/sync/Sync/Engine/QMSyncEngineQueueDrain.h"
#include "core/model/SyncRecords/QMSyncLog.h"
#include "core/model/SyncRecords/Stored/QMSyncSettings.h"

#include "platform/dispatch/DispatchQueue.h"

#include <QDir>
#include <QScopeGuard>

namespace {

// Only members the caller left empty are filled, so anything set in the environment beforehand
// stays in use. The clock has to be settled before syncPaused, whose default captures the clock by
// value.
void fillDefaults(QMSyncEngineEnvironment& env, platform::PersistentStoreCoordinator& coordinator)
{
    if (!env.userHasOptedOutOfSync)
        env.userHasOptedOutOfSync = [] { return QMSyncSettings::sharedUserHasOptedOutOfSync(); };
    if (!env.statusBoard) {
        // The shared services are looked up on every call, and the result is null when they are
        // not a QMNetServices. That is why users of the board in this file test it first.
        env.statusBoard = []() -> QMNetServicesStatus* {
            auto services = std::dynamic_pointer_cast<QMNetServices>(QMBaseNetServices::sharedNetServices());
            return services ? &services->status() : nullptr;
        };
    }
    if (!env.networkMonitor)
        env.networkMonitor = QMNetworkMonitor::shared();
    if (!env.settings)
        env.settings = &QMNetServicesSettings::s();
    if (!env.prefs)
        env.prefs = [] { return QMPrefs::sharedPrefs(); };
    if (!env.clock)
        env.clock = QMClock::system();
    if (!env.syncPaused)
        env.syncPaused = [clock = env.clock] { return QMBaseNetServices::syncPaused(*clock); };
    if (!env.dirtyCheckQueue) {
        env.dirtyCheckQueue = [](std::function<void()> block) {
            platform::DispatchQueue::global(platform::QualityOfService::Utility).async(std::move(block));
        };
    }
    if (!env.mainQueue)
        env.mainQueue = [](std::function<void()> block) { platform::DispatchQueue::main().async(std::move(block)); };
    if (!env.center)
        env.center = &platform::NotificationCenter::defaultCenter();
    if (!env.masterKeyFromKeychain)
        env.masterKeyFromKeychain = [](const QString& userID) { return UserMasterKey::fromKeychain(userID); };
    if (!env.masterKeyFromCloudKit)
        env.masterKeyFromCloudKit = [](const QString& userID, UserMasterKey::CloudKeyCompletion completion) {
            UserMasterKey::fetchCloudKitRecord(userID, std::move(completion));
        };
    if (!env.saveMasterKey)
        env.saveMasterKey = [](const UserMasterKey& key) { (void)key.saveToKeychain(); };
    if (!env.cryptoService)
        env.cryptoService
            = std::make_shared<QMSyncCryptoService>(coordinator, std::make_shared<CryptoKeyManagerSyncStore>());
    if (!env.collaborators)
        env.collaborators = std::make_shared<QMSyncEngineCollaboratorFactory>();
}

std::shared_ptr<QMManagedObjectContext> makeEngineContext(platform::PersistentStoreCoordinator& coordinator)
{
    auto context
        = std::make_shared<QMManagedObjectContext>(platform::ManagedObjectContextConcurrencyType::PrivateQueue);
    context->setPersistentStoreCoordinator(&coordinator);
    context->setName(QStringLiteral("quillmark.syncEngineContext"));
    // When a save conflicts with the store, the stored value wins property by property, so a value
    // another context has already saved survives the engine's stale copy.
    context->setMergePolicy(platform::MergePolicy::MergeByPropertyStoreTrump);
    context->setTransactionAuthor(QStringLiteral("Sync"));
    context->performAndWait([&] {
        // Automated changes never give an entry a new change identifier.
        setMakesAutomatedChanges(*context, true);
        setThrottledSaveInterval(*context, 0.5);
    });
    return context;
}

// Set while stop() runs on its caller's thread: steps that can go on at
// once do so there, so that the stop of an idle engine ends before stop()
// returns.
thread_local int t_stopsOnThisThread = 0;

std::unique_ptr<platform::OperationQueue> makeEngineQueue()
{
    auto queue = std::make_unique<platform::OperationQueue>(QStringLiteral("QMSyncEngine"));
    // One operation at a time. afterQueueEnds counts on this: its suspending step is the last to
    // run only because nothing else can run beside it.
    queue->setMaxConcurrentOperationCount(1);
    queue->setQualityOfService(platform::QualityOfService::Utility);
    queue->setUnderlyingQueue(
        platform::DispatchQueue::serial(QStringLiteral("quillmark.sync"), platform::QualityOfService::Utility));
    return queue;
}

} // namespace

// Builds only what needs no pointer to the core itself. weak_from_this() is still empty here, so
// create() wires up the observers, batcher and collaborators afterwards; a core made without it
// would have null members.
QMSyncEngineCore::QMSyncEngineCore(Passkey, const QMWebSession& session,
    platform::PersistentStoreCoordinator& coordinator, const QString& workingDirectory,
    const QString& sessionIdentifier, QMSyncEngineEnvironment environment)
    : m_session(session)
    , m_coordinator(coordinator)
    , m_workingDir(workingDirectory)
    , m_sessionIdentifier(sessionIdentifier)
    , m_env(std::move(environment))
{
    // Must come before the next two lines, which copy the crypto service and the factory out of
    // the filled environment.
    fillDefaults(m_env, coordinator);
    m_cryptoService = m_env.cryptoService;
    m_factory = m_env.collaborators;
    if (!QDir().mkpath(m_workingDir)) {
        // A constructor cannot return a status, so the failure is kept and start() returns it.
        m_workingDirError = QMSyncErrorMake(QMSyncError::failedToStart);
        QMLogError("Unable to create the sync engine's working directory %@", m_workingDir);
    }
    m_context = makeEngineContext(coordinator);
    m_queue = makeEngineQueue();
}

// Finishes what the constructor cannot. The core owns nearly everything made here, so the
// callbacks capture it weakly; a strong capture would form a cycle and the destructor would never
// run.
std::shared_ptr<QMSyncEngineCore> QMSyncEngineCore::create(const QMWebSession& session,
    platform::PersistentStoreCoordinator& coordinator, const QString& workingDirectory,
    const QString& sessionIdentifier, QMSyncEngineEnvironment environment)
{
    auto core = std::make_shared<QMSyncEngineCore>(
        Passkey {}, session, coordinator, workingDirectory, sessionIdentifier, std::move(environment));
    std::weak_ptr<QMSyncEngineCore> weak = core;
    core->m_completionObservers = QMSyncCompletionObservers::create(
        [weak] {
            // A core that is gone counts as having no operations, so nobody waits for a queue that
            // no longer exists.
            auto self = weak.lock();
            return self ? self->m_queue->operationCount() : 0;
        },
        core->m_env.clock);
    core->m_dirtyChecks = QMSyncDirtyCheckBatcher::create(
        core->m_env.clock, core->m_env.dirtyCheckQueue,
        // A stopped engine takes no batch either: the identifiers wait.
        [weak] {
            auto self = weak.lock();
            return !self || self->syncIsOff() || !self->isRunning();
        },
        [weak](const QList<QMSyncEntryIdentifier>& batch) {
            if (auto self = weak.lock())
                self->enqueueDirtyChecks(batch);
        },
        core->m_env.settings->dirtyCheckInterval());
    core->m_statusCountThrottle = QMBlockThrottle::create(
        platform::DispatchQueue::global(platform::QualityOfService::Utility), statusCountInterval, [weak] {
            if (auto self = weak.lock())
                self->refreshStatusCounts();
        });

    core->m_entryWork = QMSyncEngineParts::create(weak);
    core->m_media = std::make_shared<QMSyncEngineMediaTransfer>(core->mediaHost());
    // Taken only once m_entryWork and m_media are set, because inputs() copies both pointers.
    // Taken earlier, it would hand the collaborators null ones.
    const QMSyncEngineCollaboratorFactory::Inputs in = core->inputs();
    core->m_feedPuller = core->m_factory->makeFeedPuller(in);
    core->m_journalUpdater = core->m_factory->makeJournalUpdater(in);
    core->m_syncRequestsProcessor = core->m_factory->makeSyncRequestsProcessor(in);
    core->m_deferredItemsProcessor = core->m_factory->makeDeferredItemsProcessor(in);
    core->m_userKeyFetcher = core->m_factory->makeUserKeyFetcher(in);

    // This observation and the next are made here and not in start(), and last until the
    // destructor. Their handlers can therefore run on an engine that is stopped or was never
    // started.
    core->m_cellularObservation
        = core->m_env.settings->addObserver(QMNetServicesSettings::allowsMediaNetworkingOverCellularKey,
            [weak](const QMNetServicesSettings&, const QString& keyPath) {
                if (auto self = weak.lock())
                    self->cellularSettingDidChange(keyPath);
            });
    core->m_statusObservation = core->m_env.center->addObserver(
        QMNetServicesStatusChangedNotification, nullptr, {}, [weak](const platform::Notification&) {
            if (auto self = weak.lock())
                self->reactToStatusChange();
        });
    return core;
}

// A core whose stop is under way does not get here, since m_stopKeepAlive holds it until
// finishStop. stop() must not be called from here: it needs shared_from_this(), which throws once
// the last owner is gone.
QMSyncEngineCore::~QMSyncEngineCore()
{
    // Removal waits for observation calls running elsewhere.
    m_statusObservation.reset();
    m_cellularObservation.reset();
    {
        std::lock_guard lock(m_observationLock);
        m_observerTokens.clear();
        m_observerObjects.clear();
    }
    m_queue->cancelAllOperations();
}

// The values are positional and must follow the field order of Inputs. The core goes in weakly,
// and the predicate reports sync as off once the core is gone, so a collaborator that outlives the
// engine finds no reason to go on.
QMSyncEngineCollaboratorFactory::Inputs QMSyncEngineCore::inputs()
{
    std::weak_ptr<QMSyncEngineCore> weak = weak_from_this();
    return { m_session, m_coordinator, *m_context, m_context, *m_queue, m_cryptoService, weak, weak, m_entryWork,
        *m_env.center,
        [weak] {
            auto self = weak.lock();
            return !self || self->syncIsOff();
        },
        m_env.statusBoard, m_media, m_env.clock };
}

QString QMSyncEngineCore::entryUploadsWorkingDirectory() const
{
    return QDir(m_workingDir).filePath(QStringLiteral("UploadCache"));
}

// Asks both sources afresh on each call. start() treats them differently: an opted-out user's
// engine does not run at all, while a paused one runs without its start work.
bool QMSyncEngineCore::syncIsOff() const
{
    return m_env.userHasOptedOutOfSync() || m_env.syncPaused();
}

// A snapshot that may be out of date once the lock is released. It turns false as soon as stop()
// begins, while work of the ended run may still be finishing.
bool QMSyncEngineCore::isRunning() const
{
    std::lock_guard lock(m_runningLock);
    return m_isRunning;
}

// Returns success without doing anything when the user has opted out or the engine already runs. A
// failure after the running flag is set goes through stop(), which clears the flag again, so that
// a later call is not mistaken for a second start.
QMStatus QMSyncEngineCore::start()
{
    if (m_env.userHasOptedOutOfSync()) {
        QMSyncEngineLogInfo("User has opted out of sync.");
        return {};
    }
    bool queueHeldByStop = false;
    {
        std::lock_guard lock(m_runningLock);
        if (m_isRunning)
            return {};
        m_isRunning = true;
        // Read and cleared under the lock that afterQueueEnds holds while it suspends the queue.
        // Either the suspension came first and is undone below, or that step finds the engine
        // running and leaves the queue alone.
        queueHeldByStop = std::exchange(m_queueHeldByStop, false);
    }
    if (queueHeldByStop) {
        // What reached the queue while the engine was stopped was of the
        // last run.
        m_queue->cancelAllOperations();
        // Only after the cancelling: resumed first, the queue could begin work left over from the
        // last run.
        m_queue->setSuspended(false);
    }
    if (m_workingDirError) {
        stop();
        return *m_workingDirError;
    }

    // Removes what an earlier run left in the upload cache before a new client is given the same
    // directory.
    QDir(entryUploadsWorkingDirectory()).removeRecursively();
    QMResult<std::shared_ptr<QMNSEntryUploadClient>> made
        = m_factory->makeEntryUploadClient(inputs(), entryUploadsWorkingDirectory(), m_entryWork);
    if (!made.ok()) {
        stop();
        return made.error();
    }
    {
        std::lock_guard lock(m_clientsLock);
        m_entryUploadClient = *made;
    }

    m_env.networkMonitor->reset();
    // Replaces the disabled state that an earlier stop() put on the board.
    if (QMNetServicesStatus* board = m_env.statusBoard())
        board->markAllServicesUnknown();
    setObserversEnabled(true);
    fetchUserKeyIfPossible();

    // Fetched again under its lock and tested, because a stop() on another thread may have taken
    // the client away since it was stored.
    if (std::shared_ptr<QMNSEntryUploadClient> client = entryUploadClient())
        client->resume();
    // Has to precede the resuming of the clients: while this is false, media callbacks and scan
    // results leave the store alone, and early results would be lost.
    m_media->setRunning(true);
    resumeMediaClients();

    m_feedPuller->start();
    m_syncRequestsProcessor->resume();
    m_deferredItemsProcessor->resume();
    m_journalUpdater->syncJournals(false);
    m_journalUpdater->setObservesPollNotifications(true);

    // A paused engine still counts as running, with its observers, clients and collaborators in
    // place. Only the initial scans and pulls are left out, and the caller gets success.
    if (syncIsOff()) {
        QMSyncEngineLogInfo("Not starting sync because sync is paused");
        return {};
    }
    enqueueStartWork();
    return {};
}

void QMSyncEngineCore::enqueueStartWork()
{
    using Work = QMSyncEngineCollaboratorFactory::Work;
    using ContextWork = QMSyncEngineCollaboratorFactory::ContextWork;
    enqueueDirtyScan();
    enqueueWork(Work::mediaUploadScan);
    enqueueWork(Work::thumbnailDownloadScan);
    enqueueWork(Work::settleUnfulfilledMedia);
    enqueueWork(Work::mediaDownloadScan);
    enqueueWork(Work::thumbnailReUploadScan);
    runOnContext(ContextWork::fetchStalePromisedUploads);
    runOnContext(ContextWork::processEntryDownloadRequests);
    runOnContext(ContextWork::validateServerMedia);
    enqueueWork(Work::pushUnreadMarkers);
    enqueueWork(Work::pullUnreadMarkers);
    enqueueWork(Work::unifiedFeedPull);
}

// Needs both a signed-in user and that user's master key in the keychain. If either is missing it
// returns silently, without turning to CloudKit.
void QMSyncEngineCore::fetchUserKeyIfPossible()
{
    if (!m_session.authToken)
        return;
    if (std::optional<UserMasterKey> masterKey = m_env.masterKeyFromKeychain(m_session.authToken->userID))
        fetchUserKey(*masterKey);
}

void QMSyncEngineCore::fetchUserKey(const UserMasterKey& masterKey)
{
    std::weak_ptr<QMSyncEngineCore> weak = weak_from_this();
    m_userKeyFetcher->fetchUserKey(masterKey, m_session, [weak](const QMUserKeyResult& result) {
        if (auto self = weak.lock())
            self->handleUserKeyResult(result);
    });
}

// Sorts the outcome by what it changes: a master key that does not fit is reported on the status
// board, a new user key triggers another journal sync, and the remaining results change nothing.
void QMSyncEngineCore::handleUserKeyResult(const QMUserKeyResult& result)
{
    switch (result.kind) {
    case QMUserKeyResult::Kind::error: {
        // Only a key that does not decrypt the account's user key is wrong;
        // a network or server failure says nothing about the master key.
        if (!result.masterKeyDoesNotOpenUserKey())
            return;
        // The stored master key stays: it may be the user's only copy, and
        // a key that does not fit is for the user to replace, not for sync
        // to destroy.
        QMSyncEngineLogInfo(
            "Attempted to fetch a user key, but we were unable to decrypt it with the stored master key");
        if (QMNetServicesStatus* board = m_env.statusBoard())
            board->setAccountState(QMNetServicesStatusValue::error(QMSyncErrorMake(QMSyncError::masterKeyRequired)));
        return;
    }
    case QMUserKeyResult::Kind::downloadedNewKey:
        // The reply can arrive after a stop. Syncing journals then would start new store work
        // while the stop is waiting for such work to end.
        if (!isRunning())
            return;
        QMSyncEngineLogInfo("Fetched and decrypted user crypto key. Attempting journal sync again.");
        m_journalUpdater->resetJournalSyncCursorIfNecessary();
        m_journalUpdater->syncJournals(false);
        return;
    case QMUserKeyResult::Kind::existingKey:
    case QMUserKeyResult::Kind::noKeyOnAccount:
        return;
    }
}

// Cancels everything on the calling thread, then waits through a chain of steps: letGoOfStore,
// afterEngineWork, flushAndFinishStop, finishStop. Each step starts the next when its own wait is
// over, so work still running elsewhere does not hold up the caller.
void QMSyncEngineCore::stop(std::function<void()> stopped)
{
    {
        std::unique_lock lock(m_runningLock);
        if (!m_isRunning) {
            // afterStop takes the same mutex, which is not recursive, so holding on to it here
            // would deadlock.
            lock.unlock();
            afterStop(std::move(stopped));
            return;
        }
        m_isRunning = false;
        // A count and not a flag, because stops can overlap: stop, start and stop again before the
        // first has finished gives 2, and only the finishStop that brings it to 0 runs the
        // completions.
        ++m_stopsInFlight;
        if (stopped)
            m_stopCompletions.push_back(std::move(stopped));
        // The engine outlives its stop: whoever lets go of it meanwhile
        // does not cut the stop short.
        m_stopKeepAlive = shared_from_this();
    }
    ++t_stopsOnThisThread;
    const auto leftStop = qScopeGuard([] { --t_stopsOnThisThread; });
    // Media callbacks and scan results from here on leave the store alone.
    m_media->setRunning(false);
    QDir(m_workingDir).removeRecursively();
    setObserversEnabled(false);
    m_queue->cancelAllOperations();
    // The puller's pulls end on their own threads; the rest of the stop
    // waits for them (letGoOfStore) once the steps below are done.
    auto steps = std::make_shared<std::atomic<int>>(2);
    std::weak_ptr<QMSyncEngineCore> weak = weak_from_this();
    // Called twice, by the puller when its pulls have ended and by stop() at its very end. If the
    // puller is idle and calls at once, the count goes from 2 to 1 there and reaches 0 in stop(),
    // on this thread. If it calls later, its call reaches 0 on its own thread and the chain goes
    // on from a global queue.
    const auto stepDone = [weak, steps] {
        if (--*steps == 0)
            continueStop(weak, &QMSyncEngineCore::letGoOfStore);
    };
    m_feedPuller->stop(stepDone);
    m_journalUpdater->cancelAllOperations();
    m_journalUpdater->setObservesPollNotifications(false);
    m_syncRequestsProcessor->stop();
    m_deferredItemsProcessor->stop();
    m_env.networkMonitor->cancelPathMonitor();
    if (QMNetServicesStatus* board = m_env.statusBoard())
        board->markAllServicesDisabled();
    // Waits its turn on the context's queue, so the clients are not torn down in the middle of a
    // store block that is already running there.
    m_context->performAndWait([&] {
        std::shared_ptr<QMNSEntryUploadClient> entryClient;
        {
            std::lock_guard lock(m_clientsLock);
            // Leaves the member null, so entryUploadClient() returns nothing from here on until a
            // start makes a new client. The invalidating happens after the lock is released.
            entryClient = std::move(m_entryUploadClient);
        }
        if (entryClient)
            entryClient->invalidateAndCancel();
        dropMediaClients();
    });
    // The second of the two steps, given only now so that the waiting cannot begin before
    // everything above has been cancelled.
    stepDone();
}

// Runs the step directly when this thread is inside stop(), otherwise on a global queue. For an
// idle engine the whole chain thus nests inside stop()'s last call, and the completions have run
// when stop() returns.
void QMSyncEngineCore::continueStop(const std::weak_ptr<QMSyncEngineCore>& weak, void (QMSyncEngineCore::*step)())
{
    if (t_stopsOnThisThread > 0) {
        if (std::shared_ptr<QMSyncEngineCore> self = weak.lock())
            ((*self).*step)();
        return;
    }
    // Elsewhere each step goes on from a global queue, holding the engine
    // only while it runs: the last reference (the stop's own, let go in
    // finishStop) must never end on the engine's queue or context, which
    // the engine owns.
    platform::DispatchQueue::global(platform::QualityOfService::Utility).async([weak, step] {
        if (std::shared_ptr<QMSyncEngineCore> self = weak.lock())
            ((*self).*step)();
    });
}

// The first wait of the chain, entered once the puller has ended and stop() has done its own
// steps.
void QMSyncEngineCore::letGoOfStore()
{
    // One collaborator after the other: each may still hand work to the
    // next (a journal pass to the queue, a page's save to the context).
    std::weak_ptr<QMSyncEngineCore> weak = weak_from_this();
    m_journalUpdater->afterOperationsEnd([weak] { continueStop(weak, &QMSyncEngineCore::afterEngineWork); });
}

// Must follow the journal updater's end. Waiting for the queue any earlier could miss operations
// that a last journal pass still adds.
void QMSyncEngineCore::afterEngineWork()
{
    std::weak_ptr<QMSyncEngineCore> weak = weak_from_this();
    afterQueueEnds([weak] { continueStop(weak, &QMSyncEngineCore::flushAndFinishStop); });
}

// Comes after the queue has ended, so that the save written here includes what the last operations
// changed. Inside stop() it may block on the context; on other threads it queues the save and
// returns.
void QMSyncEngineCore::flushAndFinishStop()
{
    if (t_stopsOnThisThread > 0) {
        m_context->performAndWait([this] { flushContextSave(); });
        finishStop();
        return;
    }
    std::weak_ptr<QMSyncEngineCore> weak = weak_from_this();
    m_context->perform([weak] {
        if (std::shared_ptr<QMSyncEngineCore> self = weak.lock())
            self->flushContextSave();
        // Inside the block, so that it follows the save, and by way of continueStop, so that
        // finishStop does not release the engine on the engine's own context queue.
        continueStop(weak, &QMSyncEngineCore::finishStop);
    });
}

void QMSyncEngineCore::afterQueueEnds(std::function<void()> done)
{
    // A suspended queue runs nothing, its cancelled work included.
    if (m_queue->isSuspended()) {
        // Nothing in a suspended queue would ever finish, so waiting for its operations would
        // leave the stop hanging.
        done();
        return;
    }
    // Work that ends as the stop does may still add more (an upload's reply
    // asks for media scans); none of it may run once the stop has ended,
    // when the program may be closing the store. The last step on the
    // serial queue suspends it, so nothing starts after it.
    std::weak_ptr<QMSyncEngineCore> weak = weak_from_this();
    QMSyncAfterQueuedOperations(*m_queue, [weak, done = std::move(done)] {
        if (std::shared_ptr<QMSyncEngineCore> self = weak.lock()) {
            // A start that came meanwhile keeps its queue running.
            std::lock_guard lock(self->m_runningLock);
            // Checked and acted on under one lock. If start() could slip in between, it would miss
            // m_queueHeldByStop and the new run would sit on a suspended queue.
            if (!self->m_isRunning) {
                self->m_queue->setSuspended(true);
                self->m_queueHeldByStop = true;
            }
        }
        // Called after the lock is released: when the chain runs directly, it leads to finishStop,
        // which takes the same lock.
        done();
    });
}

void QMSyncEngineCore::finishStop()
{
    // Let go of last: the completions may drop the engine.
    std::shared_ptr<QMSyncEngineCore> keepAlive;
    std::vector<std::function<void()>> stopped;
    bool running = false;
    {
        std::lock_guard lock(m_runningLock);
        // With two stops in flight the first to arrive goes from 2 to 1 and leaves. The
        // completions of both then run together when the second reaches 0.
        if (--m_stopsInFlight > 0)
            return;
        // Taken out under the lock but called without it, since a completion may itself call
        // start() or stop().
        stopped.swap(m_stopCompletions);
        keepAlive = std::move(m_stopKeepAlive);
        running = m_isRunning;
    }
    // Passes that waited for the engine to settle end with it, unless it
    // was started again meanwhile.
    if (!running) {
        // Uploads and submitted change IDs recorded here belong to the run that ended. After a
        // restart they may belong to the new run, so then they are kept along with the waiters.
        std::lock_guard lock(m_settleLock);
        for (std::function<void()>& waiter : m_settleWaiters)
            stopped.push_back(std::move(waiter));
        m_settleWaiters.clear();
        m_uploadsInFlight.clear();
        m_submittedChangeIDs.clear();
    }
    // Stop completions come first, and the settle waiters, appended after them, follow. Empty
    // functions are skipped.
    for (const std::function<void()>& completion : stopped) {
        if (completion)
            completion();
    }
}

// For a stop() that finds the engine not running. While an earlier stop is still letting go of the
// store, the completion joins that stop's list; with none in flight it runs at once on the calling
// thread.
void QMSyncEngineCore::afterStop(std::function<void()> stopped)
{
    {
        std::lock_guard lock(m_runningLock);
        if (m_stopsInFlight > 0) {
            if (stopped)
                m_stopCompletions.push_back(std::move(stopped));
            return;
        }
    }
    if (stopped)
        stopped();
}

// Hands out a shared copy, so a caller can finish with the client even if stop() drops it
// meanwhile. Null before a start has made one and after a stop.
std::shared_ptr<QMNSEntryUploadClient> QMSyncEngineCore::entryUploadClient()
{
    std::lock_guard lock(m_clientsLock);
    return m_entryUploadClient;
}

// Finds the member for the kind, then creates the client on demand. A new kind needs its own case
// in the switch: slot would otherwise stay null and be dereferenced below.
std::shared_ptr<QMSyncEngineMediaClient> QMSyncEngineCore::mediaClient(MediaClientKind kind)
{
    std::shared_ptr<QMSyncEngineMediaClient>* slot = nullptr;
    switch (kind) {
    case MediaClientKind::upload:
        slot = &m_mediaUploadClient;
        break;
    case MediaClientKind::download:
        slot = &m_mediaDownloadClient;
        break;
    case MediaClientKind::thumbnailDownload:
        slot = &m_thumbnailDownloadClient;
        break;
    }
    {
        std::lock_guard lock(m_clientsLock);
        if (*slot)
            return *slot;
    }
    // Made outside the lock: the factory may read the store.
    const bool cellular = m_env.settings->allowsMediaNetworkingOverCellular();
    std::shared_ptr<QMSyncEngineMediaClient> made = m_factory->makeMediaClient(inputs(), kind, cellular);
    std::lock_guard lock(m_clientsLock);
    // Two threads can both find the slot empty and both make a client. The first to get back here
    // stores its own, the second discards its own, and both return the stored one.
    if (!*slot)
        *slot = std::move(made);
    return *slot;
}

// Empties the slots under the lock and cancels afterwards, so a callback set off by the cancelling
// can call mediaClient() without deadlock. Such a call, like any later one, makes a fresh client.
void QMSyncEngineCore::dropMediaClients()
{
    std::shared_ptr<QMSyncEngineMediaClient> upload, download, thumbnails;
    {
        std::lock_guard lock(m_clientsLock);
        upload = std::move(m_mediaUploadClient);
        download = std::move(m_mediaDownloadClient);
        thumbnails = std::move(m_thumbnailDownloadClient);
    }
    for (const auto& client : { upload, thumbnails, download }) {
        if (client)
            client->invalidateAndCancel();
    }
}

// Also creates the clients that do not exist yet, since mediaClient() makes them on first use. A
// kind whose client cannot be made is skipped, and the others still resume.
void QMSyncEngineCore::resumeMediaClients()
{
    for (MediaClientKind kind :
        { MediaClientKind::upload, MediaClientKind::thumbnailDownload, MediaClientKind::download }) {
        if (std::shared_ptr<QMSyncEngineMediaClient> client = mediaClient(kind))
            client->resume();
    }
}
