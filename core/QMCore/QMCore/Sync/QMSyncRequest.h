#pragma once
// A stored "SyncRequest" record.

#include "_QMSyncRequest.h"

class QMSyncRequest : public _QMSyncRequest {
};
