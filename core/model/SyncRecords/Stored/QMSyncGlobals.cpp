// The store's one "SyncGlobals" record: finding or making it, and resetting a sync state's date.
#include "core/model/SyncRecords/Stored/QMSyncGlobals.h"

#include "core/foundation/Logging/QMLog.h"
#include "core/model/Store/QMContextFetching.h"
#include "core/model/SyncRecords/RecordSync/QMRecordFetching.h"

QMSyncGlobals* QMSyncGlobals::existingGlobalsInContext(platform::ManagedObjectContext& context)
{
    platform::FetchRequest request = fetchRequest();
    request.fetchLimit = 1;
    QMResult<QList<QMSyncGlobals*>> found = QMFetchRecords<QMSyncGlobals>(context, request);
    if (!found) {
        QMLogError("%@", found.error().description());
        return nullptr;
    }
    return found->isEmpty() ? nullptr : found->first();
}

QMSyncGlobals* QMSyncGlobals::globalsInContext(platform::ManagedObjectContext& context)
{
    // Null means that no record was found or that the fetch failed; both cases go on to the insert
    // below.
    if (QMSyncGlobals* existing = existingGlobalsInContext(context))
        return existing;
    QMSyncGlobals* globals = insertInManagedObjectContext(&context);
    if (!globals)
        return nullptr;
    // This saves the whole context, so other pending changes the caller has in it are written as
    // well.
    if (QMStatus saved = context.save(); !saved)
        QMLogError("%@", saved.error().description());
    return globals;
}

void QMSyncGlobals::resetSyncState(platform::ManagedObjectContext& context, const QMClock& clock)
{
    // The deletion has to come before the insert, since it covers every instance of the entity and
    // would take the new record with it.
    qm_deleteAllInstancesOfEntity(context, entityName());
    QMSyncGlobals* globals = insertInManagedObjectContext(&context);
    if (!globals)
        return;
    // The clock is read once so that both reset dates are equal; two reads could differ.
    const QDateTime now = clock.now();
    globals->setLastJuniperResetDate(now);
    globals->setLastBasaltResetDate(now);
}
