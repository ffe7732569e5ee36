// Visit queries: visits during a date, between dates, after a date, by device, counts and the
// latest ones.
#include "core/entities/EntryContext/QMVisit.h"

#include "core/foundation/Dates/QMCalendar.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/model/ManagedObjects/QMObjectsAs.h"
#include "core/entities/Users/QMDevice.h"

#include "core/entities/Places/Records/QMLocation.h"

#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/objectstore/predicate/Expression.h"

#include <algorithm>

namespace {

using platform::Expression;
using platform::FetchRequest;
using platform::Predicate;
using platform::SortDescriptor;

// Answers questions about stored visits with fetches put together from small helpers: request
// builds the fetch, run executes it and turns a failure into a logged empty list, and first picks
// a single result. Most public queries differ only in predicate, order and limit. The two counts
// go their own way: one asks the context for a number, the other counts grouped rows. Only
// countOfUniqueLocationsVisitedToday moves to the context's queue itself; the other queries must
// be called there.
Expression key(const QString& name)
{
    return Expression::keyPath(name);
}

// A missing context and a failed fetch both come back as an empty list, so callers cannot tell
// them from no match; only the failure is logged, with `what` naming the query.
QList<QMVisit*> run(FetchRequest request, platform::ManagedObjectContext* context, const char* what)
{
    if (!context)
        return {};
    QMResult<platform::FetchRequestResult> result = context->executeFetchRequest(request);
    if (!result) {
        QMLogError("Error fetching %s: %@", what, result.error().description());
        return {};
    }
    return objectsAs<QMVisit>(result->objects);
}

QMVisit* first(const QList<QMVisit*>& visits)
{
    return visits.isEmpty() ? nullptr : visits.first();
}

// Without a predicate the fetch covers all visits, and a limit of 0 sets no limit.
FetchRequest request(std::optional<Predicate> predicate, QList<SortDescriptor> sort = {}, int limit = 0)
{
    FetchRequest request = QMVisit::fetchRequest();
    request.predicate = std::move(predicate);
    request.sortDescriptors = std::move(sort);
    request.fetchLimit = limit;
    return request;
}

const SortDescriptor kNewestFirst { QMVisitAttributes::timestamp(), false };

// No identifier means no condition at all, so visits of every device match, not just those lacking
// an identifier.
std::optional<Predicate> deviceCondition(const std::optional<QString>& deviceIdentifier)
{
    if (!deviceIdentifier)
        return std::nullopt;
    return key(QMVisitAttributes::deviceIdentifier()).equalTo(*deviceIdentifier);
}

// Lets an optional device condition be joined to a fixed one: without the first, the second stands
// alone.
std::optional<Predicate> both(std::optional<Predicate> a, Predicate b)
{
    return a ? std::optional(*a && b) : std::optional(b);
}

} // namespace

// The marker departure lies far in the future, so running stays stored with it pass the same
// predicate as ended ones and are separated afterwards. At 12:00, stays of 09:00 to 13:00 and
// 11:00 to the marker give only the first; two marker stays from 08:00 and 11:00 give the one from
// 08:00.
QList<QMVisit*> QMVisit::visitsHappeningDuringDate(const QDateTime& date, platform::ManagedObjectContext* context)
{
    if (!date.isValid())
        return {};
    const QList<QMVisit*> spanning
        = run(request(key(QMVisitAttributes::arrivalDate()).lessThanOrEqualTo(date)
                  && key(QMVisitAttributes::departureDate()).greaterThanOrEqualTo(date)
                  && key(QMVisitAttributes::deviceIdentifier()).equalTo(QMDevice::currentDeviceIdentifier())),
            context, "visits happening during a date");
    QList<QMVisit*> openEnded;
    QList<QMVisit*> others;
    for (QMVisit* visit : spanning)
        (visit->departureDate() == QMVisitOpenEndedDeparture ? openEnded : others).append(visit);
    if (!others.isEmpty())
        return others;
    if (openEnded.isEmpty())
        return {};
    // The fetch asks for no order, so the earliest arrival has to be found here. Being stable, the
    // sort leaves equal arrivals in the order they were fetched.
    std::stable_sort(openEnded.begin(), openEnded.end(), [](QMVisit* a, QMVisit* b) {
        const QDateTime first = a->arrivalDate();
        const QDateTime second = b->arrivalDate();
        return first.isValid() && second.isValid() && first < second;
    });
    return { openEnded.first() };
}

QList<QMVisit*> QMVisit::visitsBetween(
    const QDateTime& start, const QDateTime& end, int fetchLimit, platform::ManagedObjectContext* context)
{
    // One end inside the range is enough, and both bounds count. For 10:00 to 12:00, a stay of
    // 09:00 to 10:30 matches by its departure, while one of 09:00 to 13:00 has neither end inside
    // and is left out.
    const Predicate arrived = key(QMVisitAttributes::arrivalDate()).greaterThanOrEqualTo(start)
        && key(QMVisitAttributes::arrivalDate()).lessThanOrEqualTo(end);
    const Predicate departed = key(QMVisitAttributes::departureDate()).greaterThanOrEqualTo(start)
        && key(QMVisitAttributes::departureDate()).lessThanOrEqualTo(end);
    // A negative limit is treated like 0. No order is requested, so a limit caps the number of
    // visits without settling which of the matches are returned.
    return run(request(arrived || departed, {}, fetchLimit > 0 ? fetchLimit : 0), context, "visits between dates");
}

QList<QMVisit*> QMVisit::visitsAfterDate(const QDateTime& date, platform::ManagedObjectContext* context)
{
    // This compares the timestamp, not the arrival. A QMVisitData built from its dates takes the
    // departure as timestamp, so a stay that began before `date` but ended after it is included.
    return run(request(key(QMVisitAttributes::timestamp()).greaterThan(date)), context, "visits after a date");
}

QList<QMVisit*> QMVisit::visitsWithDeviceID(
    const std::optional<QString>& deviceIdentifier, platform::ManagedObjectContext* context)
{
    return run(request(deviceCondition(deviceIdentifier)), context, "visits of a device");
}

qint64 QMVisit::countOfVisits(const std::optional<QString>& deviceIdentifier, platform::ManagedObjectContext* context)
{
    if (!context)
        return 0;
    // Only the number is requested, without loading the visits. The result 0 stands both for no
    // visits and for a failed count.
    const QMResult<qint64> count = context->countForFetchRequest(request(deviceCondition(deviceIdentifier)));
    if (!count) {
        QMLogError("Error counting visits: %@", count.error().description());
        return 0;
    }
    return *count;
}

QList<QMVisit*> QMVisit::latestVisits(platform::ManagedObjectContext* context, int count)
{
    return run(request(std::nullopt, { kNewestFirst }, std::max(count, 0)), context, "latest visits");
}

QMVisit* QMVisit::latestVisit(platform::ManagedObjectContext* context)
{
    return first(latestVisits(context, 1));
}

QMVisit* QMVisit::latestVisitWithDeviceID(const QString& deviceIdentifier, platform::ManagedObjectContext* context)
{
    // Visits without a departure are not filtered out, so a device that has only running stays
    // still gets one of them. The open-ended marker sorts ahead of real departures.
    return first(run(request(key(QMVisitAttributes::deviceIdentifier()).equalTo(deviceIdentifier),
                         { SortDescriptor { QMVisitAttributes::departureDate(), false } }, 1),
        context, "the latest visit of a device"));
}

QMVisit* QMVisit::latestTerminatedVisit(
    const std::optional<QString>& deviceIdentifier, platform::ManagedObjectContext* context)
{
    // Visits without a departure are excluded in the predicate, so the result is null when no
    // visit has one, rather than a stay still running.
    return first(run(
        request(both(deviceCondition(deviceIdentifier), key(QMVisitAttributes::departureDate()).notEqualTo(nullptr)),
            { SortDescriptor { QMVisitAttributes::departureDate(), false } }, 1),
        context, "the latest departed visit"));
}

QMVisit* QMVisit::earliestVisit(const std::optional<QString>& deviceIdentifier, platform::ManagedObjectContext* context)
{
    // Visits without an arrival are ruled out first, since a missing date could otherwise take the
    // first place in an ascending order.
    return first(
        run(request(both(deviceCondition(deviceIdentifier), key(QMVisitAttributes::arrivalDate()).notEqualTo(nullptr)),
                { SortDescriptor { QMVisitAttributes::arrivalDate(), true } }, 1),
            context, "the earliest visit"));
}

qint64 QMVisit::countOfUniqueLocationsVisitedToday(platform::ManagedObjectContext* context, const QDateTime& now)
{
    if (!context)
        return 0;
    const QMCalendar calendar = QMCalendar::current();
    // The bounds come from the current calendar's day around `now`, although `now` defaults to a
    // UTC time. Both comparisons below are strict, so an arrival exactly at the start of the day
    // is not counted.
    const QDateTime startOfToday = calendar.startOfDay(now);
    const QDateTime endOfToday = calendar.endOfDay(now);
    // The trailing dot makes the relationship's name a prefix for key paths, so the fetch can read
    // the location's fields through the visit.
    const QString location = QMVisitRelationships::location() + QLatin1Char('.');
    FetchRequest fetch = request(key(QMVisitAttributes::arrivalDate()).greaterThan(startOfToday)
        && key(QMVisitAttributes::arrivalDate()).lessThan(endOfToday));
    fetch.resultType = platform::FetchRequestResultType::Dictionaries;
    fetch.propertiesToFetch = { location + QMLocationAttributes::placeName(),
        location + QMLocationAttributes::localityName(), location + QMLocationAttributes::administrativeArea(),
        location + QMLocationAttributes::country(), location + QMLocationAttributes::userLabel() };
    // Grouping by the same five fields that are fetched yields one dictionary for each distinct
    // combination, so their number is the answer. Three arrivals today, two at one place and one
    // at another, give 2.
    fetch.propertiesToGroupBy = fetch.propertiesToFetch;
    qint64 count = 0;
    // The block may use the local variables by reference because this call waits for it to end.
    // After a failed fetch it returns early and the count stays 0.
    context->performAndWait([&] {
        const QMResult<platform::FetchRequestResult> result = context->executeFetchRequest(fetch);
        if (!result) {
            QMLogError("Error counting the places visited today: %@", result.error().description());
            return;
        }
        count = result->dictionaries.size();
    });
    return count;
}
