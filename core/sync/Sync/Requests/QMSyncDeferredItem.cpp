// The stored "SyncDeferredItem": fetching a row by uuid and upserting its text.
#include "core/sync/Sync/Requests/QMSyncDeferredItem.h"

#include "platform/objectstore/context/ManagedObjectContext.h"

// Looks stored rows up by uuid and writes their text; the upsert inserts only when the lookup
// returns null, which is how a uuid keeps to a single row.
QMSyncDeferredItem* QMSyncDeferredItem::fetchDeferredItem(platform::ManagedObjectContext& context, const QString& uuid)
{
    platform::FetchRequest request = fetchRequest();
    request.predicate = platform::Expression::keyPath(QMSyncDeferredItemAttributes::uuid()).equalTo(uuid);
    request.fetchLimit = 1;
    const QMResult<platform::FetchRequestResult> found = context.executeFetchRequest(request);
    if (!found || found->objects.isEmpty())
        return nullptr;
    return dynamic_cast<QMSyncDeferredItem*>(found->objects.first());
}

QMSyncDeferredItem* QMSyncDeferredItem::upsertDeferredItemText(
    platform::ManagedObjectContext& context, QMSyncDeferredItemKind kind, const QString& uuid, const QString& payload)
{
    QMSyncDeferredItem* row = fetchDeferredItem(context, uuid);
    if (!row)
        row = insertInManagedObjectContext(&context);
    // Old and new rows take all three values alike, so a second upsert with the same uuid replaces
    // the kind and payload of the first.
    row->setKind(rawValue(kind));
    row->setUuid(uuid);
    row->setPayload(payload);
    return row;
}
