// Entry fetches in date order, the neighbour of an entry, the years that
// hold entries and the devices entries were created on.

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Entries/Queries/QMCreationDeviceObject.h"
#include "core/entities/Entries/Queries/QMEntryQueries.h"

#include "core/entities/Journals/QMJournal.h"
#include "core/entities/Places/QMWallClockDate.h"
#include "core/entities/Users/QMUser.h"
#include "core/foundation/Dates/QMCalendar.h"

#include "_QMRemoteEntry.h"

#include <QCalendar>

using platform::Expression;
using platform::ExpressionDescription;
using platform::FetchRequest;
using platform::FetchRequestResultType;
using platform::ManagedObjectContext;
using platform::Predicate;
using platform::SortDescriptor;

namespace {

// Builds entry fetch requests that share a date and uuid ordering, and runs some of them to find a
// neighbour, count entries per year or group them by creating device. The sorted request builders
// all pass through fetchRequestWithPredicates, while counts and grouped fetches use the plain
// one-argument form. Year counting splits by calendar: Gregorian years come from one grouped fetch
// on a stored attribute, other calendars from a walk back through time, one year per step. Failed
// fetches come back as a null entry, a zero count or missing rows, so callers cannot tell them
// from an absence of data.
const QString entryCountName = QStringLiteral("entryCount");

// An empty list gives no predicate at all, which leaves the request unfiltered, and a single
// predicate is returned without a wrapping AND.
std::optional<Predicate> conjunction(const QList<Predicate>& predicates)
{
    if (predicates.isEmpty())
        return std::nullopt;
    if (predicates.size() == 1)
        return predicates.first();
    return Predicate::andPredicate(predicates);
}

// The count is stored in each row under entryCountName, and the grouped fetches below read it back
// by that same name.
ExpressionDescription entryCountExpression()
{
    return { entryCountName, Expression::evaluatedObject(), ExpressionDescription::Function::Count };
}

// The rows are copied out inside performAndWait, so the list is filled before the function
// returns. A failed fetch returns the same empty list as a fetch without matches.
QList<QVariantMap> fetchDictionaries(ManagedObjectContext& context, const FetchRequest& request)
{
    QList<QVariantMap> rows;
    context.performAndWait([&] {
        const QMResult<platform::FetchRequestResult> result = context.executeFetchRequest(request);
        if (result)
            rows = result->dictionaries;
    });
    return rows;
}

const QTimeZone& gmt()
{
    // The argument is an offset from UTC in seconds. The zone is built on first use and lives
    // until the program ends, so handing out a reference is fine.
    static const QTimeZone zone(0);
    return zone;
}

// [start of the year holding `date` read at GMT, start of the next year).
std::pair<QDateTime, QDateTime> yearBoundsAtGMT(const QDateTime& date, const QMCalendar& calendar)
{
    const QCalendar system(calendar.identifier());
    // The year is picked from the day as read at GMT. In the Gregorian calendar, 2023-12-31 23:30
    // at GMT gives the year 2023 and the range from 2023-01-01 up to, but not including,
    // 2024-01-01.
    const QDate day = date.toTimeZone(gmt()).date();
    const int year = system.partsFromDate(day).year;
    int nextYear = year + 1;
    // From year -1 the sum is 0, which has to become 1, or no valid end date could be formed.
    if (nextYear == 0) // the calendar systems have no year zero
        nextYear = 1;
    const QDate start = system.dateFromParts(year, 1, 1);
    const QDate end = system.dateFromParts(nextYear, 1, 1);
    return { QDateTime(start, QTime(0, 0), gmt()), QDateTime(end, QTime(0, 0), gmt()) };
}

// The era is part of the key so that equal year numbers from different eras stay apart. A date
// without a year component is filed under 0.
QMEntryQueries::YearKey yearKeyOf(const QMWallClockDate& date, const QMCalendar& calendar)
{
    const QMDateComponents components = date.dateComponents(calendar);
    return { components.era, components.year.value_or(0) };
}

} // namespace

// Sets no sort order, which suits counts and grouped fetches. Callers that need ordered entries
// must use an overload taking newestFirst.
FetchRequest QMEntryQueries::fetchRequestWithPredicate(const std::optional<Predicate>& predicate)
{
    FetchRequest request = QMEntry::fetchRequest();
    request.predicate = predicate;
    return request;
}

FetchRequest QMEntryQueries::fetchRequestWithPredicates(const QList<Predicate>& predicates, bool newestFirst)
{
    FetchRequest request = fetchRequestWithPredicate(conjunction(predicates));
    // The second argument of each descriptor means ascending. With newestFirst, dates fall while
    // uuids rise among entries of equal date; without it, dates rise and uuids fall. The uuid
    // keeps the order of entries sharing a date from being left open.
    request.sortDescriptors = { SortDescriptor { QMEntryAttributes::normalizedGMTDate(), !newestFirst },
        SortDescriptor { QMEntryAttributes::uuid(), newestFirst } };
    return request;
}

FetchRequest QMEntryQueries::fetchRequestWithPredicate(const std::optional<Predicate>& predicate, bool newestFirst)
{
    return fetchRequestWithPredicates(predicate ? QList<Predicate> { *predicate } : QList<Predicate> {}, newestFirst);
}

FetchRequest QMEntryQueries::fetchRequestWithPredicate(
    const std::optional<Predicate>& predicate, bool newestFirst, bool includeTrashed)
{
    QList<Predicate> predicates;
    if (predicate)
        predicates.append(*predicate);
    if (!includeTrashed) {
        // The key path crosses the relationship, so the test is made on the journal that owns the
        // entry and not on the entry itself.
        predicates.append(Expression::keyPath(
            QMEntryRelationships::journal() + QLatin1Char('.') + QMJournalAttributes::isTrashJournal())
                              .equalTo(false));
    }
    return fetchRequestWithPredicates(predicates, newestFirst);
}

// Treats date and uuid as one combined key and asks for entries strictly beyond the given one, so
// the entry never finds itself. For an entry at date D with uuid B and `after` set, an entry at D
// with uuid C qualifies and is chosen ahead of one at a later date with uuid A.
FetchRequest QMEntryQueries::fetchRequestForEntryAdjacentToEntry(
    QMEntry* entry, const std::optional<Predicate>& filterPredicate, bool after)
{
    const QDateTime date = entry ? entry->normalizedGMTDate() : QDateTime();
    const QString uuid = entry ? entry->uuid() : QString();
    const QString& dateKey = QMEntryAttributes::normalizedGMTDate();
    const QString& uuidKey = QMEntryAttributes::uuid();
    const Predicate adjacent = after
        ? (Expression::keyPath(dateKey).greaterThan(date)
            || (Expression::keyPath(dateKey).equalTo(date) && Expression::keyPath(uuidKey).greaterThan(uuid)))
        : (Expression::keyPath(dateKey).lessThan(date)
            || (Expression::keyPath(dateKey).equalTo(date) && Expression::keyPath(uuidKey).lessThan(uuid)));
    FetchRequest request = QMEntry::fetchRequest();
    request.predicate = filterPredicate ? Predicate::andPredicate({ *filterPredicate, adjacent }) : adjacent;
    // Both keys run away from the entry in the direction of the search, so the first row is the
    // nearest one. Changing a direction here without the comparisons above would make the limit of
    // 1 pick the farthest match.
    request.sortDescriptors = { SortDescriptor { dateKey, after }, SortDescriptor { uuidKey, after } };
    request.fetchLimit = 1;
    return request;
}

// Null can mean that the entry has no context, that the fetch failed or that there is no neighbour
// in that direction.
QMEntry* QMEntry::adjacentEntryWithFilterPredicate(const std::optional<Predicate>& filterPredicate, bool after)
{
    ManagedObjectContext* context = managedObjectContext();
    if (!context)
        return nullptr;
    const QMResult<platform::FetchRequestResult> result = context->executeFetchRequest(
        QMEntryQueries::fetchRequestForEntryAdjacentToEntry(this, filterPredicate, after));
    if (!result || result->objects.isEmpty())
        return nullptr;
    return dynamic_cast<QMEntry*>(result->objects.first());
}

// Selects the latest entry strictly before the given moment. The visible-journal condition is
// added whatever predicate the caller passes.
FetchRequest QMEntryQueries::fetchRequestForEntryBeforeDayOfDate(
    const QMWallClockDate& date, const std::optional<Predicate>& predicate)
{
    QList<Predicate> predicates {
        Expression::keyPath(QMEntryAttributes::normalizedGMTDate()).lessThan(date.dateIn(gmt())),
        predicateForEntriesInVisibleJournal()
    };
    if (predicate)
        predicates.append(*predicate);
    FetchRequest request = fetchRequestWithPredicate(Predicate::andPredicate(predicates), true);
    request.fetchLimit = 1;
    return request;
}

QMEntryQueries::YearCounts QMEntryQueries::uniqueYearsInContext(ManagedObjectContext& context)
{
    // A null journal stands for no journal restriction.
    return uniqueYearsInJournal(nullptr, context);
}

QMEntryQueries::YearCounts QMEntryQueries::uniqueYearsInJournal(QMJournal* journal, ManagedObjectContext& context)
{
    std::optional<Predicate> predicate;
    if (journal) {
        predicate = Expression::keyPath(QMEntryRelationships::journal())
                        .equalTo(journal->platform::ManagedObject::objectID());
    }
    return uniqueYearsMatchingPredicate(predicate, context);
}

// Only Gregorian years are stored on the entry as an attribute the store can group by. Any other
// calendar needs its year boundaries worked out first, which costs a count and a fetch for each
// year visited.
QMEntryQueries::YearCounts QMEntryQueries::uniqueYearsMatchingPredicate(
    const std::optional<Predicate>& predicate, ManagedObjectContext& context, const QMCalendar& calendar)
{
    if (calendar.isGregorian())
        return uniqueGregorianYearsMatchingPredicate(predicate, context);
    return uniqueNonGregorianYearsMatchingPredicate(predicate, context, calendar);
}

QMEntryQueries::YearCounts QMEntryQueries::uniqueGregorianYearsMatchingPredicate(
    const std::optional<Predicate>& predicate, ManagedObjectContext& context)
{
    FetchRequest request = fetchRequestWithPredicate(predicate);
    request.resultType = FetchRequestResultType::Dictionaries;
    request.expressions = { entryCountExpression() };
    request.propertiesToFetch = { QMEntryAttributes::gregorianYear() };
    // Grouping makes the store return one row per distinct year. Three entries of 2021 and two of
    // 2023 give two rows, with counts 3 and 2.
    request.propertiesToGroupBy = { QMEntryAttributes::gregorianYear() };
    YearCounts years;
    for (const QVariantMap& row : fetchDictionaries(context, request)) {
        const QVariant year = row.value(QMEntryAttributes::gregorianYear());
        // Without this check, toInt would turn a missing year into 0 and add a false year to the
        // result.
        if (!year.isValid())
            continue;
        // Keys from this path carry no era, unlike those made by yearKeyOf, so the two kinds
        // should not be compared with each other.
        years.insert(YearKey { std::nullopt, year.toInt() }, row.value(entryCountName).toLongLong());
    }
    return years;
}

QMEntryQueries::YearCounts QMEntryQueries::uniqueNonGregorianYearsMatchingPredicate(
    const std::optional<Predicate>& predicate, ManagedObjectContext& context, const QMCalendar& calendar,
    const QDateTime& now)
{
    YearCounts years;
    // The calls inside enter performAndWait again on the same context, so the walk relies on
    // nested calls being allowed.
    context.performAndWait([&] {
        // Counts the year holding the date, stores it and returns its start, which is the upper
        // limit for the next search.
        auto record = [&](const QMWallClockDate& date) {
            const auto [start, count] = startOfYearAndEntryCountFromDate(date, predicate, context, calendar);
            years.insert(yearKeyOf(start, calendar), count);
            return start;
        };
        auto latestBefore = [&](const QMWallClockDate& start) -> QMEntry* {
            const QMResult<platform::FetchRequestResult> result
                = context.executeFetchRequest(fetchRequestForEntryBeforeDayOfDate(start, predicate));
            if (!result || result->objects.isEmpty())
                return nullptr;
            return dynamic_cast<QMEntry*>(result->objects.first());
        };

        // The walk begins with the year of `now`, which gets a key even when its count is 0. From
        // there it jumps to the newest earlier entry, so with `now` in year 10 and older entries
        // in 9 and 6 alone, it records 10, 9 and 6 and never counts 8 or 7.
        QMWallClockDate start = record(QMWallClockDate(now, QTimeZone::systemTimeZone()));
        QMEntry* entry = latestBefore(start);
        while (entry) {
            const std::optional<QMWallClockDate> date = entry->wallClockDate();
            // An entry without a wall clock date gives no year to continue from, so the walk stops
            // and keeps the years counted so far.
            if (!date)
                break;
            const QMWallClockDate previousStart = start;
            start = record(*date);
            // Each step must move to an earlier year; an entry whose stored
            // sort date disagrees with its own date would otherwise repeat.
            if (!(start.date() < previousStart.date()))
                break;
            entry = latestBefore(start);
        }
    });
    return years;
}

std::pair<QMWallClockDate, qint64> QMEntryQueries::startOfYearAndEntryCountFromDate(const QMWallClockDate& date,
    const std::optional<Predicate>& predicate, ManagedObjectContext& context, const QMCalendar& calendar)
{
    const auto [start, end] = yearBoundsAtGMT(date.dateIn(gmt()), calendar);
    const QString& dateKey = QMEntryAttributes::normalizedGMTDate();
    // The start is included and the end is not, so an entry exactly at midnight GMT on New Year's
    // Day counts for the new year alone.
    QList<Predicate> predicates { Expression::keyPath(dateKey).greaterThanOrEqualTo(start)
        && Expression::keyPath(dateKey).lessThan(end) };
    if (predicate)
        predicates.append(*predicate);
    qint64 count = 0;
    context.performAndWait([&] {
        const QMResult<qint64> counted
            = context.countForFetchRequest(fetchRequestWithPredicate(Predicate::andPredicate(predicates)));
        // A failed or negative count leaves the 0 set above.
        if (counted && *counted > 0)
            count = *counted;
    });
    return { QMWallClockDate(start, gmt()), count };
}

QList<QMCreationDeviceObject> QMEntryQueries::uniqueCreationDevicesInContext(ManagedObjectContext& context)
{
    return uniqueCreationDevicesInJournal(nullptr, context);
}

// Groups the current user's entries by device and device type together. Two entries from device X
// of type P and one from X of type Q give two objects, with counts 2 and 1.
QList<QMCreationDeviceObject> QMEntryQueries::uniqueCreationDevicesInJournal(
    QMJournal* journal, ManagedObjectContext& context)
{
    const QString& device = QMEntryAttributes::creationDevice();
    const QString& deviceType = QMEntryAttributes::creationDeviceType();
    QList<QMCreationDeviceObject> devices;
    context.performAndWait([&] {
        QMUser* user = QMUser::currentUserInContext(context);
        // Without a current user the creator is compared with an invalid QVariant, so the
        // condition stays in the predicate and is not dropped.
        const QVariant userID = user ? QVariant(user->userID()) : QVariant();
        const Predicate ownDevices = Expression::keyPath(device).notEqualTo(nullptr)
            && Expression::keyPath(deviceType).notEqualTo(nullptr)
            && Expression::keyPath(
                QMEntryRelationships::remoteEntry() + QLatin1Char('.') + QMRemoteEntryAttributes::creatorUserID())
                   .equalTo(userID);
        FetchRequest request = fetchRequestWithPredicate(journal
                ? Predicate::andPredicate({ Expression::keyPath(QMEntryRelationships::journal())
                                                .equalTo(journal->platform::ManagedObject::objectID()),
                    ownDevices })
                : ownDevices);
        request.resultType = FetchRequestResultType::Dictionaries;
        request.expressions = { entryCountExpression() };
        request.propertiesToFetch = { device, deviceType };
        request.propertiesToGroupBy = { device, deviceType };
        for (const QVariantMap& row : fetchDictionaries(context, request)) {
            devices.append(QMCreationDeviceObject(row.value(device).toString(), row.value(deviceType).toString(),
                row.value(entryCountName).toLongLong()));
        }
    });
    return devices;
}
