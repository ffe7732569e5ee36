// How many distinct physical-activity names the user's entries carry.

#include "core/entities/EntryContext/QMUserActivity.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"

#include "platform/objectstore/context/ManagedObjectContext.h"

using platform::Expression;
using platform::FetchRequest;
using platform::FetchRequestResultType;
using platform::Predicate;

namespace {

// One dictionary per distinct non-empty name on an activity of an entry.
// The name's length is null for no name, so "length > 0" also leaves out
// activities without one.
FetchRequest distinctNamesRequest(QMJournal* journal)
{
    const QString name = QMUserActivityAttributes::activityName();
    const QString entry = QMUserActivityRelationships::entry();
    QList<Predicate> parts { Expression::keyPath(name + QStringLiteral(".length")).greaterThan(0),
        Expression::keyPath(entry).notEqualTo(nullptr) };
    if (journal)
        parts.append(Expression::keyPath(entry + QLatin1Char('.') + QMEntryRelationships::journal())
                         .equalTo(journal->platform::ManagedObject::objectID()));

    FetchRequest request = QMUserActivity::fetchRequest();
    request.predicate = Predicate::andPredicate(parts);
    request.resultType = FetchRequestResultType::Dictionaries;
    request.propertiesToFetch = { name };
    request.returnsDistinctResults = true;
    request.includesPendingChanges = true;
    return request;
}

} // namespace

qint64 QMUserActivity::uniqueActivitiesInUse(QMJournal* journal, platform::ManagedObjectContext& context)
{
    const FetchRequest request = distinctNamesRequest(journal);
    qint64 count = 0;
    context.performAndWait([&] {
        const QMResult<platform::FetchRequestResult> result = context.executeFetchRequest(request);
        if (result)
            count = result->dictionaries.size();
    });
    return count;
}
