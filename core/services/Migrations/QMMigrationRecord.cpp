// Migration records: finding the one of a name, creating it and deleting it.
#include "core/services/Migrations/QMMigrationRecord.h"

#include "core/services/Migrations/QMDataModelMigrationErrors.h"
#include "core/foundation/Scheduling/QMClock.h"

#include "platform/objectstore/predicate/Expression.h"

// The predicate matches on the name alone, and the fetch stops at one object. createRecord goes
// through this lookup before inserting, which is what holds a name to a single record.
QMMigrationRecord* QMMigrationRecord::existingRecord(const QString& name, platform::ManagedObjectContext& context)
{
    platform::FetchRequest request = fetchRequest();
    request.predicate = platform::Expression::keyPath(QMMigrationRecordAttributes::name()).equalTo(name);
    request.fetchLimit = 1;
    QMResult<platform::FetchRequestResult> result = context.executeFetchRequest(request);
    if (!result || result->objects.isEmpty())
        return nullptr;
    return dynamic_cast<QMMigrationRecord*>(result->objects.first());
}

QMStatus QMMigrationRecord::createRecord(const QString& name, platform::ManagedObjectContext& context)
{
    if (name.isEmpty())
        return QMMigrationRecordErrorMake(QMMigrationRecordError::emptyName);
    // A second run for the same name reuses the stored record and only moves its runDate forward.
    // Inserting without this lookup would add a duplicate row on each run.
    QMMigrationRecord* record = existingRecord(name, context);
    if (!record)
        record = insertInManagedObjectContext(&context);
    record->setName(name);
    record->setRunDate(QMClock::currentDateLocal());
    // This saves the context as a whole, so other changes pending in it are written along with the
    // record.
    return context.save();
}

void QMMigrationRecord::deleteRecord(const QString& name, platform::ManagedObjectContext& context)
{
    if (QMMigrationRecord* record = existingRecord(name, context))
        context.deleteObject(record);
}
