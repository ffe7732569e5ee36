// Deleting one entry on the server for good, then dropping the local state kept of it for sync.
#include "core/sync/Sync/Operations/QMSyncPermanentDeletionOperation.h"

#include "core/foundation/Logging/QMLog.h"
#include "core/model/Store/QMContextSaving.h"
#include "core/entities/Journals/QMEntryTombstone.h"
#include "core/model/SyncRecords/Stored/QMRemoteEntry.h"
#include "core/sync/WebClient/QMWebClient.h"

// Sends one deletion request and, only when the server confirms it, clears the matching tombstones
// and remote entry in a synchronous perform on the context's queue. The confirmation flag and the
// local cleanup both precede the finish, so whoever waits for the operation sees them done.
QMSyncPermanentDeletionOperation::QMSyncPermanentDeletionOperation(
    QMWebSession session, QMSyncEntryIdentifier entryID, std::shared_ptr<platform::ManagedObjectContext> context)
    : QMAsynchronousSyncOperation(std::move(context))
    , m_session(std::move(session))
    , m_entryID(std::move(entryID))
{
}

void QMSyncPermanentDeletionOperation::main()
{
    // A cancelled operation never gets here: the platform finishes it
    // without running main().
    markExecuting();
    // Captured by the reply handler, this keeps the operation alive until the reply has been
    // handled.
    auto self = std::static_pointer_cast<QMSyncPermanentDeletionOperation>(shared_from_this());
    // The journal identifier goes first here, while the store lookups below take the UUID first.
    QMWebClient::clientForWebSession(m_session)->permanentlyDeleteEntry(
        m_entryID.journalID, m_entryID.UUID, [self](bool deleted) {
            if (deleted) {
                self->m_deleted = true;
                self->dropLocalState();
            }
            self->markFinished();
        });
}

void QMSyncPermanentDeletionOperation::dropLocalState()
{
    platform::ManagedObjectContext& moc = context();
    // Waits, so that the save has been attempted before the caller marks the operation finished.
    moc.performAndWait([&] {
        const QList<QMEntryTombstone*> tombstones
            = QMEntryTombstone::tombstonesForUUID(m_entryID.UUID, m_entryID.journalID, moc);
        for (QMEntryTombstone* tombstone : tombstones)
            moc.deleteObject(tombstone);
        if (!tombstones.isEmpty())
            QMLogInfo("PERMANENT DELETION - Deleted Entry Tombstones (%@)",
                m_entryID.journalID + QLatin1Char('/') + m_entryID.UUID);
        // Looked up on its own, so a remote entry goes even when no tombstone was found.
        if (QMRemoteEntry* remoteEntry = QMRemoteEntry::entryWithUUID(m_entryID.UUID, m_entryID.journalID, moc))
            moc.deleteObject(remoteEntry);
        saveIfPossible(moc);
    });
}
