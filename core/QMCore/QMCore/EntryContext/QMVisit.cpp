/*
 * Looks up the stored visit that covers a given moment and turns a visit into an entry source
 * built from its uuid.
 */
#include "QMCore/EntryContext/QMVisit.h"

#include "QMCore/Logging/QMLog.h"

#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/objectstore/predicate/Expression.h"

QMVisit* QMVisit::existingVisitAtDate(const QDateTime& date, platform::ManagedObjectContext* context)
{
    if (!date.isValid() || !context)
        return nullptr;
    using platform::Expression;
    platform::FetchRequest request = fetchRequest();
    // A visit without departure is still open and matches every date from its arrival on. Both
    // ends count: a visit from 09:00 to 10:00 matches 10:00 exactly.
    request.predicate = Expression::keyPath(QMVisitAttributes::arrivalDate()).lessThanOrEqualTo(date)
        && (Expression::keyPath(QMVisitAttributes::departureDate()).equalTo(nullptr)
            || Expression::keyPath(QMVisitAttributes::departureDate()).greaterThanOrEqualTo(date));
    // Several visits may cover the date. The descending sort has to go with the limit of 1, or the
    // one row returned would be an arbitrary match.
    request.sortDescriptors = {platform::SortDescriptor{QMVisitAttributes::timestamp(), false}};
    request.fetchLimit = 1;
    QMResult<platform::FetchRequestResult> result = context->executeFetchRequest(request);
    if (!result) {
        QMLogError("Error fetching visit at date %@: %@", date, result.error().description());
        return nullptr;
    }
    const QList<platform::ManagedObject*> objects = result->objects;
    return objects.isEmpty() ? nullptr : dynamic_cast<QMVisit*>(objects.first());
}

QMEntrySource QMVisit::entrySource()
{
    return QMEntrySource(QMEntrySource::Type::Visit, uuid());
}
