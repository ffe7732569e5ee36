// Reading a stored "SyncCursor" feed position by its name.
#include "core/model/SyncRecords/Stored/QMSyncCursor.h"

QMSyncCursor* QMSyncCursor::cursor(const QString& name, platform::ManagedObjectContext& context)
{
    platform::FetchRequest request = fetchRequest();
    request.predicate = platform::Expression::keyPath(QMSyncCursorAttributes::name()).equalTo(name);
    request.fetchLimit = 1;
    QMResult<platform::FetchRequestResult> result = context.executeFetchRequest(request);
    // The order of the tests matters: a failed result must not be dereferenced, and first() below
    // needs a list with at least one object.
    if (!result || result->objects.isEmpty())
        return nullptr;
    return dynamic_cast<QMSyncCursor*>(result->objects.first());
}
