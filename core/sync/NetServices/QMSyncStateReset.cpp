// Resetting each sync protocol's local state: deleting its records and setting the reset date in
// the sync globals.
#include "core/sync/NetServices/QMSyncStateReset.h"

#include "core/foundation/Logging/QMLog.h"
#include "core/model/Store/QMContextSaving.h"
#include "core/model/SyncRecords/Stored/QMEntrySyncState.h"
#include "core/model/SyncRecords/Stored/QMSyncCursor.h"
#include "core/model/SyncRecords/Stored/QMEntryDownloadRequest.h"
#include "core/entities/Journals/QMEntryTombstone.h"
#include "core/entities/Journals/QMJournalTombstone.h"
#include "core/model/SyncRecords/Stored/QMRemoteEntry.h"
#include "core/model/SyncRecords/Stored/QMRemoteJournal.h"
#include "core/model/SyncRecords/Stored/QMRemoteMoment.h"
#include "core/model/SyncRecords/Stored/QMRemoteRecord.h"
#include "core/model/SyncRecords/Stored/QMSyncGlobals.h"
#include "core/model/SyncRecords/Stored/QMSyncTombstone.h"

namespace {

// Deletes every object of the entities, in order. Stops at the first failed
// fetch (logged), so a reset never records its date over records it could
// not remove.
bool deleteAll(platform::ManagedObjectContext& context, const QStringList& entityNames)
{
    for (const QString& entityName : entityNames) {
        platform::FetchRequest request;
        request.entityName = entityName;
        // The false return makes each caller leave before its save, so deletions already made for
        // earlier entities in the list are not saved by the reset.
        QMResult<platform::FetchRequestResult> found = context.executeFetchRequest(request);
        if (!found) {
            QMLogError("Unable to fetch %@ objects for the sync reset: %@", entityName, found.error().description());
            return false;
        }
        for (platform::ManagedObject* object : found->objects) {
            // A fetch can return objects that this context has deleted but not yet saved; these
            // are skipped so that none is deleted twice.
            if (!object->isDeleted())
                context.deleteObject(object);
        }
    }
    return true;
}

// Shared by resetJuniperSyncState and discardRecordSyncState, so both clear the same set. An
// entity added here is cleared by both.
const QStringList& juniperEntities()
{
    // A static local is built once, at the first call, and later calls return the same list.
    static const QStringList names { QMRemoteRecord::entityName(), QMSyncCursor::entityName(),
        QMSyncTombstone::entityName() };
    return names;
}

} // namespace

void QMSyncStateReset::resetBasaltSyncState(platform::ManagedObjectContext& context, const QMClock& clock)
{
    const QStringList entities { QMEntrySyncState::entityName(), QMRemoteMoment::entityName(),
        QMRemoteEntry::entityName(), QMRemoteJournal::entityName(), QMEntryTombstone::entityName(),
        QMJournalTombstone::entityName(), QMEntryDownloadRequest::entityName() };
    // Leaving here skips both the date and the save, so after a failed fetch the old reset date
    // stands.
    if (!deleteAll(context, entities))
        return;
    QMLogInfo("Resetting basalt sync state.");
    // Without a globals object no date is set, but the deletions are still saved below.
    if (QMSyncGlobals* globals = QMSyncGlobals::globalsInContext(context))
        globals->setLastBasaltResetDate(clock.now());
    // One save after both steps carries the deletions and the new date together.
    saveIfPossible(context);
}

void QMSyncStateReset::resetJuniperSyncState(platform::ManagedObjectContext& context, const QMClock& clock)
{
    // As in the basalt reset, the date moves only once every record has been deleted.
    if (!deleteAll(context, juniperEntities()))
        return;
    QMLogInfo("Resetting juniper sync state.");
    if (QMSyncGlobals* globals = QMSyncGlobals::globalsInContext(context))
        globals->setLastJuniperResetDate(clock.now());
    saveIfPossible(context);
}

void QMSyncStateReset::discardRecordSyncState(platform::ManagedObjectContext& context, const QMClock& clock)
{
    if (!deleteAll(context, juniperEntities()))
        return;
    // Takes the place of setting a single date. It runs after the records are gone and before the
    // save, so the globals are replaced in the same save as the deletions.
    QMSyncGlobals::resetSyncState(context, clock);
    saveIfPossible(context);
}
