// The stored "RemoteRecord" lookups: by client identifier, by sync identifier, and every record of
// a context.
#include "core/model/SyncRecords/Stored/QMRemoteRecord.h"

#include "core/foundation/Logging/QMLog.h"

namespace {

// Shared by the client and sync identifier lookups, which differ only in the attribute named by
// key. No sort order is set, so if several records carry the identifier, the store decides which
// one is returned.
QMRemoteRecord* remoteRecordWhere(
    const QString& key, const QString& identifier, platform::ManagedObjectContext& context)
{
    // An absent identifier would match every record still without one.
    if (identifier.isEmpty())
        return nullptr;
    platform::FetchRequest request = QMRemoteRecord::fetchRequest();
    request.predicate = platform::Expression::keyPath(key).equalTo(identifier);
    request.fetchLimit = 1;
    const QMResult<platform::FetchRequestResult> result = context.executeFetchRequest(request);
    if (!result) {
        QMLogError("Unable to fetch remote records: %@", result.error().description());
        return nullptr;
    }
    // The empty test has to come before first(), which needs a non-empty list. An object of
    // another class also ends as null through the cast.
    return result->objects.isEmpty() ? nullptr : dynamic_cast<QMRemoteRecord*>(result->objects.first());
}

} // namespace

QMRemoteRecord* QMRemoteRecord::recordWithClientID(const QString& identifier, platform::ManagedObjectContext& context)
{
    return remoteRecordWhere(QMRemoteRecordAttributes::clientID(), identifier, context);
}

QMRemoteRecord* QMRemoteRecord::recordWithSyncID(const QString& identifier, platform::ManagedObjectContext& context)
{
    return remoteRecordWhere(QMRemoteRecordAttributes::syncID(), identifier, context);
}

QList<QMRemoteRecord*> QMRemoteRecord::allRecordsInContext(platform::ManagedObjectContext& context)
{
    // The request has no predicate and no limit, so the whole entity is fetched at once.
    const QMResult<platform::FetchRequestResult> result = context.executeFetchRequest(fetchRequest());
    if (!result) {
        QMLogError("Unable to fetch remote records: %@", result.error().description());
        return {};
    }
    QList<QMRemoteRecord*> records;
    for (platform::ManagedObject* object : result->objects) {
        // The fetch result holds base class pointers; an object that is not a QMRemoteRecord is
        // left out, and the others keep their fetch order.
        if (auto* record = dynamic_cast<QMRemoteRecord*>(object))
            records.append(record);
    }
    return records;
}
