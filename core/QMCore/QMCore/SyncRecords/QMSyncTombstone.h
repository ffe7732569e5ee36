#pragma once
// A stored "SyncTombstone" record.

#include "_QMSyncTombstone.h"

class QMSyncTombstone : public _QMSyncTombstone {
};
