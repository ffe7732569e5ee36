// The sync engine of one web session: making it, starting and stopping it, and its operation count.
#include "core/sync/Sync/Engine/QMSyncEngine.h"

#include "core/entities/Journals/QMJournal.h"
#include "core/sync/Sync/Operations/QMBlockOperation.h"
#include "core/sync/Sync/Engine/QMSyncEngineCore.h"
#include "core/entities/Journals/QMJournalTombstone.h"

#include "platform/objectstore/store/SaveNotification.h"

namespace {

// Lets an entry point without a core answer its caller directly; an empty callback is skipped.
template <typename Callback, typename... Args> void callNow(const Callback& callback, Args... args)
{
    if (callback)
        callback(args...);
}

} // namespace

// Leaves m_core null. The members below test for that before they use the core, and this is what
// makes a default-constructed engine harmless to call.
QMSyncEngine::QMSyncEngine() = default;

QMSyncEngine::QMSyncEngine(const QMWebSession& session, platform::PersistentStoreCoordinator& coordinator,
    const QString& workingDirectory, const QString& sessionIdentifier, QMSyncEngineEnvironment environment)
    : m_core(
        QMSyncEngineCore::create(session, coordinator, workingDirectory, sessionIdentifier, std::move(environment)))
{
}

std::shared_ptr<QMSyncEngine> QMSyncEngine::make(const QMWebSession& session,
    platform::PersistentStoreCoordinator& coordinator, const QString& workingDirectory,
    const QString& sessionIdentifier)
{
    // Passes no environment, so the engine gets the default one; a caller that needs its own must
    // use the constructor.
    return std::make_shared<QMSyncEngine>(session, coordinator, workingDirectory, sessionIdentifier);
}

QMSyncEngine::~QMSyncEngine()
{
    // Stopped explicitly, since dropping m_core only gives up one share of the core and would not
    // end its work if something else still held it.
    if (m_core)
        m_core->stop();
}

QMStatus QMSyncEngine::start()
{
    return m_core ? m_core->start() : QMStatus {};
}

void QMSyncEngine::stop()
{
    if (m_core)
        m_core->stop();
}

void QMSyncEngine::stop(std::function<void()> stopped)
{
    if (!m_core) {
        // Goes through the virtual stop(), so a subclass without a core still has its override run
        // before `stopped` is called.
        stop();
        return callNow(stopped);
    }
    m_core->stop(std::move(stopped));
}

bool QMSyncEngine::isRunning() const
{
    return m_core && m_core->isRunning();
}

int QMSyncEngine::operationCount() const
{
    return m_core ? m_core->m_queue->operationCount() : 0;
}

void QMSyncEngine::syncJournalsNowAndWait(bool forceSync, std::function<void(bool success)> completion)
{
    if (!m_core)
        return callNow(completion, false);
    m_core->syncJournalsNowAndWait(forceSync, std::move(completion));
}

void QMSyncEngine::syncJournalsNow(bool forceSync)
{
    if (m_core)
        m_core->syncJournalsNow(forceSync);
}

void QMSyncEngine::syncJournalsNow(bool forceSync, StatusCallback completion)
{
    if (!m_core)
        return callNow(completion, QMSyncStatusNoNewData);
    // The lambda calls the overload without a completion, so the pass starts while the new
    // observer is the active one and can add its work to it. Called outside trackCompletion, the
    // pass would not be tied to this completion.
    trackCompletion([this, forceSync] { syncJournalsNow(forceSync); }, std::move(completion));
}

void QMSyncEngine::syncEntriesNow(const std::optional<QString>& journalID, const std::optional<QString>& cursor)
{
    if (m_core)
        m_core->syncEntriesNow(journalID, cursor);
}

void QMSyncEngine::addOperation(std::function<void()> block)
{
    // Without a core the block runs on the calling thread before this returns; with one it becomes
    // a queued operation. A caller should therefore not hold a lock that the block takes.
    if (!m_core)
        return callNow(block);
    std::shared_ptr<QMBlockOperation> operation = QMBlockOperation::create(std::move(block));
    m_core->addOperation(operation);
}

void QMSyncEngine::trackCompletion(std::function<void()> action, StatusCallback completion)
{
    if (!m_core) {
        // The action still runs, and runs first, so the completion follows it as it would with a
        // core. Engine calls made inside the action find no core either and answer at once.
        callNow(action);
        return callNow(completion, QMSyncStatusNoNewData);
    }
    m_core->trackCompletion(action, std::move(completion));
}

void QMSyncEngine::processPendingSyncRequestsNow(std::function<void()> completion)
{
    if (!m_core)
        return callNow(completion);
    m_core->processPendingSyncRequestsNow(std::move(completion));
}

std::shared_ptr<QMNSProgress> QMSyncEngine::requestMedia(const QMMediaDownloadRequest& request)
{
    return m_core ? m_core->requestMedia(request) : nullptr;
}

void QMSyncEngine::observeNextSyncCompletion(StatusCallback callback)
{
    if (!m_core)
        return callNow(callback, QMSyncStatusNoNewData);
    m_core->observeNextSyncCompletion(std::move(callback));
}

void QMSyncEngine::handleEventsForBackgroundURLSession(const QString& identifier, std::function<void()> completion)
{
    // The completion is called rather than dropped, so whoever handed it over is not left waiting
    // for it.
    if (!m_core)
        return callNow(completion);
    m_core->handleEventsForBackgroundURLSession(identifier, std::move(completion));
}

void QMSyncEngine::enqueueEntryFetch(const QString& journalID, const QString& entryID, std::function<void()> completion,
    QueuePriority priority, bool forceDropLocalState)
{
    if (!m_core)
        return callNow(completion);
    m_core->enqueueEntryFetch(journalID, entryID, std::move(completion), priority, forceDropLocalState);
}

void QMSyncEngine::resetJournalSyncCursor()
{
    if (m_core)
        m_core->resetJournalSyncCursor();
}

void QMSyncEngine::notePullReceivedData()
{
    // Goes straight to the observers, with no check that the engine is running. The report reaches
    // each pending observer, not just the active one: if two callers are waiting, data from one
    // pull is recorded for both.
    if (m_core)
        m_core->m_completionObservers->notePullReceivedData();
}

void QMSyncEngine::notePullError(const QMError& error)
{
    if (m_core)
        m_core->m_completionObservers->notePullError(error);
}

void QMSyncEngine::completePullHelpers(QMSyncCompletionHelperType finished)
{
    if (m_core)
        m_core->m_completionObservers->completePullHelpers(finished);
}

QStringList QMSyncEngine::changedJournalIDs(const platform::Notification& didSave)
{
    QStringList journalIDs;
    // The sender arrives as an untyped pointer and the cast is unchecked, so the notification must
    // come from a ManagedObjectContext. A null sender gives an empty list.
    auto* context = static_cast<platform::ManagedObjectContext*>(const_cast<void*>(didSave.object));
    if (!context)
        return journalIDs;
    // A key absent from the user info yields an empty list and adds nothing. This order of keys
    // sets the order of the result.
    for (const QString& key :
        { platform::NSInsertedObjectsKey, platform::NSUpdatedObjectsKey, platform::NSDeletedObjectsKey }) {
        for (const QVariant& value : didSave.userInfo.value(key).toList()) {
            const auto id = value.value<platform::ManagedObjectID>();
            // Looks only among objects the context already has registered. If the lookup gives
            // null, both casts below give null too, and the identifier is skipped.
            platform::ManagedObject* object = context->objectRegisteredForID(id);
            QString syncID;
            if (auto* journal = dynamic_cast<QMJournal*>(object))
                syncID = journal->syncJournalID();
            else if (auto* tombstone = dynamic_cast<QMJournalTombstone*>(object))
                syncID = tombstone->syncJournalID();
            // Objects of other types, and journals with no sync identifier yet, end up here with
            // an empty string. For example, an inserted journal "7", an updated journal "7" and a
            // deleted tombstone "9" give "7", "7", "9".
            if (!syncID.isEmpty())
                journalIDs.append(syncID);
        }
    }
    return journalIDs;
}

platform::OperationQueue* QMSyncEngine::operationQueue() const
{
    // The pointer is borrowed: the core keeps ownership, so it must not be deleted or kept beyond
    // the engine's life.
    return m_core ? m_core->m_queue.get() : nullptr;
}

platform::ManagedObjectContext* QMSyncEngine::managedObjectContext() const
{
    return m_core ? m_core->m_context.get() : nullptr;
}

const QString& QMSyncEngine::workingDirectory() const
{
    // Static because the function returns a reference, which would dangle if it referred to a
    // local string.
    static const QString none;
    return m_core ? m_core->m_workingDir : none;
}

const QString& QMSyncEngine::sessionIdentifier() const
{
    static const QString none;
    return m_core ? m_core->m_sessionIdentifier : none;
}

bool QMSyncEngine::observersEnabled() const
{
    return m_core && m_core->observersEnabled();
}

int QMSyncEngine::pendingDirtyCheckCount() const
{
    // Counts identifiers still waiting in the batcher; those already handed on in a batch are no
    // longer included.
    return m_core ? m_core->m_dirtyChecks->pendingCount() : 0;
}

std::shared_ptr<QMSyncEncrypting> QMSyncEngine::cryptoService() const
{
    return m_core ? m_core->m_cryptoService : nullptr;
}
