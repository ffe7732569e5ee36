// Deleting one entry's remote entry record from the engine's context, without saving.
#include "core/sync/Sync/Operations/QMSyncClearRemoteEntryOperation.h"

#include "core/model/SyncRecords/Stored/QMRemoteEntry.h"

// Looks the remote entry up by UUID and journal inside a synchronous perform and deletes it in the
// context; when there is none, nothing changes.
QMSyncClearRemoteEntryOperation::QMSyncClearRemoteEntryOperation(
    QMSyncEntryIdentifier entryID, std::shared_ptr<platform::ManagedObjectContext> context)
    : QMSyncOperation(std::move(context))
    , m_entryID(std::move(entryID))
{
}

QMSyncClearRemoteEntryOperation::QMSyncClearRemoteEntryOperation(
    QMSyncEntryIdentifier entryID, platform::ManagedObjectContext& context)
    : QMSyncOperation(context)
    , m_entryID(std::move(entryID))
{
}

void QMSyncClearRemoteEntryOperation::main()
{
    if (isCancelled())
        return;
    platform::ManagedObjectContext& moc = context();
    moc.performAndWait([&] {
        // A dirty check that afterwards gets no remote entry builds its upload request without a
        // parent revision.
        if (QMRemoteEntry* remoteEntry = QMRemoteEntry::entryWithUUID(m_entryID.UUID, m_entryID.journalID, moc))
            moc.deleteObject(remoteEntry);
    });
}
