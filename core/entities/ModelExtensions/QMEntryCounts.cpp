// Whole-context counts of entries, the newest and oldest entry, and the
// per-day request the streak calculation counts from.

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Entries/Queries/QMEntryQueries.h"

#include "core/entities/Journals/QMJournal.h"
#include "core/entities/Places/QMWallClockDate.h"

#include "_QMJournal.h"
#include "_QMRemoteEntry.h"

#include <QCalendar>
#include <QTimeZone>

using platform::Expression;
using platform::ExpressionDescription;
using platform::FetchRequest;
using platform::FetchRequestResultType;
using platform::ManagedObjectContext;
using platform::Predicate;
using platform::SortDescriptor;

namespace {

// A failed count and an empty context both come back as 0, so a caller cannot tell one from the
// other here.
qint64 countOrZero(ManagedObjectContext& context, const FetchRequest& request)
{
    const QMResult<qint64> count = context.countForFetchRequest(request);
    return count.ok() ? *count : 0;
}

// Sorts by creation date and takes a single row, so the newest and the oldest entry differ only in
// sort direction. Null when nothing matches or when the fetch fails.
QMEntry* firstByCreationDate(ManagedObjectContext& context, bool ascending)
{
    FetchRequest request = QMEntry::fetchRequest();
    request.sortDescriptors = { SortDescriptor { QMEntryAttributes::creationDate(), ascending } };
    request.fetchLimit = 1;
    QMEntry* found = nullptr;
    // The block writes to locals captured by reference, which works because performAndWait does
    // not return until it has run.
    context.performAndWait([&] {
        const QMResult<platform::FetchRequestResult> result = context.executeFetchRequest(request);
        if (result.ok() && !result->objects.isEmpty())
            found = dynamic_cast<QMEntry*>(result->objects.first());
    });
    return found;
}

const QTimeZone& gmt()
{
    static const QTimeZone zone(0);
    return zone;
}

// Converts to GMT before taking the day, so the day is the GMT one: 23:30 at UTC-5 on 5 March
// gives 00:00 GMT on 6 March.
QDateTime gmtDayStartOf(const QDateTime& date)
{
    return QDateTime(date.toTimeZone(gmt()).date(), QTime(0, 0), gmt());
}

} // namespace

qint64 QMEntryQueries::totalEntryCount(ManagedObjectContext& context)
{
    return countOrZero(context, QMEntry::fetchRequest());
}

qint64 QMEntryQueries::nonTrashedEntryCount(ManagedObjectContext& context)
{
    FetchRequest request = QMEntry::fetchRequest();
    request.predicate = Expression::keyPath(QStringLiteral("journal.isTrashJournal")).equalTo(false);
    return countOrZero(context, request);
}

QMEntry* QMEntryQueries::latestEntry(ManagedObjectContext& context)
{
    return firstByCreationDate(context, false);
}

QMEntry* QMEntryQueries::oldestEntry(ManagedObjectContext& context)
{
    return firstByCreationDate(context, true);
}

// Without a user ID only the journal's streak setting decides. With one, the entry must also be
// that user's, and an entry with no creator recorded counts as theirs.
Predicate QMEntryQueries::predicateForEntriesThatShouldBeCountedInStreak(const std::optional<QString>& currentUserID)
{
    const Predicate inStreakJournal = Expression::keyPath(
        QMEntryRelationships::journal() + QStringLiteral(".") + QMJournalAttributes::shouldBeIncludedInStreaks())
                                          .equalTo(true);
    if (!currentUserID)
        return inStreakJournal;
    const QString creatorPath
        = QMEntryRelationships::remoteEntry() + QStringLiteral(".") + QMRemoteEntryAttributes::creatorUserID();
    const Predicate writtenByUser = Predicate::orPredicate({ Expression::keyPath(creatorPath).equalTo(*currentUserID),
        Expression::keyPath(creatorPath).equalTo(nullptr) });
    return Predicate::andPredicate({ inStreakJournal, writtenByUser });
}

FetchRequest QMEntryQueries::streakFetchRequest(
    qint64 days, const QMWallClockDate& endDay, QMJournal* journal, const std::optional<QString>& currentUserID)
{
    // The wall-clock reading of the end day, read as GMT: an entry written
    // at 23:30 local time stays on its day.
    const QDateTime shifted = endDay.dateIn(gmt());
    const QDateTime endDayStart = gmtDayStartOf(shifted);
    // Exclusive upper bound at the start of the next day, so the last second
    // of the end day (23:59:59.x) is counted too.
    const QDateTime end = endDayStart.addDays(1);
    // The end day is one of the days asked for, hence the 1: for 7 days ending 10 March the range
    // runs from 4 March up to, not including, 11 March.
    const QDateTime start = endDayStart.addDays(1 - days);

    QList<Predicate> parts { predicateForEntriesThatShouldBeCountedInStreak(currentUserID) };
    // The journal narrows the streak condition and does not replace it: a given journal that is
    // left out of streaks yields no rows.
    if (journal)
        parts.append(
            Expression::keyPath(QMEntryRelationships::journal()).equalTo(journal->platform::ManagedObject::objectID()));
    parts.append(predicateForNormalizedDateBetweenStartDate(
        start.isValid() ? start : QDateTime(), end.isValid() ? end : shifted));

    FetchRequest request = QMEntry::fetchRequest();
    request.predicate = Predicate::andPredicate(parts);
    // One row comes back per local day, so two entries on 5 March give one row with an entryCount
    // of 2. A day without entries has no row, and gaps show only in the dates of neighbouring
    // rows.
    request.propertiesToGroupBy = { QMEntryAttributes::gregorianDay(), QMEntryAttributes::gregorianMonth(),
        QMEntryAttributes::gregorianYear() };
    request.propertiesToFetch = request.propertiesToGroupBy;
    request.expressions = { ExpressionDescription {
        QStringLiteral("entryCount"), Expression::evaluatedObject(), ExpressionDescription::Function::Count } };
    // Year, then month, then day gives chronological order; with the day first, 1 April would come
    // before 2 March.
    request.sortDescriptors = { SortDescriptor { QMEntryAttributes::gregorianYear(), true },
        SortDescriptor { QMEntryAttributes::gregorianMonth(), true },
        SortDescriptor { QMEntryAttributes::gregorianDay(), true } };
    // Each row stands for a group of entries, not for one entry, so it comes back as values by
    // name.
    request.resultType = FetchRequestResultType::Dictionaries;
    return request;
}
