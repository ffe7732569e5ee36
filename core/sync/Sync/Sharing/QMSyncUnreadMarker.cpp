// Inserting a stored "SyncUnreadMarker" deletion marker.
#include "core/sync/Sync/Sharing/QMSyncUnreadMarker.h"

#include "core/entities/Entries/Entry/QMEntry.h"

// Copies the entry's marker ID into a new record in the entry's own context, so call it before
// that ID is cleared; clearing and saving are left to the caller.
QMSyncUnreadMarker* QMSyncUnreadMarker::insertDeletionMarker(QMEntry& entry)
{
    platform::ManagedObjectContext* context = entry.managedObjectContext();
    const QString markerID = entry.unreadMarkerID();
    if (!context || markerID.isNull())
        return nullptr;
    QMSyncUnreadMarker* marker = QMSyncUnreadMarker::insertInManagedObjectContext(context);
    marker->setIsDeletion(true);
    marker->setUnreadMarkerID(markerID);
    return marker;
}
