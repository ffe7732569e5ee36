// Clearing an entry's remote revision and change identifiers so that it is dirty again, without
// saving.
#include "core/sync/Sync/Operations/QMSyncClearEntrySyncStateOperation.h"

#include "core/model/SyncRecords/Stored/QMRemoteEntry.h"

// Looks the remote entry up by UUID and journal inside a synchronous perform and blanks both
// identifiers; when there is no record, nothing changes.
QMSyncClearEntrySyncStateOperation::QMSyncClearEntrySyncStateOperation(
    QMSyncEntryIdentifier entryID, std::shared_ptr<platform::ManagedObjectContext> context)
    : QMSyncOperation(std::move(context))
    , m_entryID(std::move(entryID))
{
}

QMSyncClearEntrySyncStateOperation::QMSyncClearEntrySyncStateOperation(
    QMSyncEntryIdentifier entryID, platform::ManagedObjectContext& context)
    : QMSyncOperation(context)
    , m_entryID(std::move(entryID))
{
}

void QMSyncClearEntrySyncStateOperation::main()
{
    if (isCancelled())
        return;
    platform::ManagedObjectContext& moc = context();
    moc.performAndWait([&] {
        QMRemoteEntry* remoteEntry = QMRemoteEntry::entryWithUUID(m_entryID.UUID, m_entryID.journalID, moc);
        if (!remoteEntry)
            return;
        remoteEntry->setRevisionID(std::nullopt);
        // Has to be a null string: the dirty check tests isNull(), so an empty identifier would
        // still count as accepted by the server.
        remoteEntry->setChangeID(QString());
    });
}
