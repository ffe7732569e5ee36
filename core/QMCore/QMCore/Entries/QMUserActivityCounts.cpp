// How many distinct physical-activity names the user's entries carry.

#include "QMCore/EntryContext/QMUserActivity.h"

#include "QMCore/Entries/QMEntry.h"
#include "QMCore/Journals/QMJournal.h"

#include "platform/objectstore/context/ManagedObjectContext.h"

using platform::Expression;
using platform::FetchRequest;
using platform::FetchRequestResultType;
using platform::Predicate;

namespace {

// One dictionary per distinct non-empty name on an activity of an entry.
// Grouping by the name makes the rows distinct in the store; "non-empty"
// is "not null and not the empty text", which the store can compare.
FetchRequest distinctNamesRequest(QMJournal* journal)
{
    const QString name = QMUserActivityAttributes::activityName();
    const QString entry = QMUserActivityRelationships::entry();
    QList<Predicate> parts{ Expression::keyPath(name).notEqualTo(nullptr),
                            Expression::keyPath(name).notEqualTo(QStringLiteral("")),
                            Expression::keyPath(entry).notEqualTo(nullptr) };
    if (journal)
        parts.append(Expression::keyPath(entry + QLatin1Char('.') + QMEntryRelationships::journal())
                         .equalTo(journal->platform::ManagedObject::objectID()));

    FetchRequest request = QMUserActivity::fetchRequest();
    request.predicate = Predicate::andPredicate(parts);
    request.resultType = FetchRequestResultType::Dictionaries;
    request.propertiesToFetch = { name };
    request.propertiesToGroupBy = { name };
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
        if (!result)
            return;
        for (const QVariantMap& row : result->dictionaries) {
            if (!row.value(QMUserActivityAttributes::activityName()).toString().isEmpty())
                ++count;
        }
    });
    return count;
}
