#pragma once
// A stored "SyncUnreadMarker" record.

#include "_QMSyncUnreadMarker.h"

class QMSyncUnreadMarker : public _QMSyncUnreadMarker {
};
