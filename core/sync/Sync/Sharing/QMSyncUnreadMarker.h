#pragma once
// A stored "SyncUnreadMarker" record.

#include "qmcoresync_export.h"
#include "_QMSyncUnreadMarker.h"

class QMEntry;

class QMCORESYNC_EXPORT QMSyncUnreadMarker : public _QMSyncUnreadMarker {
public:
    // Inserts into the entry's context a marker recording that the entry's
    // unread marker was deleted (isDeletion true, the same unreadMarkerID);
    // nothing when the entry has no marker identifier or no context.
    static QMSyncUnreadMarker* insertDeletionMarker(QMEntry& entry);
};
