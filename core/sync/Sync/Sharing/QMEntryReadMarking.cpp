// Marking a shared entry read leaves a deletion marker for the server's
// unread marker, so it sits with the sync layer that sends it.
#include "core/entities/Entries/Entry/QMEntry.h"

#include "core/sync/Sync/Sharing/QMSyncUnreadMarker.h"

bool QMEntry::markAsRead()
{
    if (unreadMarkerID().isNull())
        return false;
    QMSyncUnreadMarker::insertDeletionMarker(*this);
    setUnreadMarkerID(QString());
    return true;
}
