#pragma once
// The record of a synced non-entry record deleted on this device
// ("SyncTombstone"): its client and server identifiers, kind and the time
// of the deletion. The record syncers send and settle them.

#include "_QMSyncTombstone.h"

class QMSyncTombstone : public _QMSyncTombstone {
};
