#pragma once
// A stored "SyncDeferredItem" record: one row per uuid. The functions run
// on the context's queue and never save.

#include "qmcoresync_export.h"
#include "_QMSyncDeferredItem.h"

#include "core/sync/Sync/Requests/QMSyncDeferredItemHandler.h"
#include "core/model/SyncRecords/Coding/QMJSONEncoding.h"

class QMCORESYNC_EXPORT QMSyncDeferredItem : public _QMSyncDeferredItem {
public:
    // The first row with that uuid; null when none or the fetch fails.
    static QMSyncDeferredItem* fetchDeferredItem(platform::ManagedObjectContext& context, const QString& uuid);

    // The row of `uuid` (inserted when there is none) takes the kind and
    // the payload as JSON text; a payload that does not encode clears it.
    template <typename Payload>
    static QMSyncDeferredItem* upsertDeferredItem(platform::ManagedObjectContext& context, QMSyncDeferredItemKind kind,
        const QString& uuid, const Payload& payload)
    {
        const QMResult<QByteArray> encoded = QMJSONEncoder().encode(payload);
        return upsertDeferredItemText(context, kind, uuid, encoded ? QString::fromUtf8(*encoded) : QString());
    }

private:
    static QMSyncDeferredItem* upsertDeferredItemText(platform::ManagedObjectContext& context,
        QMSyncDeferredItemKind kind, const QString& uuid, const QString& payload);
};
