#pragma once
// The one stored "SyncSettings" record of a store: the user's sync
// switches, synced as a record.

#include "_QMSyncSettings.h"

inline const QString QMSyncSettingsCacheKey = QStringLiteral("QMSyncSettingsCacheKey");

class QMSyncSettings : public _QMSyncSettings {
public:
    // The store's record, fetched (fetch limit 1) or, when there is none,
    // inserted into `context` (unsaved). Cached in the context's user
    // information and reused while it still belongs to a context. Call on
    // the context's queue.
    static QMSyncSettings* cached(platform::ManagedObjectContext& context);
};
