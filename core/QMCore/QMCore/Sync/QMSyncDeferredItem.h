#pragma once
// A stored "SyncDeferredItem" record.

#include "_QMSyncDeferredItem.h"

class QMSyncDeferredItem : public _QMSyncDeferredItem {
};
