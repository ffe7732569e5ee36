// The dirty scan, the dirty checks and their results, and the small entry
// clean-ups they ask for.

#include "core/sync/Sync/Engine/QMSyncEngineParts.h"

#include "core/sync/Sync/Operations/QMBlockOperation.h"
#include "core/sync/Sync/Operations/QMSyncClearEntrySyncStateOperation.h"
#include "core/sync/Sync/Operations/QMSyncClearRemoteEntryOperation.h"
#include "core/sync/Sync/Operations/QMSyncDirtyCheckOperation.h"
#include "core/sync/Sync/Operations/QMSyncDirtyScanOperation.h"
#include "core/model/SyncRecords/QMSyncLog.h"
#include "core/sync/Sync/Operations/QMSyncSaveOperation.h"

std::shared_ptr<QMSyncEngineParts> QMSyncEngineParts::create(std::weak_ptr<QMSyncEngineHost> host)
{
    return std::make_shared<QMSyncEngineParts>(std::move(host));
}

QMSyncEngineParts::QMSyncEngineParts(std::weak_ptr<QMSyncEngineHost> host)
    : m_host(std::move(host))
{
}

void QMSyncEngineParts::enqueueResultOperation(const QString& name, std::function<void()> handler)
{
    const std::shared_ptr<QMSyncEngineHost> engine = host();
    if (!engine)
        return;
    auto operation = QMBlockOperation::create(std::move(handler));
    operation->setName(name);
    engine->syncQueue().addOperation(operation);
}

void QMSyncEngineParts::enqueueSave()
{
    const std::shared_ptr<QMSyncEngineHost> engine = host();
    if (!engine)
        return;
    engine->syncQueue().addOperation(std::make_shared<QMSyncSaveOperation>(engine->syncContext()));
}

bool QMSyncEngineParts::hasPendingDirtyScan() const
{
    std::lock_guard lock(m_mutex);
    return m_pendingDirtyScan != nullptr;
}

void QMSyncEngineParts::enqueueDirtyScan()
{
    const std::shared_ptr<QMSyncEngineHost> engine = host();
    if (!engine)
        return;
    // Held while deciding and enqueuing, so two callers never both enqueue.
    std::lock_guard lock(m_mutex);
    // Only a scan that has not begun covers this request: one that has may
    // have read the store before the change the caller asks about (an entry
    // whose journal got its sync ID meanwhile), and nothing would ask again.
    if (m_pendingDirtyScan && !m_pendingDirtyScan->isExecuting() && !m_pendingDirtyScan->isFinished()) {
        QMSyncEngineLogVerbose("Skipping enqueue dirty scan because one is already pending");
        return;
    }
    const std::shared_ptr<QMNSEntryUploadClient> client = engine->entryUploadClient();
    if (!client || client->uploadCount() > 0) {
        QMSyncEngineLogVerbose("Skipping enqueue dirty scan because there are pending uploads");
        return;
    }
    auto scan = std::make_shared<QMSyncDirtyScanOperation>(engine->syncContext());
    scan->setName(QStringLiteral("QMSyncDirtyScanOperation"));
    m_pendingDirtyScan = scan;
    std::weak_ptr<QMSyncEngineParts> weakSelf = weak_from_this();
    std::weak_ptr<QMSyncDirtyScanOperation> weakScan = scan;
    scan->setCompletionBlock([weakSelf, weakScan] {
        const auto self = weakSelf.lock();
        const auto finished = weakScan.lock();
        if (!self || !finished)
            return;
        self->enqueueResultOperation(QStringLiteral("dirtyScanCompletion"), [weakSelf, finished] {
            if (const auto self = weakSelf.lock())
                self->handleDirtyScanResult(*finished);
            finished->setCompletionBlock({});
        });
    });
    QMSyncEngineLogVerbose("DIRTY SCAN Enqueued");
    engine->syncQueue().addOperation(scan);
}

void QMSyncEngineParts::handleDirtyScanResult(const QMSyncDirtyScanOperation& scan)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_pendingDirtyScan.get() == &scan)
            m_pendingDirtyScan.reset();
    }
    const QList<QMSyncEntryIdentifier> identifiers = scan.result().identifiers();
    if (identifiers.isEmpty())
        return;
    if (const auto engine = host())
        engine->addPendingDirtyChecks(identifiers);
}

void QMSyncEngineParts::enqueueDirtyCheck(const QMSyncEntryIdentifier& identifier)
{
    const std::shared_ptr<QMSyncEngineHost> engine = host();
    if (!engine)
        return;
    // The check borrows the context; its completion keeps it alive.
    const std::shared_ptr<platform::ManagedObjectContext> context = engine->syncContext();
    auto check
        = std::make_shared<QMSyncDirtyCheckOperation>(*context, identifier.journalID, identifier.UUID, std::nullopt);
    check->setCreateRequestForDirty(true);
    check->setName(QStringLiteral("QMSyncDirtyCheckOperation"));
    std::weak_ptr<QMSyncEngineParts> weakSelf = weak_from_this();
    std::weak_ptr<QMSyncDirtyCheckOperation> weakCheck = check;
    check->setCompletionBlock([weakSelf, weakCheck, context] {
        const auto self = weakSelf.lock();
        const auto finished = weakCheck.lock();
        if (!self || !finished)
            return;
        self->enqueueResultOperation(QStringLiteral("dirtyCheckCompletion"), [weakSelf, finished] {
            if (const auto self = weakSelf.lock())
                self->handleDirtyCheckResult(*finished);
            finished->setCompletionBlock({});
        });
    });
    QMSyncEngineLogVerbose("DIRTY CHECK Enqueued - %@", identifier.description());
    engine->syncQueue().addOperation(check);
}

void QMSyncEngineParts::handleDirtyCheckResult(const QMSyncDirtyCheckOperation& check)
{
    const std::shared_ptr<QMSyncEngineHost> engine = host();
    if (!engine)
        return;
    const QMSyncEntryIdentifier& identifier = check.entryID();
    const QMSyncDirtyCheckResult& result = check.result();
    const QString line
        = QStringLiteral("DIRTY CHECK Result - %1 - %2").arg(identifier.description(), result.description());
    using Kind = QMSyncDirtyCheckResult::Kind;
    switch (result.kind()) {
    case Kind::didNotComplete:
    case Kind::remoteJournalNotFound:
    case Kind::notDirty:
    case Kind::ignore:
        QMSyncEngineLogVerbose("%@", line);
        break;
    case Kind::localJournalNotFound:
        QMSyncEngineLogVerbose("%@", line);
        removeSyncState(identifier);
        break;
    case Kind::entryMissing:
        QMSyncEngineLogInfo("%@", line);
        enqueueEntryFetch(
            identifier.journalID, identifier.UUID, std::nullopt, QMSyncEngine::QueuePriority::normal, false);
        break;
    case Kind::journalKeyMismatch:
        engine->syncJournalsNow(false);
        QMSyncEngineLogVerbose("%@", line);
        break;
    case Kind::permanentlyDeleted:
        QMSyncEngineLogVerbose("%@", line);
        pushPermanentDeletion(identifier);
        break;
    case Kind::dirty: {
        QMSyncEngineLogDebug("%@", line);
        const std::shared_ptr<QMNSEntryUploadRequest> request = result.uploadRequest();
        if (!request) {
            QMSyncEngineLogError("DIRTY CHECK found %@ dirty without an upload request", identifier.description());
            break;
        }
        std::weak_ptr<QMSyncEngineParts> weakSelf = weak_from_this();
        auto upload = QMBlockOperation::create([weakSelf, identifier, request] {
            if (const auto self = weakSelf.lock())
                self->submitEntryUploadRequest(identifier.journalID, identifier.UUID, request);
        });
        upload->setName(QStringLiteral("entryUploadRequest"));
        engine->syncQueue().addOperation(upload);
        break;
    }
    }
}

std::shared_ptr<platform::Operation> QMSyncEngineParts::enqueueEntryFetch(const QString& journalID,
    const QString& entryID, std::optional<platform::ManagedObjectID> objectToDelete,
    QMSyncEngine::QueuePriority /*priority*/, bool forceDropLocalState)
{
    const std::shared_ptr<QMSyncEngineHost> engine = host();
    if (!engine)
        return nullptr;
    const QMSyncEntryIdentifier identifier(journalID, entryID);
    auto fetch = std::make_shared<QMSyncFetchEntryOperation>(engine->syncContext(), identifier, engine->session(),
        std::make_shared<QMSyncCryptoFeedEntryDecryptor>(engine->cryptoService()));
    std::weak_ptr<QMSyncEngineParts> weakSelf = weak_from_this();
    std::weak_ptr<QMSyncFetchEntryOperation> weakFetch = fetch;
    fetch->setCompletionBlock([weakSelf, weakFetch, identifier, objectToDelete, forceDropLocalState] {
        const auto self = weakSelf.lock();
        const auto finished = weakFetch.lock();
        if (!self || !finished)
            return;
        self->handleEntryFetchResult(finished->result(), identifier, objectToDelete, forceDropLocalState);
    });
    engine->syncQueue().addOperation(fetch);
    return fetch;
}

void QMSyncEngineParts::removeSyncState(const QMSyncEntryIdentifier& identifier)
{
    const std::shared_ptr<QMSyncEngineHost> engine = host();
    if (!engine)
        return;
    QMSyncEngineLogVerbose("Removing sync state for entry: %@", identifier.description());
    auto clear = std::make_shared<QMSyncClearEntrySyncStateOperation>(identifier, engine->syncContext());
    std::weak_ptr<QMSyncEngineParts> weakSelf = weak_from_this();
    clear->setCompletionBlock([weakSelf] {
        if (const auto self = weakSelf.lock())
            self->enqueueSave();
    });
    engine->syncQueue().addOperation(clear);
}

void QMSyncEngineParts::removeRemoteEntry(const QMSyncEntryIdentifier& identifier)
{
    const std::shared_ptr<QMSyncEngineHost> engine = host();
    if (!engine)
        return;
    QMSyncEngineLogDebug("Removing remote entry: %@", identifier.description());
    auto clear = std::make_shared<QMSyncClearRemoteEntryOperation>(identifier, engine->syncContext());
    std::weak_ptr<QMSyncEngineParts> weakSelf = weak_from_this();
    clear->setCompletionBlock([weakSelf] {
        if (const auto self = weakSelf.lock())
            self->enqueueSave();
    });
    engine->syncQueue().addOperation(clear);
}
