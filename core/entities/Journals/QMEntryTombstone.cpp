// Entry tombstones: fetching the deletion records of an entry uuid.
#include "core/entities/Journals/QMEntryTombstone.h"

#include "core/entities/Journals/QMJournal.h"
#include "core/model/SyncRecords/RecordSync/QMRecordFetching.h"

using platform::Expression;

QList<QMEntryTombstone*> QMEntryTombstone::tombstonesForUUID(
    const QString& uuid, const QString& syncJournalID, platform::ManagedObjectContext& context)
{
    platform::FetchRequest request = fetchRequest();
    // The path goes from the tombstone through its journal, so the store filters on the journal's
    // identifier without journals being loaded first.
    const QString journalIDPath
        = QMEntryTombstoneRelationships::journal() + u'.' + QMJournalAttributes::syncJournalID();
    request.predicate = Expression::keyPath(journalIDPath).equalTo(syncJournalID)
        && Expression::keyPath(QMEntryTombstoneAttributes::uuid()).equalTo(uuid);
    request.fetchLimit = 1;
    // A failed fetch becomes an empty list, so callers can't tell it from an entry without a
    // tombstone.
    return QMFetchRecords<QMEntryTombstone>(context, request).valueOr({});
}
