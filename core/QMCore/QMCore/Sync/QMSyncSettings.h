#pragma once
// A stored "SyncSettings" record.

#include "_QMSyncSettings.h"

class QMSyncSettings : public _QMSyncSettings {
};
