#pragma once
// A stored "SyncCursor" record.

#include "_QMSyncCursor.h"

class QMSyncCursor : public _QMSyncCursor {
};
