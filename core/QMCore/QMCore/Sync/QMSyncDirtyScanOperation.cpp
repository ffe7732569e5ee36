#include "QMCore/Sync/QMSyncDirtyScanOperation.h"

#include "QMCore/Entries/QMEntry.h"
#include "QMCore/Journals/QMJournal.h"
#include "QMCore/Logging/QMLog.h"
#include "QMCore/Objects/QMObjectsAs.h"
#include "QMCore/SyncRecords/QMEntryTombstone.h"
#include "QMCore/SyncRecords/QMRemoteEntry.h"

namespace {

using platform::Expression;

QString journalIDKeyPath(const QString& relationship)
{
    return relationship + QLatin1Char('.') + QMJournalAttributes::syncJournalID();
}

} // namespace

QList<QMEntry*> QMSyncDirtyScanOperation::dirtyEntries(const QString& journalID, platform::ManagedObjectContext& context)
{
    platform::FetchRequest request = QMEntry::fetchRequest();
    request.predicate = Expression::keyPath(journalIDKeyPath(QMEntryRelationships::journal())).equalTo(journalID)
                        && Expression::keyPath(QMEntryAttributes::isDraft()).notEqualTo(true);
    QMResult<platform::FetchRequestResult> result = context.executeFetchRequest(request);
    if (!result) {
        QMLogError("Error fetching dirty entries: %@", result.error().description());
        return {};
    }
    QList<QMEntry*> dirty;
    for (QMEntry* entry : objectsAs<QMEntry>(result->objects)) {
        QMRemoteEntry* remote = entry->remoteEntry();
        if (!remote || remote->changeID() != entry->changeID())
            dirty.append(entry);
    }
    return dirty;
}

QList<QMEntryTombstone*> QMSyncDirtyScanOperation::dirtyTombstones(const QString& journalID,
                                                                   platform::ManagedObjectContext& context)
{
    platform::FetchRequest request = QMEntryTombstone::fetchRequest();
    request.predicate =
        Expression::keyPath(journalIDKeyPath(QMEntryTombstoneRelationships::journal())).equalTo(journalID);
    QMResult<platform::FetchRequestResult> result = context.executeFetchRequest(request);
    if (!result) {
        QMLogError("Error fetching dirty tombstones: %@", result.error().description());
        return {};
    }
    return objectsAs<QMEntryTombstone>(result->objects);
}
