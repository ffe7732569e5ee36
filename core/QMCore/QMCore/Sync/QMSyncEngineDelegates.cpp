// The engine in the roles its collaborators see: the host of its entry
// work, and the delegate of its feed puller and journal updater.

#include "QMCore/Sync/QMSyncEngineCore.h"

#include "QMCore/Encryption/QMSyncCryptoService.h"
#include "QMCore/NetServices/QMNetServicesStatus.h"
#include "QMCore/Sync/QMSyncFeedPuller.h"
#include "QMCore/Sync/QMSyncLog.h"

// ---- QMSyncEngineHost ----

platform::OperationQueue& QMSyncEngineCore::syncQueue() { return *m_queue; }

std::shared_ptr<platform::ManagedObjectContext> QMSyncEngineCore::syncContext() { return m_context; }

std::shared_ptr<QMSyncCryptoService> QMSyncEngineCore::cryptoService()
{
    return std::dynamic_pointer_cast<QMSyncCryptoService>(m_cryptoService);
}

QMWebSession QMSyncEngineCore::session() const { return m_session; }

std::shared_ptr<QMNetServicesStatus> QMSyncEngineCore::netServicesStatus()
{
    // The board belongs to the net services, which outlive every engine:
    // the pointer is shared without ownership.
    QMNetServicesStatus* board = m_env.statusBoard();
    return board ? std::shared_ptr<QMNetServicesStatus>(std::shared_ptr<void>(), board) : nullptr;
}

void QMSyncEngineCore::addPendingDirtyChecks(const QList<QMSyncEntryIdentifier>& identifiers)
{
    m_dirtyChecks->add(identifiers);
}

void QMSyncEngineCore::enqueueMediaUploadScan(const QList<QMSyncEntryIdentifier>&)
{
    enqueueWork(QMSyncEngineCollaboratorFactory::Work::mediaUploadScan);
}

void QMSyncEngineCore::enqueueThumbnailDownloadScan(const QMSyncEntryIdentifier&)
{
    enqueueWork(QMSyncEngineCollaboratorFactory::Work::thumbnailDownloadScan);
}

void QMSyncEngineCore::enqueueSyncMediaDownloadScan(const QMSyncEntryIdentifier&)
{
    enqueueWork(QMSyncEngineCollaboratorFactory::Work::mediaDownloadScan);
}

void QMSyncEngineCore::notePullReceivedData() { m_completionObservers->notePullReceivedData(); }

void QMSyncEngineCore::notePullError(const QMError& error) { m_completionObservers->notePullError(error); }

void QMSyncEngineCore::completePullHelpers(QMSyncCompletionHelperType finished)
{
    m_completionObservers->completePullHelpers(finished);
}

// ---- QMSyncFeedPullerDelegate ----

void QMSyncEngineCore::feedPullerDidBecomeActive(QMSyncFeedPuller&)
{
    if (QMNetServicesStatus* board = m_env.statusBoard())
        board->setEntryDownloadState(QMNetServicesStatusValue::of(QMNetServicesStatusValue::Kind::checking));
}

void QMSyncEngineCore::feedPullerDidReceive(
    QMSyncFeedPuller&, const QMSyncFeedParser::Records& records, const QString& journalID, PageCompletion completion)
{
    m_entryWork->feedPullerDidReceive(records, journalID, std::move(completion));
}

void QMSyncEngineCore::feedPullerDidAddJournals(QMSyncFeedPuller&, const QSet<QString>&)
{
    using Work = QMSyncEngineCollaboratorFactory::Work;
    enqueueDirtyScan();
    enqueueWork(Work::mediaUploadScan);
    enqueueWork(Work::thumbnailDownloadScan);
    enqueueWork(Work::mediaDownloadScan);
}

void QMSyncEngineCore::feedPullerDidFinishWithErrors(QMSyncFeedPuller& puller, const QList<QMError>& errors)
{
    m_entryWork->feedPullerDidFinishWithErrors(errors, puller.managedJournalIDs());
}

// ---- QMSyncJournalUpdaterDelegate ----

void QMSyncEngineCore::handleJournalSyncErrors(const QList<QMError>& errors)
{
    for (const QMError& error : errors)
        QMSyncEngineLogWarn("Journal sync failed: %@", error.description());
}

void QMSyncEngineCore::syncEntriesNow() { syncEntriesNow(std::nullopt, std::nullopt); }

void QMSyncEngineCore::completePullHelpers(bool finished, QMSyncCompletionHelperType type)
{
    if (finished)
        m_completionObservers->completePullHelpers(type);
}
