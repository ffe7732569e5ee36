// The stored "SyncTombstone" lookups: every tombstone of a context, one by uuid, and those among a
// list.
#include "core/model/SyncRecords/Stored/QMSyncTombstone.h"

#include "core/model/SyncRecords/RecordSync/QMRecordFetching.h"

// Fetches deletion records through QMFetchRecords, or picks them out of a set of objects by
// dynamic_cast. A failed fetch becomes an empty list or null, so a caller gets the same answer for
// it as for finding nothing.
QList<QMSyncTombstone*> QMSyncTombstone::tombstonesInContext(platform::ManagedObjectContext& context)
{
    QMResult<QList<QMSyncTombstone*>> found = QMFetchRecords<QMSyncTombstone>(context, fetchRequest());
    return found ? *found : QList<QMSyncTombstone*>();
}

QMSyncTombstone* QMSyncTombstone::tombstoneWithUUID(const QString& uuid, platform::ManagedObjectContext& context)
{
    platform::FetchRequest request = fetchRequest();
    request.predicate = platform::Expression::keyPath(QMSyncTombstoneAttributes::uuid()).equalTo(uuid);
    request.fetchLimit = 1;
    QMResult<QList<QMSyncTombstone*>> found = QMFetchRecords<QMSyncTombstone>(context, request);
    // The failure test comes first because a failed fetch holds no list that could be asked
    // whether it is empty.
    if (!found || found->isEmpty())
        return nullptr;
    return found->first();
}

QList<QMSyncTombstone*> QMSyncTombstone::tombstonesAmong(const QSet<platform::ManagedObject*>& objects)
{
    QList<QMSyncTombstone*> tombstones;
    for (platform::ManagedObject* object : objects) {
        // A null pointer or an object of another class casts to null and is skipped.
        if (auto* tombstone = dynamic_cast<QMSyncTombstone*>(object))
            tombstones.append(tombstone);
    }
    return tombstones;
}
