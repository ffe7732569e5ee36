// Entry tombstones: fetching the deletion records of an entry uuid.
#include "QMCore/Journals/QMEntryTombstone.h"

#include "QMCore/Journals/QMJournal.h"
#include "QMCore/SyncRecords/RecordSync/QMRecordFetching.h"

using platform::Expression;

QList<QMEntryTombstone*> QMEntryTombstone::tombstonesForUUID(
    const QString& uuid, const QString& syncJournalID, platform::ManagedObjectContext& context)
{
    platform::FetchRequest request = fetchRequest();
    const QString journalIDPath
        = QMEntryTombstoneRelationships::journal() + u'.' + QMJournalAttributes::syncJournalID();
    request.predicate = Expression::keyPath(journalIDPath).equalTo(syncJournalID)
        && Expression::keyPath(QMEntryTombstoneAttributes::uuid()).equalTo(uuid);
    request.fetchLimit = 1;
    return QMFetchRecords<QMEntryTombstone>(context, request).valueOr({});
}
