#pragma once
// A stored "SyncGlobals" record.

#include "_QMSyncGlobals.h"

class QMSyncGlobals : public _QMSyncGlobals {
};
