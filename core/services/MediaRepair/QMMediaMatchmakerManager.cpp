// Choosing and pacing media repair: server fulfilment passes on sync polls, then local matchmaking.
#include "core/services/MediaRepair/QMMediaMatchmakerManager.h"

#include "core/services/Analytics/QMEventTrackingManager.h"
#include "core/entities/Attachments/Records/QMPossibleDeletedMediaFulfillmentMatch.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/sync/NetServices/QMBaseNetServices.h"
#include "core/sync/NetServices/QMNetServicesRegister.h"
#include "core/sync/NetServices/Network/QMNetworkMonitor.h"
#include "core/foundation/Preferences/QMPrefs.h"
#include "core/foundation/Preferences/QMTempPrefs.h"
#include "core/model/Store/QMContextMarks.h"
#include "core/model/Store/QMContextSaving.h"
#include "core/model/Store/QMManagedObjectContext.h"
#include "core/sync/Sync/Media/QMPossibleDeletedMediaFulfillmentFetcher.h"
#include "core/sync/Sync/Media/QMServerMediaMatchmaker.h"
#include "core/foundation/Scheduling/QMDispatchRepeater.h"
#include "core/sync/WebClient/QMHTTPErrors.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Notifications/NotificationCenter.h"

#include <QDir>

#include <condition_variable>
#include <mutex>

using MatchmakerCheckStatus = QMPrefs::DeletedMediaFulfillmentsCheckStatus;

namespace {

// Observers are matched by this text, so it must equal the name under which the poll is posted.
const QString kMatchmakerPollNowNotification = QStringLiteral("QMNetServicesPollNowNotification");

// Without preferences the phase reads as ready, which makes startMatchmaking() prefer the server
// whenever someone is signed in.
MatchmakerCheckStatus matchmakerCheckStatus()
{
    QMPrefs* prefs = QMPrefs::sharedPrefs();
    return prefs ? prefs->deletedMediaFulfillmentsCheckStatus() : MatchmakerCheckStatus::ready;
}

// Without preferences the new status is dropped silently, and the next read answers ready again.
void setMatchmakerCheckStatus(MatchmakerCheckStatus status)
{
    if (QMPrefs* prefs = QMPrefs::sharedPrefs())
        prefs->setDeletedMediaFulfillmentsCheckStatus(status);
}

// Deletes the stored matches one by one in `context`. A failed fetch is returned in both modes,
// while a failed save is returned only with `failOnSaveError`. An empty store is a success.
QMStatus deleteAllFulfillmentMatches(platform::ManagedObjectContext& context, bool failOnSaveError)
{
    QMStatus status;
    context.performAndWait([&] {
        const QMResult<platform::FetchRequestResult> fetched
            = context.executeFetchRequest(QMPossibleDeletedMediaFulfillmentMatch::fetchRequest());
        if (!fetched) {
            status = fetched.error();
            return;
        }
        for (platform::ManagedObject* match : fetched->objects)
            context.deleteObject(match);
        if (failOnSaveError)
            status = context.save();
        else
            saveIfPossible(context);
    });
    return status;
}

// Builds the one context that the local matchmaker, the server batches and the reset helper share.
// On a merge conflict its in-memory values win, property by property, over those in the store.
std::shared_ptr<platform::ManagedObjectContext> makeManagerContext(platform::PersistentStoreCoordinator& coordinator)
{
    auto context
        = std::make_shared<QMManagedObjectContext>(platform::ManagedObjectContextConcurrencyType::PrivateQueue);
    context->setPersistentStoreCoordinator(&coordinator);
    context->performAndWait([&] {
        setMakesAutomatedChanges(*context, true);
        context->setMergePolicy(platform::MergePolicy::MergeByPropertyObjectTrump);
    });
    return context;
}

// Sets the server phase back when the net services forget their sync state;
// a complete phase stays complete.
class QMMediaMatchmakerResetHelper : public QMNetService,
                                     public std::enable_shared_from_this<QMMediaMatchmakerResetHelper> {
public:
    explicit QMMediaMatchmakerResetHelper(std::shared_ptr<platform::ManagedObjectContext> context)
        : m_context(std::move(context))
    {
    }
    void start(const QMWebSession&, Completion completion) override { completion(); }
    void stop(Completion completion) override { completion(); }
    void reset(Completion completion) override
    {
        // The matches go before the status turns to ready, so a fresh list is not requested while
        // old matches are still waiting to be deleted. A failure is ignored because the completion
        // takes no error, and the completion runs in either case.
        if (matchmakerCheckStatus() != MatchmakerCheckStatus::complete) {
            (void)deleteAllFulfillmentMatches(*m_context, false);
            setMatchmakerCheckStatus(MatchmakerCheckStatus::ready);
        }
        completion();
    }
    QString description() const override { return QStringLiteral("QMMediaMatchmakerResetHelper"); }

protected:
    // Works only while a shared_ptr owns the helper, which is why the manager creates it with
    // make_shared.
    std::shared_ptr<QMNetService> shared() override { return shared_from_this(); }

private:
    std::shared_ptr<platform::ManagedObjectContext> m_context;
};

} // namespace

// Holds all state and logic of the manager behind a shared_ptr. Observers, the repeater and the
// delayed retry keep weak references and do nothing once it is gone; a queued pass keeps a strong
// one. Control runs in a cycle: startMatchmaking() picks server or local mode, a poll or tick
// starts a pass, and a pass that runs out of work or meets a temporary error ends its mode and
// schedules a retry that picks again.
struct QMMediaMatchmakerManager::Core : std::enable_shared_from_this<Core> {
    std::shared_ptr<platform::ManagedObjectContext> context;
    std::unique_ptr<QMLocalMediaMatchmaker> local;
    std::shared_ptr<const PhotoLibraryAccessChecker> accessChecker;
    Dependencies deps;
    std::shared_ptr<QMMediaMatchmakerResetHelper> resetHelper;
    QString serverFilesDirectory;

    // Guards the subscriptions, the repeater, the web client, the retry generation and `closing`.
    // It is not recursive, so no method that locks it may be called while it is held. That is why
    // tokens and repeaters are moved out under the lock and released after it.
    mutable std::mutex mutex;
    bool started = false;
    std::shared_ptr<QMDispatchRepeater> localRepeater;
    platform::ObserverToken pollNow;
    platform::ObserverToken netServicesBegan;
    platform::ObserverToken signInChanged;
    platform::ObserverToken gracePeriod;
    std::shared_ptr<QMWebClient> webClient;
    // Bumped to invalidate the pending one-day retry.
    quint64 retryGeneration = 0;
    // Only one pass, server or local, at a time.
    std::atomic<bool> matchmakingInProgress { false };
    // Set when the manager goes: no pass starts, and the manager waits for
    // the running one, whose context reaches the store coordinator.
    bool closing = false;
    // Signalled after a pass has cleared `matchmakingInProgress`; the manager's destructor waits
    // on it.
    std::condition_variable passEnded;

    std::shared_ptr<QMBaseNetServices> netServices() const
    {
        return deps.netServices ? deps.netServices() : QMBaseNetServices::sharedNetServices();
    }
    // The injected check wins over the network monitor. Without either, low data mode counts as
    // off and passes may run.
    bool lowDataMode() const
    {
        if (deps.isLowDataMode)
            return deps.isLowDataMode();
        const std::shared_ptr<QMNetworkMonitor> monitor = QMNetworkMonitor::shared();
        return monitor && monitor->isLowDataModeEnabled();
    }

    void netServicesDidStart()
    {
        platform::ObserverToken began;
        {
            const std::lock_guard lock(mutex);
            began = std::move(netServicesBegan);
        }
        // Released after the lock, since dropping a subscription may wait for a notification that
        // is being delivered, and that block may want the same mutex.
        began.reset();
        startMatchmaking();
        const std::shared_ptr<QMBaseNetServices> services = netServices();
        if (services)
            services->registerService(resetHelper);
        const std::weak_ptr<Core> weak = weak_from_this();
        platform::ObserverToken token = platform::NotificationCenter::defaultCenter().addObserver(
            QMNetServicesSignedInStateChanged, nullptr, {}, [weak](const platform::Notification&) {
                if (auto self = weak.lock()) {
                    // The pending list is dropped so that the next local run reads the store
                    // afresh, and then the mode is chosen again for the new sign-in state.
                    self->local->setRepairRequests(nullptr);
                    self->startMatchmaking();
                }
            });
        platform::ObserverToken replaced;
        {
            const std::lock_guard lock(mutex);
            // The old subscription is swapped out under the lock but destroyed when the method
            // returns, after the lock is released. Running this twice therefore leaves one sign-in
            // observer, not two.
            replaced = std::move(signInChanged);
            signInChanged = std::move(token);
        }
    }

    void startMatchmaking()
    {
        const std::shared_ptr<QMBaseNetServices> services = netServices();
        // Server mode needs net services, a token and an unfinished server phase. Signed out with
        // status ready, for example, the choice is local; once the status is complete it is local
        // for signed-in users too.
        if (services && services->authToken() && matchmakerCheckStatus() != MatchmakerCheckStatus::complete)
            beginServerMatchmaking();
        else
            beginLocalMatchmaking();
    }

    void endServerMatchmaking()
    {
        // Dropped outside the lock: a poll being delivered may be waiting
        // for it.
        platform::ObserverToken ended;
        {
            const std::lock_guard lock(mutex);
            ended = std::move(pollNow);
        }
        if (ended.isValid()) {
            QMLogInfo("%@", QStringLiteral("[Media Matchmaker Manager] end server matchmaking"));
            ended.reset();
        }
    }

    void beginServerMatchmaking()
    {
        // Local mode ends first, so that ticks and polls do not both start passes.
        endLocalMatchmaking();
        QMLogInfo("%@", QStringLiteral("[Media Matchmaker Manager] begin server matchmaking"));
        const std::weak_ptr<Core> weak = weak_from_this();
        // The block captures a weak reference because Core owns the token; a strong one would form
        // a cycle and keep Core alive.
        platform::ObserverToken token = platform::NotificationCenter::defaultCenter().addObserver(
            kMatchmakerPollNowNotification, nullptr, {}, [weak](const platform::Notification&) {
                if (auto self = weak.lock())
                    self->serverTrigger();
            });
        platform::ObserverToken replaced;
        {
            const std::lock_guard lock(mutex);
            // Calling this while server mode is already on replaces the subscription, so one poll
            // does not trigger twice.
            replaced = std::move(pollNow);
            pollNow = std::move(token);
        }
    }

    void beginLocalMatchmaking()
    {
        // Without a checker, access counts as denied. Only full authorization passes; every other
        // status ends here.
        const platform::PhotoAuthorizationStatus status
            = accessChecker ? accessChecker->authorizationStatus() : platform::PhotoAuthorizationStatus::Denied;
        if (status != platform::PhotoAuthorizationStatus::Authorized) {
            QMLogInfo("%@",
                QStringLiteral("[Media Matchmaker Manager] Cannot start local matchmaking because we do "
                               "not have photo library authorization."));
            return;
        }
        // Comes after the authorization check, so a refusal leaves the current mode as it was.
        endServerMatchmaking();
        QMLogInfo("%@", QStringLiteral("[Media Matchmaker Manager] begin local matchmaking"));
        const std::weak_ptr<Core> weak = weak_from_this();
        std::shared_ptr<QMDispatchRepeater> replaced;
        {
            const std::lock_guard lock(mutex);
            // A repeater that is already running is replaced by a new one, and the old one is
            // stopped only after the lock is released.
            replaced = std::move(localRepeater);
            localRepeater = QMDispatchRepeater::create(deps.localInterval, 0, [weak] {
                if (auto self = weak.lock())
                    self->localTick();
            });
        }
        if (replaced)
            replaced->stop();
    }

    void endLocalMatchmaking()
    {
        std::shared_ptr<QMDispatchRepeater> ended;
        {
            const std::lock_guard lock(mutex);
            // The repeater is taken under the lock, so of two callers only one finds it, logs the
            // end and stops it.
            ended = std::move(localRepeater);
            localRepeater.reset();
        }
        if (ended) {
            QMLogInfo("%@", QStringLiteral("[Media Matchmaker Manager] end local matchmaking"));
            ended->stop();
        }
    }

    // Runs `pass` off the caller's thread unless a pass is running.
    void runPass(std::function<void(Core&)> pass)
    {
        // The strong reference keeps Core, with its mutex and condition variable, alive until the
        // block ends, even if the manager is destroyed meanwhile.
        const std::shared_ptr<Core> self = shared_from_this();
        platform::DispatchQueue::global().async([self, pass = std::move(pass)] {
            {
                const std::lock_guard lock(self->mutex);
                bool expected = false;
                // `closing` and the flag are checked under one lock, so the destructor either sees
                // this pass as running or keeps it from starting. If another pass is running, this
                // one is dropped, not queued; the next tick or poll tries again.
                if (self->closing || !self->matchmakingInProgress.compare_exchange_strong(expected, true))
                    return;
            }
            // Runs without the lock, because passes call methods that take it themselves.
            pass(*self);
            {
                const std::lock_guard lock(self->mutex);
                // Cleared under the mutex so that the destructor cannot test the flag, miss this
                // change and then sleep through the notification.
                self->matchmakingInProgress = false;
            }
            self->passEnded.notify_all();
        });
    }

    void localTick()
    {
        // Only this tick is skipped. The repeater keeps running, so work resumes by itself when
        // low data mode ends.
        if (lowDataMode())
            return;
        runPass([](Core& self) { self.runLocalMatchmakingBatch(); });
    }

    void runLocalMatchmakingBatch()
    {
        // Blocks this global-queue thread until the batch is done. The returned modifications are
        // not needed here: what remains in the pending list decides how to go on.
        local->attemptMediaRepairs(batchSize);
        const std::shared_ptr<QMRepairRequests> list = local->repairRequests();
        if (list && list->count() > 0)
            return;
        // No list or an empty one means the work is used up. Ticking stops and the list is
        // dropped, so the run after the retry interval builds a new one and finds attachments that
        // have become old enough since.
        endLocalMatchmaking();
        local->setRepairRequests(nullptr);
        scheduleRetry();
    }

    void serverTrigger()
    {
        // Like a local tick, a poll in low data mode is skipped while its subscription stays.
        if (lowDataMode())
            return;
        runPass([](Core& self) { self.runServerMatchmakingBatch(); });
    }

    void runServerMatchmakingBatch()
    {
        // Each poll takes one step. The first successful one fetches the list, later ones work
        // through it batch by batch, and the phase is stored in the preferences, not in memory. A
        // poll that arrives after completion does nothing.
        switch (matchmakerCheckStatus()) {
        case MatchmakerCheckStatus::ready:
            fetchFulfillmentList();
            break;
        case MatchmakerCheckStatus::initialFullfillmentsListFetched:
            runServerBatch();
            break;
        case MatchmakerCheckStatus::complete:
            break;
        }
    }

    QMResult<std::shared_ptr<QMWebClient>> authorizedWebClient()
    {
        {
            // The lock covers only the look at the cached client. It is free while the net
            // services are asked and the client is made, and is taken again to store it. Two
            // clients cannot be made at once, since only passes call this and they exclude each
            // other.
            const std::lock_guard lock(mutex);
            if (webClient)
                return webClient;
        }
        const std::shared_ptr<QMBaseNetServices> services = netServices();
        if (!services || !services->authToken())
            return QMError::withDescription(QMMediaMatchmakerManagerErrorDomain,
                QMMediaMatchmakerManagerNotAuthenticated, QStringLiteral("notAuthenticated"));
        std::shared_ptr<QMWebClient> client = services->createClient();
        const std::lock_guard lock(mutex);
        webClient = client;
        return client;
    }

    void fetchFulfillmentList()
    {
        QMResult<qint64> fetched = qint64(0);
        const QMResult<std::shared_ptr<QMWebClient>> client = authorizedWebClient();
        if (!client)
            fetched = client.error();
        else
            fetched = deps.server.fetchPossibleFulfillments(*client, *context);
        // A count of zero is a success too: the phase still moves on, and the next poll asks for a
        // batch.
        if (fetched) {
            QMLogInfo("%@",
                QStringLiteral("[Server Media Matchmaker] ") + QString::number(*fetched)
                    + QStringLiteral(" media found on server as possible deleted media fulfillments."));
            QMEventTrackingManager::trackPossibleDeletedMediaFulfillmentsListFetched(*fetched);
            setMatchmakerCheckStatus(MatchmakerCheckStatus::initialFullfillmentsListFetched);
            return;
        }
        // Not found means the list is not ready yet. The status stays ready, so the next poll asks
        // again, and nothing is reported as an error.
        if (fetched.error().is(QMWebErrorDomain, QMHTTPStatusNotFound)) {
            QMLogInfo("%@", QStringLiteral("[Server Media Matchmaker] Server will fetch possible fulfillments list."));
            return;
        }
        // Other errors also leave the status at ready. They differ from not found only in being
        // tracked and logged.
        QMMediaTransferEvents::trackMediaMatchmakingError(
            fetched.error(), QMMediaMatchmakingProcess::creatingPossibleDeletedMediaFulfillmentsList);
        QMLogError("%@",
            QStringLiteral("[Server Media Matchmaker] Error trying to fetch possibleFulfillmentMatches: ")
                + fetched.error().description());
    }

    void runServerBatch()
    {
        const auto logFailure = [](const QMError& error) {
            QMLogError("%@",
                QStringLiteral("[Server Media Matchmaker] Error fetching batch of possible deleted media "
                               "fulfillments: ")
                    + error.description());
        };
        const QMResult<std::shared_ptr<QMWebClient>> client = authorizedWebClient();
        if (!client) {
            logFailure(client.error());
            return;
        }
        // Repeated for every batch because the folder lies in the temporary directory, which the
        // system may clear between two polls. It does no harm when the folder exists.
        QDir().mkpath(serverFilesDirectory);
        const QMResult<QList<ServerOutcome>> outcomes
            = deps.server.processBatch(*client, serverFilesDirectory, context, batchSize);
        if (!outcomes) {
            logFailure(outcomes.error());
            return;
        }
        if (outcomes->isEmpty()) {
            // The status is read again because a reset during the batch may have set it back to
            // ready and deleted the matches. The empty result then comes from the reset, and
            // marking the phase complete would skip the new list.
            if (matchmakerCheckStatus() != MatchmakerCheckStatus::initialFullfillmentsListFetched)
                return;
            QMLogInfo("%@",
                QStringLiteral("[Server Media Matchmaker] Finished checking possible deleted media "
                               "fulfillments from server."));
            QMEventTrackingManager::trackMediaRepairCompleted(QMMissingMediaRepairMethod::serverMatchmaking);
            // Stored before local mode begins, so that every later startMatchmaking() chooses
            // local as well.
            setMatchmakerCheckStatus(MatchmakerCheckStatus::complete);
            beginLocalMatchmaking();
            return;
        }
        // One temporary error among the outcomes is enough to stop polling until the retry. Plain
        // failures do not pause anything. The status is left alone, so the retry returns to server
        // mode and continues with the same list.
        if (outcomes->contains(ServerOutcome::temporaryError)) {
            endServerMatchmaking();
            scheduleRetry();
        }
    }

    void scheduleRetry()
    {
        quint64 generation = 0;
        {
            const std::lock_guard lock(mutex);
            // Each call makes earlier retries void. If two are scheduled with generations 1 and 2,
            // the first to fire finds 2 where it expects 1 and gives up, so only the second
            // restarts matchmaking.
            generation = ++retryGeneration;
        }
        const std::weak_ptr<Core> weak = weak_from_this();
        // The interval is in seconds and is turned into whole milliseconds: 60 becomes 60000.
        platform::DispatchQueue::global().after(
            std::chrono::milliseconds(qint64(deps.retryInterval * 1000)), [weak, generation] {
                auto self = weak.lock();
                if (!self)
                    return;
                {
                    const std::lock_guard lock(self->mutex);
                    if (self->retryGeneration != generation)
                        return;
                    // Uses up the generation, so it no longer matches any scheduled retry.
                    ++self->retryGeneration;
                }
                // Called after the lock is released, since it takes the mutex itself.
                self->startMatchmaking();
            });
    }
};

QMMediaMatchmakerManager::QMMediaMatchmakerManager(
    platform::PersistentStoreCoordinator& coordinator, std::shared_ptr<const PhotoLibraryAccessChecker> accessChecker)
    : QMMediaMatchmakerManager(coordinator, std::move(accessChecker), Dependencies())
{
}

QMMediaMatchmakerManager::QMMediaMatchmakerManager(platform::PersistentStoreCoordinator& coordinator,
    std::shared_ptr<const PhotoLibraryAccessChecker> accessChecker, Dependencies dependencies)
    : m_core(std::make_shared<Core>())
{
    // The context and the dependencies must be in place before the local matchmaker and the reset
    // helper are made, as both are built from them below.
    m_core->context = makeManagerContext(coordinator);
    m_core->accessChecker = std::move(accessChecker);
    m_core->deps = std::move(dependencies);
    // The default is filled in only where the caller supplied no function, so either server step
    // can be replaced on its own.
    if (!m_core->deps.server.fetchPossibleFulfillments)
        m_core->deps.server.fetchPossibleFulfillments
            = [](const std::shared_ptr<QMWebClient>& client,
                  platform::ManagedObjectContext& context) -> QMResult<qint64> {
            // A fetcher is made for each call and works in the shared context; its count is
            // widened to the type that the dependency promises.
            QMPossibleDeletedMediaFulfillmentFetcher fetcher(context, client);
            const QMResult<int> count = fetcher.fetchPossibleFulfillmentMatches();
            if (!count)
                return count.error();
            return qint64(*count);
        };
    if (!m_core->deps.server.processBatch)
        m_core->deps.server.processBatch = [](const std::shared_ptr<QMWebClient>& client, const QString& folder,
                                               const std::shared_ptr<platform::ManagedObjectContext>& context,
                                               int size) -> QMResult<QList<ServerOutcome>> {
            QMServerMediaMatchmaker matchmaker(client, folder, context);
            const QMResult<QList<QMServerMediaMatchmaker::Modification>> done
                = matchmaker.processPossibleFulfillments(size);
            if (!done)
                return done.error();
            // Reduces each modification to its kind, keeping order and number. An empty list must
            // stay empty, because runServerBatch() takes it as the end of the server phase.
            QList<ServerOutcome> outcomes;
            for (const QMServerMediaMatchmaker::Modification& modification : *done) {
                switch (modification.kind) {
                case QMServerMediaMatchmaker::Modification::Kind::success:
                    outcomes.append(ServerOutcome::success);
                    break;
                case QMServerMediaMatchmaker::Modification::Kind::failure:
                    outcomes.append(ServerOutcome::failure);
                    break;
                case QMServerMediaMatchmaker::Modification::Kind::temporaryError:
                    outcomes.append(ServerOutcome::temporaryError);
                    break;
                }
            }
            return outcomes;
        };
    m_core->local = std::make_unique<QMLocalMediaMatchmaker>(m_core->context, m_core->deps.local);
    m_core->resetHelper = std::make_shared<QMMediaMatchmakerResetHelper>(m_core->context);
    m_core->serverFilesDirectory = QDir(QDir::tempPath()).filePath(QStringLiteral("serverMatchmakerFiles"));
    QMPrefs* prefs = QMPrefs::sharedPrefs();
    if (prefs && prefs->isDeveloperDevice()) {
        const std::weak_ptr<Core> weak = m_core;
        // Subscribed on developer devices only. The block acts only when it reads the grace period
        // as switched off.
        m_core->gracePeriod = QMTempPrefs::shared().objectWillChange().subscribe([weak] {
            auto self = weak.lock();
            if (!self || !QMTempPrefs::shared().disableMediaUploadGracePeriod())
                return;
            // A list built under the grace period lacks the younger entries, so it is dropped to
            // be built anew.
            self->local->setRepairRequests(nullptr);
            bool repeating = false;
            {
                const std::lock_guard lock(self->mutex);
                repeating = self->localRepeater != nullptr;
            }
            // A running repeater picks up the new list on its next tick. Otherwise the mode is
            // chosen again, which also covers the wait for a retry.
            if (!repeating)
                self->startMatchmaking();
        });
    }
}

// Shuts down in steps: both modes end, `closing` bars new passes, the remaining subscriptions go,
// and the raised generation voids a pending retry. Last, it waits for the running pass. It must
// not run inside a pass, which would then wait for itself.
QMMediaMatchmakerManager::~QMMediaMatchmakerManager()
{
    stop();
    platform::ObserverToken began, signIn, grace;
    {
        const std::lock_guard lock(m_core->mutex);
        m_core->closing = true;
        began = std::move(m_core->netServicesBegan);
        signIn = std::move(m_core->signInChanged);
        grace = std::move(m_core->gracePeriod);
        ++m_core->retryGeneration;
    }
    // Released without the lock, as a notification block under way may be waiting for it.
    began.reset();
    signIn.reset();
    grace.reset();
    std::unique_lock lock(m_core->mutex);
    // The wait gives up the mutex while sleeping, which the pass needs in order to clear its flag.
    // If no pass is running it returns at once.
    m_core->passEnded.wait(lock, [this] { return !m_core->matchmakingInProgress; });
}

// Begins at once, on the caller's thread, when the net services have already finished starting;
// otherwise it waits for their notification and begins on a global queue.
void QMMediaMatchmakerManager::start()
{
    {
        const std::lock_guard lock(m_core->mutex);
        m_core->started = true;
    }
    const std::shared_ptr<QMBaseNetServices> services = m_core->netServices();
    if (services && services->netServicesStartupCompletedAfterLaunch()) {
        m_core->netServicesDidStart();
        return;
    }
    const std::weak_ptr<Core> weak = m_core;
    platform::ObserverToken token = platform::NotificationCenter::defaultCenter().addObserver(
        QMNetServicesStartIfSignedInFinished, nullptr, {}, [weak](const platform::Notification&) {
            auto self = weak.lock();
            if (!self)
                return;
            std::shared_ptr<platform::ObserverToken> taken;
            {
                const std::lock_guard lock(self->mutex);
                // A second notification finds the subscription gone.
                if (!self->netServicesBegan.isValid())
                    return;
                // Moving the token out under the lock marks the notification as handled. The
                // shared_ptr lets the queued block carry the token and release it there.
                taken = std::make_shared<platform::ObserverToken>(std::move(self->netServicesBegan));
            }
            // Not from inside the post that is calling this block.
            platform::DispatchQueue::global().async([self, taken] {
                taken->reset();
                self->netServicesDidStart();
            });
        });
    platform::ObserverToken replaced;
    {
        const std::lock_guard lock(m_core->mutex);
        // A second start() before the notification replaces the first subscription, so the
        // start-up still happens once.
        replaced = std::move(m_core->netServicesBegan);
        m_core->netServicesBegan = std::move(token);
    }
}

bool QMMediaMatchmakerManager::isStarted() const
{
    const std::lock_guard lock(m_core->mutex);
    return m_core->started;
}

// Ends the repeater and the poll subscription without waiting for a pass that is already running;
// the destructor does that waiting.
void QMMediaMatchmakerManager::stop()
{
    m_core->endLocalMatchmaking();
    m_core->endServerMatchmaking();
}

// Deletes the matches and reopens the server phase, even a complete one, which the reset helper
// leaves alone. If the fetch or the save fails, the status is not touched. It starts nothing
// itself: the new status counts at the next choice of mode or the next poll.
QMStatus QMMediaMatchmakerManager::resetServerMatchmaking()
{
    const QMStatus deleted = deleteAllFulfillmentMatches(*m_core->context, true);
    if (!deleted.ok())
        return deleted;
    setMatchmakerCheckStatus(MatchmakerCheckStatus::ready);
    return {};
}

// True as long as the repeater exists, also between ticks and while low data mode skips them.
bool QMMediaMatchmakerManager::isLocalMatchmakingActive() const
{
    const std::lock_guard lock(m_core->mutex);
    return m_core->localRepeater != nullptr;
}

bool QMMediaMatchmakerManager::isServerMatchmakingActive() const
{
    const std::lock_guard lock(m_core->mutex);
    return m_core->pollNow.isValid();
}

// The reference is valid only as long as the manager lives.
QMLocalMediaMatchmaker& QMMediaMatchmakerManager::localMatchmaker()
{
    return *m_core->local;
}

platform::ManagedObjectContext& QMMediaMatchmakerManager::context()
{
    return *m_core->context;
}

// Takes the same path as a posted poll, so low data mode and a running pass still hold it back. It
// returns before the pass has run, and it works without a poll subscription, because the stored
// phase alone decides what is done.
void QMMediaMatchmakerManager::pollNow()
{
    m_core->serverTrigger();
}

void QMMediaMatchmakerManager::localTick()
{
    m_core->localTick();
}
