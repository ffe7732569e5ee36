// The sync front end: its engine, made and started per web session, its queue, and following the
// sync opt-out.
#include "core/sync/Sync/QMSyncer.h"

#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/sync/NetServices/QMBaseNetServices.h"
#include "core/sync/NetServices/Sessions/QMNSURLSessionClient.h"
#include "core/sync/NetServices/Status/QMNetServicesStatus.h"
#include "core/model/Store/QMContextFetching.h"
#include "core/model/Store/QMManagedObjectContext.h"
#include "core/model/SyncRecords/QMAsynchronousOperation.h"
#include "core/model/SyncRecords/QMSyncError.h"
#include "core/model/SyncRecords/QMSyncLog.h"
#include "core/model/SyncRecords/Stored/QMSyncSettings.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Process/Bundle.h"
#include "platform/foundation/Process/Container.h"

#include <QDir>

namespace {

// Holds the current sync engine and steers it through start, stop, opt-out and reset, passing
// requests for work on to it. Starts and stops take turns on one process-wide queue, and a stop
// keeps its turn until the engine has finished stopping, so the next start cannot overlap it.
// Requests for work bypass that queue: they copy the engine pointer and, without an engine, answer
// at once or do nothing. m_mutex guards the engine, session, last opt-out value and working
// directory; engine calls are made on copies, outside the lock.
std::mutex& factoryMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Returns a reference to shared state, so callers hold factoryMutex() while they read or replace
// it.
QMSyncer::EngineFactory& defaultFactory()
{
    static QMSyncer::EngineFactory factory = &QMSyncEngine::make;
    return factory;
}

// A missing session and a session without a token both give nullopt, so the two compare as the
// same user.
std::optional<QString> userIDOf(const std::optional<QMWebSession>& session)
{
    if (!session || !session->authToken)
        return std::nullopt;
    return session->authToken->userID;
}

} // namespace

QMSyncer::QMSyncer(platform::PersistentStoreCoordinator& coordinator, EngineFactory makeEngine, OptOutReader optedOut,
    std::shared_ptr<QMClock> clock)
    : m_coordinator(coordinator)
    , m_makeEngine(std::move(makeEngine))
    , m_optedOut(optedOut ? std::move(optedOut) : [] { return QMSyncSettings::sharedUserHasOptedOutOfSync(); })
    , m_clock(clock ? std::move(clock) : QMClock::system())
{
    // The default is copied at construction; a later setDefaultEngineFactory affects only syncers
    // made after it.
    if (!m_makeEngine) {
        std::lock_guard lock(factoryMutex());
        m_makeEngine = defaultFactory();
    }
}

std::shared_ptr<QMSyncer> QMSyncer::create(platform::PersistentStoreCoordinator& coordinator, EngineFactory makeEngine,
    OptOutReader optedOut, std::shared_ptr<QMClock> clock)
{
    auto syncer = std::make_shared<QMSyncer>(coordinator, std::move(makeEngine), std::move(optedOut), std::move(clock));
    // Observation needs weak_from_this, which works only once the shared_ptr exists, so it is set
    // up here and not in the constructor. It is queued to the main queue with a weak pointer, so a
    // syncer dropped before then is not kept alive. One built without create() does not follow the
    // opt-out.
    platform::DispatchQueue::main().async([weak = std::weak_ptr<QMSyncer>(syncer)] {
        if (std::shared_ptr<QMSyncer> self = weak.lock())
            self->observeOptOut();
    });
    return syncer;
}

QMSyncer::~QMSyncer() = default;

void QMSyncer::setDefaultEngineFactory(EngineFactory factory)
{
    std::lock_guard lock(factoryMutex());
    defaultFactory() = std::move(factory);
}

platform::OperationQueue& QMSyncer::syncerQueue()
{
    // Made on first use and never deleted, so it stays usable for the whole life of the process.
    static platform::OperationQueue* queue = [] {
        auto* made = new platform::OperationQueue(QStringLiteral("QMSyncer"));
        // One operation at a time is what keeps starts and stops in order, across all syncers.
        made->setMaxConcurrentOperationCount(1);
        return made;
    }();
    return *queue;
}

void QMSyncer::observeOptOut()
{
    std::weak_ptr<QMSyncer> weak = weak_from_this();
    QMSyncSettings::access([&](QMSyncSettings& settings) {
        {
            std::lock_guard lock(m_mutex);
            // The present value is the baseline for the observer, so a notification that changes
            // nothing does not toggle sync.
            m_lastOptOut = settings.userHasOptedOutOfSyncValue();
        }
        m_optOutObservation
            = settings.addObserver(QStringLiteral("userHasOptedOutOfSync"), [weak](const platform::KeyValueChange&) {
                  std::shared_ptr<QMSyncer> self = weak.lock();
                  if (!self)
                      return;
                  const bool optedOut = self->m_optedOut();
                  {
                      std::lock_guard lock(self->m_mutex);
                      // With a baseline of false, a first notification that reads true is stored
                      // and toggles sync; a second one that also reads true returns here.
                      if (self->m_lastOptOut == optedOut)
                          return;
                      self->m_lastOptOut = optedOut;
                  }
                  // Called after the lock is released: toggleSyncIfNeeded takes m_mutex through
                  // engine(), and a std::mutex locked twice by one thread would deadlock.
                  self->toggleSyncIfNeeded();
              });
    });
}

std::shared_ptr<QMSyncEngine> QMSyncer::engine() const
{
    // The returned copy keeps the engine alive for the caller even if a stop drops it meanwhile.
    std::lock_guard lock(m_mutex);
    return m_engine;
}

void QMSyncer::setEngine(std::shared_ptr<QMSyncEngine> engine)
{
    std::lock_guard lock(m_mutex);
    m_engine = std::move(engine);
}

std::optional<QMWebSession> QMSyncer::webSession() const
{
    std::lock_guard lock(m_mutex);
    return m_webSession;
}

bool QMSyncer::syncEnabled() const
{
    std::shared_ptr<QMSyncEngine> current = engine();
    return current && current->isRunning();
}

bool QMSyncer::syncActive() const
{
    std::shared_ptr<QMSyncEngine> current = engine();
    return current && current->operationCount() > 0;
}

QString QMSyncer::workingDirectory()
{
    // The lock is held for the whole lookup, so the path is worked out once and then reused.
    // Callers must not already hold m_mutex.
    std::lock_guard lock(m_mutex);
    if (!m_workingDirectory) {
        QMResult<QString> caches = platform::Container::processDirectory(
            platform::Bundle::main().bundleIdentifier(), platform::ProcessDirectory::Caches, true);
        // Without a caches directory the engine keeps its files below the
        // container's root.
        QString base = caches ? *caches : platform::Container::root().valueOr(QDir::tempPath());
        const QString path = QDir(base).filePath(QStringLiteral("Sync"));
        QDir().mkpath(path);
        m_workingDirectory = path;
    }
    return *m_workingDirectory;
}

// Acts on the engine directly and not through the syncer queue. It only stops or restarts an
// engine that exists; making one is left to startStep.
void QMSyncer::toggleSyncIfNeeded()
{
    std::shared_ptr<QMSyncEngine> current = engine();
    if (m_optedOut()) {
        QMSyncEngineLogInfo("Stopping sync engine from toggleSyncIfNeeded");
        // Engine and session stay, so opting back in restarts this engine.
        if (current)
            current->stop();
        return;
    }
    if (!current || current->isRunning())
        return;
    QMSyncEngineLogInfo("Starting sync engine from toggleSyncIfNeeded");
    // A failure here is only logged, whereas startStep also reports it on the status board.
    if (const QMStatus started = current->start(); !started)
        QMSyncEngineLogWarn("Unable to start sync engine: %@", started.error().description());
}

void QMSyncer::start(const QMWebSession& session, Completion completion)
{
    std::weak_ptr<QMSyncer> weak = weak_from_this();
    // If the syncer is gone when its turn comes, neither the start nor the completion runs.
    syncerQueue().addOperation([weak, session, completion = std::move(completion)] {
        std::shared_ptr<QMSyncer> self = weak.lock();
        if (!self)
            return;
        self->startStep(session);
        if (completion)
            completion();
    });
}

void QMSyncer::startStep(const QMWebSession& session)
{
    std::shared_ptr<QMSyncEngine> current = engine();
    // A running engine is kept together with its session, even when the new session belongs to
    // another user; that case is only logged. Switching users therefore takes a stop first. An
    // engine that exists but is not running is replaced below.
    if (current && current->isRunning()) {
        if (userIDOf(session) != userIDOf(webSession()))
            QMLogError("The new session start was called with is different than the already running session.");
        return;
    }
    // Made before the lock is taken, because workingDirectory() locks m_mutex itself.
    std::shared_ptr<QMSyncEngine> made
        = m_makeEngine(session, m_coordinator, workingDirectory(), QMUniqueSessionIdentifier());
    {
        std::lock_guard lock(m_mutex);
        m_webSession = session;
        m_engine = made;
    }
    // The engine is stored before the opt-out is checked, so an opted-out user has an idle engine
    // that toggleSyncIfNeeded can start on opting back in.
    if (!made || m_optedOut())
        return;
    // The start error is wrapped as failedToStart and shown as an account error when shared net
    // services exist. The engine stays stored, so a later toggle can try it again.
    if (const QMStatus started = made->start(); !started) {
        QMError error = QMSyncErrorMake(QMSyncError::failedToStart);
        error.setUnderlyingError(started.error());
        if (std::shared_ptr<QMBaseNetServices> services = QMBaseNetServices::sharedNetServices())
            services->status().setErrorForAccount(error);
    }
}

namespace {

// A step of the syncer queue that ends when its body says so: the next
// start or stop waits for an engine's stop to let go of the store.
class QMSyncerAsyncStep : public QMAsynchronousOperation {
public:
    using Body = std::function<void(std::function<void()> finished)>;
    explicit QMSyncerAsyncStep(Body body)
        : m_body(std::move(body))
    {
    }

protected:
    // Returning from main does not end the step; only markFinished does. The callback holds the
    // operation weakly, so a late call after the operation is gone does nothing.
    void main() override
    {
        std::weak_ptr<platform::Operation> weak = weak_from_this();
        m_body([weak] {
            if (auto self = std::static_pointer_cast<QMSyncerAsyncStep>(weak.lock()))
                self->markFinished();
        });
    }

private:
    Body m_body;
};

} // namespace

void QMSyncer::stop(Completion completion)
{
    std::weak_ptr<QMSyncer> weak = weak_from_this();
    syncerQueue().addOperation(
        std::make_shared<QMSyncerAsyncStep>([weak, completion = std::move(completion)](std::function<void()> finished) {
            std::shared_ptr<QMSyncer> self = weak.lock();
            // finished must be called even without a syncer: the queue runs one step at a time,
            // and an unfinished one would block every later start and stop. The completion is not
            // called in this case.
            if (!self) {
                finished();
                return;
            }
            // The completion runs before the step finishes, so whatever it does directly is over
            // before the next start or stop begins.
            self->stopStep([completion, finished] {
                if (completion)
                    completion();
                finished();
            });
        }));
}

void QMSyncer::stopStep(std::function<void()> stopped)
{
    std::shared_ptr<QMSyncEngine> dropped;
    {
        // Session and engine are cleared together before the engine begins to stop. From here on
        // requests find no engine, and the move leaves m_engine empty.
        std::lock_guard lock(m_mutex);
        m_webSession.reset();
        dropped = std::move(m_engine);
    }
    if (!dropped) {
        stopped();
        return;
    }
    // The engine is dropped once its stop has let go of the store.
    dropped->stop([dropped, stopped]() mutable {
        stopped();
        dropped.reset();
    });
}

// Does not stop the engine or use the syncer queue, so callers that need that order chain it after
// stop. The work captures the context but not the syncer, so it can finish after the syncer is
// gone as long as the coordinator lives.
void QMSyncer::reset(Completion completion)
{
    auto context
        = std::make_shared<QMManagedObjectContext>(platform::ManagedObjectContextConcurrencyType::PrivateQueue);
    context->setPersistentStoreCoordinator(&m_coordinator);
    // On a save conflict the properties changed here win over the stored ones, so the clearing
    // survives a concurrent save.
    context->setMergePolicy(platform::MergePolicy::MergeByPropertyObjectTrump);
    platform::DispatchQueue::global().async([context, completion = std::move(completion)] {
        context->performAndWait([&] {
            deleteData(*context);
            // A failed save is logged; the completion runs either way.
            if (const QMStatus saved = context->save(); !saved)
                QMLogError("Unable to save the reset of the sync state: %@", saved.error().description());
            // Runs on the context's queue, inside performAndWait, so the context is not released
            // until the completion returns.
            if (completion)
                completion();
        });
    });
}

// Changes the context without saving it; the caller saves. Call it on the context's queue.
void QMSyncer::deleteData(platform::ManagedObjectContext& context)
{
    for (const char* entity : { "EntrySyncState", "RemoteMoment", "RemoteEntry", "RemoteJournal", "EntryTombstone",
             "JournalTombstone", "EntryDownloadRequest", "SyncRequest", "SyncDeferredItem" })
        qm_deleteAllInstancesOfEntity(context, QString::fromLatin1(entity));

    for (QMJournal* journal : QMJournal::allJournalsInContext(context)) {
        // Read before the identifier is cleared below, since the log lines still need it.
        const QString syncID = journal->syncJournalID();
        journal->setVaultKey(QByteArray());
        journal->setSyncJournalID(QString());
        journal->setHasCheckedForRemoteJournalValue(false);
        const QString shown = syncID.isEmpty() ? QStringLiteral("nil") : syncID;
        // Placeholder and hidden journals are deleted. Any other journal stays on the device, but
        // without its vault key and sync identifier, so it no longer points at a server journal.
        if (journal->placeholderForEncryptedJournalValue()) {
            QMLogInfo("Deleting journal %@ via delete data in context.", shown);
            context.deleteObject(journal);
        } else if (journal->hiddenValue()) {
            QMLogInfo("Deleting journal %@ because it is hidden via delete data in context.", shown);
            context.deleteObject(journal);
        }
    }
}

// Without an engine the callback gets "no new data" at once. Without a callback the call runs
// directly on the caller's thread.
void QMSyncer::forward(const std::function<void(QMSyncEngine&)>& call, StatusCallback callback)
{
    std::shared_ptr<QMSyncEngine> current = engine();
    if (!current) {
        if (callback)
            callback(QMSyncStatusNoNewData);
        return;
    }
    if (!callback) {
        call(*current);
        return;
    }
    // With a callback the work becomes an operation of the engine, so that trackCompletion gets
    // the call and the callback together. The captured pointer keeps the engine alive until the
    // operation has run.
    current->addOperation([current, call, callback = std::move(callback)] {
        current->trackCompletion([current, call] { call(*current); }, callback);
    });
}

void QMSyncer::syncNow(StatusCallback completion)
{
    forward(
        [](QMSyncEngine& engine) {
            // Same order as QMNetServices::syncJournalsAndEntriesNow, but with a status for the
            // caller.
            engine.syncJournalsNow(false);
            engine.syncEntriesNow(std::nullopt, std::nullopt);
        },
        std::move(completion));
}

void QMSyncer::pullEntriesNow(
    const std::optional<QString>& journalID, const std::optional<QString>& cursor, StatusCallback callback)
{
    forward(
        [journalID, cursor](QMSyncEngine& engine) { engine.syncEntriesNow(journalID, cursor); }, std::move(callback));
}

void QMSyncer::syncJournalsNow(bool forceSync, StatusCallback callback)
{
    forward([forceSync](QMSyncEngine& engine) { engine.syncJournalsNow(forceSync); }, std::move(callback));
}

void QMSyncer::syncJournalsNowAwaiting(bool forceSync, StatusCallback completion)
{
    std::shared_ptr<QMSyncEngine> current = engine();
    if (!current) {
        if (completion)
            completion(QMSyncStatusNoNewData);
        return;
    }
    // Hands the completion straight to the engine's own call, where syncJournalsNow goes through
    // forward() and its tracking operation.
    current->syncJournalsNow(forceSync, std::move(completion));
}

void QMSyncer::resyncEntry(const QString& journalID, const QString& entryID)
{
    // The request is dropped, not kept for later, while the user is opted out, sync is paused or
    // no engine exists. The opt-out is read afresh, not taken from m_lastOptOut.
    if (m_optedOut() || QMBaseNetServices::syncPaused(*m_clock))
        return;
    if (std::shared_ptr<QMSyncEngine> current = engine())
        current->enqueueEntryFetch(journalID, entryID, {}, QMSyncEngine::QueuePriority::normal, true);
}

void QMSyncer::processPendingSyncRequestsNow(std::function<void()> completion)
{
    std::shared_ptr<QMSyncEngine> current = engine();
    // The completion runs even with nothing to process, so a caller waiting on it is not left
    // hanging.
    if (!current) {
        if (completion)
            completion();
        return;
    }
    current->processPendingSyncRequestsNow(std::move(completion));
}

std::shared_ptr<QMNSProgress> QMSyncer::requestMedia(const QMMediaDownloadRequest& request)
{
    std::shared_ptr<QMSyncEngine> current = engine();
    // A null result means that there was no engine to take the request, so there is no progress to
    // follow.
    return current ? current->requestMedia(request) : nullptr;
}

void QMSyncer::observeNextSyncCompletion(StatusCallback callback)
{
    std::shared_ptr<QMSyncEngine> current = engine();
    // The callback is answered at once and not saved for an engine made later.
    if (!current) {
        if (callback)
            callback(QMSyncStatusNoNewData);
        return;
    }
    current->observeNextSyncCompletion(std::move(callback));
}

void QMSyncer::handleEventsForBackgroundURLSession(const QString& identifier, std::function<void()> completion)
{
    std::shared_ptr<QMSyncEngine> current = engine();
    if (!current) {
        if (completion)
            completion();
        return;
    }
    current->handleEventsForBackgroundURLSession(identifier, std::move(completion));
}

void QMSyncer::resetJournalSyncCursor()
{
    // Without an engine nothing happens, and the wish is not remembered for the next one.
    if (std::shared_ptr<QMSyncEngine> current = engine())
        current->resetJournalSyncCursor();
}
