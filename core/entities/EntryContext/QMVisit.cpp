// The visit record: lookups by date and arrival, the open visit, containing visits, feed visits and
// the entry source.
#include "core/entities/EntryContext/QMVisit.h"
#include "core/entities/EntryContext/QMVisitDateLookup.h"

#include "core/foundation/Logging/QMLog.h"
#include "core/model/ManagedObjects/QMObjectsAs.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/foundation/Scheduling/QMClock.h"
#include "core/entities/Users/QMDevice.h"

#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/objectstore/predicate/Expression.h"

#include <QHash>
#include <QUuid>

#include <algorithm>
#include <limits>

// Answers questions about visits either with one fetch each or, for many dates, from an index held
// in memory. existingVisitAtDate asks the innermost QMVisitDateLookupScope of the current thread
// that covers its context, and fetches only when there is none. The index is a snapshot taken when
// QMVisitDateLookup is constructed, so visits changed later do not show in it. Both routes must
// pick the same visit: among those running at the date, the first in timestamp order. Fetch errors
// are logged and look like "nothing found" to the caller.
QMVisit* QMVisit::existingVisitAtDate(const QDateTime& date, platform::ManagedObjectContext* context)
{
    if (!date.isValid() || !context)
        return nullptr;
    // The index's answer is final: null from it means no visit, and no fetch follows.
    if (const QMVisitDateLookup* lookup = QMVisitDateLookupScope::lookupFor(context))
        return lookup->visitAtDate(date);
    using platform::Expression;
    platform::FetchRequest request = fetchRequest();
    // Both ends count: a visit from 10:00 to 11:00 matches at 10:00 and at 11:00. One without a
    // departure matches every date from its arrival on.
    request.predicate = Expression::keyPath(QMVisitAttributes::arrivalDate()).lessThanOrEqualTo(date)
        && (Expression::keyPath(QMVisitAttributes::departureDate()).equalTo(nullptr)
            || Expression::keyPath(QMVisitAttributes::departureDate()).greaterThanOrEqualTo(date));
    // Visits may overlap, so this order decides which one is returned; the rank in
    // QMVisitDateLookup has to follow it.
    request.sortDescriptors = { platform::SortDescriptor { QMVisitAttributes::timestamp(), false } };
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

namespace {

// An error gives an empty list, which callers cannot tell from no match; `what` serves only the
// log message.
QList<QMVisit*> fetchVisits(platform::FetchRequest request, platform::ManagedObjectContext* context, const char* what)
{
    QMResult<platform::FetchRequestResult> result = context->executeFetchRequest(request);
    if (!result) {
        QMLogError("Error fetching %s: %@", what, result.error().description());
        return {};
    }
    return objectsAs<QMVisit>(result->objects);
}

// Seven days: longer stays are location noise rather than visits.
constexpr qint64 kLongestFeedVisitSeconds = 604800;

} // namespace

QMVisit* QMVisit::openVisit(const QDateTime& date, platform::ManagedObjectContext* context)
{
    if (!date.isValid() || !context)
        return nullptr;
    using platform::Expression;
    platform::FetchRequest request = fetchRequest();
    // An arrival exactly at the date does not count as open before it. If several visits are open,
    // the sort and the limit leave the one that arrived last.
    request.predicate = Expression::keyPath(QMVisitAttributes::departureDate()).equalTo(nullptr)
        && Expression::keyPath(QMVisitAttributes::arrivalDate()).lessThan(date);
    request.sortDescriptors = { platform::SortDescriptor { QMVisitAttributes::arrivalDate(), false } };
    request.fetchLimit = 1;
    const QList<QMVisit*> visits = fetchVisits(request, context, "open visit");
    return visits.isEmpty() ? nullptr : visits.first();
}

QList<QMVisit*> QMVisit::visitsContaining(const QDateTime& date, platform::ManagedObjectContext* context)
{
    if (!date.isValid() || !context)
        return {};
    using platform::Expression;
    platform::FetchRequest request = fetchRequest();
    // Both ends are excluded, unlike in existingVisitAtDate: a visit from 10:00 to 11:00 does not
    // contain 11:00.
    request.predicate = Expression::keyPath(QMVisitAttributes::arrivalDate()).lessThan(date)
        && Expression::keyPath(QMVisitAttributes::departureDate()).greaterThan(date);
    request.sortDescriptors = { platform::SortDescriptor { QMVisitAttributes::arrivalDate(), true } };
    return fetchVisits(request, context, "visits containing a date");
}

QList<QMVisit*> QMVisit::visitsIncludedInActivityFeed(
    const QList<QMVisit*>& visits, platform::ManagedObjectContext* context)
{
    if (!context)
        return {};
    QList<QMVisit*> included;
    // Remembers the answer for each device, so a device is fetched at most once per call however
    // many visits it recorded. Negative answers, including those after a failed fetch, are
    // remembered too.
    QHash<QString, bool> deviceIncluded;
    // Read once, so all visits still open are measured against the same moment.
    const QDateTime now = QMClock::currentDateUtc();
    for (QMVisit* visit : visits) {
        const QString deviceID = visit->deviceIdentifier();
        auto known = deviceIncluded.find(deviceID);
        if (known == deviceIncluded.end()) {
            // Stays false for an empty identifier, a failed fetch or an unknown device, which
            // keeps such visits out of the feed.
            bool include = false;
            if (!deviceID.isEmpty()) {
                platform::FetchRequest request = QMDevice::fetchRequest();
                request.predicate = platform::Expression::keyPath(QMDeviceAttributes::uuid()).equalTo(deviceID);
                request.fetchLimit = 1;
                QMResult<platform::FetchRequestResult> result = context->executeFetchRequest(request);
                if (!result)
                    QMLogError("Error fetching device %@: %@", deviceID, result.error().description());
                else if (!result->objects.isEmpty())
                    include = static_cast<QMDevice*>(result->objects.first())->includeInActivityFeedValue();
            }
            known = deviceIncluded.insert(deviceID, include);
        }
        if (!known.value())
            continue;
        const QDateTime arrival = visit->arrivalDate();
        if (!arrival.isValid())
            continue;
        const QDateTime recordedDeparture = visit->departureDate();
        // An open visit is measured up to now, so it leaves the feed once it has lasted seven
        // days.
        const QDateTime departure = recordedDeparture.isValid() ? recordedDeparture : now;
        // The limit itself is excluded: 604799 seconds pass, 604800 do not.
        if (arrival.secsTo(departure) < kLongestFeedVisitSeconds)
            included.append(visit);
    }
    return included;
}

QMVisit* QMVisit::existingVisitWithApproximateArrivalDate(
    const QDateTime& date, const std::optional<QString>& deviceIdentifier, platform::ManagedObjectContext* context)
{
    if (!date.isValid() || !context)
        return nullptr;
    using platform::Expression;
    platform::FetchRequest request = fetchRequest();
    // The window is 30 seconds either way, ends included: for 12:00:00 it runs from 11:59:30 to
    // 12:00:30. Among several matches the timestamp order decides, not the closeness of the
    // arrival.
    platform::Predicate predicate
        = Expression::keyPath(QMVisitAttributes::arrivalDate()).greaterThanOrEqualTo(date.addSecs(-30))
        && Expression::keyPath(QMVisitAttributes::arrivalDate()).lessThanOrEqualTo(date.addSecs(30));
    // Without an identifier, visits of any device match.
    if (deviceIdentifier)
        predicate = predicate && Expression::keyPath(QMVisitAttributes::deviceIdentifier()).equalTo(*deviceIdentifier);
    request.predicate = predicate;
    request.sortDescriptors = { platform::SortDescriptor { QMVisitAttributes::timestamp(), false } };
    request.fetchLimit = 1;
    const QList<QMVisit*> visits = fetchVisits(request, context, "visit near an arrival");
    return visits.isEmpty() ? nullptr : visits.first();
}

QMVisit* QMVisit::existingVisitWithArrivalDate(const QDateTime& date, platform::ManagedObjectContext* context)
{
    if (!date.isValid() || !context)
        return nullptr;
    platform::FetchRequest request = fetchRequest();
    request.predicate = platform::Expression::keyPath(QMVisitAttributes::arrivalDate()).equalTo(date);
    request.sortDescriptors = { platform::SortDescriptor { QMVisitAttributes::timestamp(), false } };
    request.fetchLimit = 1;
    const QList<QMVisit*> visits = fetchVisits(request, context, "visit at an arrival");
    return visits.isEmpty() ? nullptr : visits.first();
}

QList<QMVisit*> QMVisit::unterminatedVisitsBefore(
    const QDateTime& date, bool fromCurrentDevice, platform::ManagedObjectContext* context)
{
    if (!date.isValid() || !context)
        return {};
    using platform::Expression;
    platform::FetchRequest request = fetchRequest();
    // The same condition as openVisit, but without a limit, so all such visits are returned, in
    // timestamp order.
    platform::Predicate predicate = Expression::keyPath(QMVisitAttributes::arrivalDate()).lessThan(date)
        && Expression::keyPath(QMVisitAttributes::departureDate()).equalTo(nullptr);
    // Leaves out visits that other devices recorded and have not closed.
    if (fromCurrentDevice)
        predicate = predicate
            && Expression::keyPath(QMVisitAttributes::deviceIdentifier()).equalTo(QMDevice::currentDeviceIdentifier());
    request.predicate = predicate;
    request.sortDescriptors = { platform::SortDescriptor { QMVisitAttributes::timestamp(), false } };
    return fetchVisits(request, context, "open visits");
}

// In seconds with fractions: 90500 ms gives 90.5. An open visit gives 0, so 0 does not prove that
// a visit was short.
double QMVisit::duration()
{
    const QDateTime arrival = arrivalDate();
    const QDateTime departure = departureDate();
    if (!arrival.isValid() || !departure.isValid())
        return 0;
    return double(arrival.msecsTo(departure)) / 1000.0;
}

QDateTime QMVisit::sortingDate()
{
    // The first valid date wins, in this order. A visit with none of them sorts at the current
    // time, which differs from call to call.
    for (const QDateTime& date : { arrivalDate(), departureDate(), userModifiedDate() }) {
        if (date.isValid())
            return date;
    }
    return QMClock::currentDateUtc();
}

QMLocation* QMVisit::storedLocation()
{
    return dynamic_cast<QMLocation*>(
        getValueViaOriginalCoreDataMethodForKey(QMVisitRelationships::location()).value<platform::ManagedObject*>());
}

// Dates and place stay as they are. An entry source taken earlier carries the old uuid and no
// longer names this visit.
void QMVisit::assignNewIdentity()
{
    setUuid(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    setDeviceIdentifier(QMDevice::currentDeviceIdentifier());
    setUserModifiedDate(QMClock::currentDateUtc());
}

// ---- The visit of many dates (QMVisitDateLookup.h) ----

QMVisitDateLookup::QMVisitDateLookup(platform::ManagedObjectContext& context)
{
    using platform::Expression;
    platform::FetchRequest request = QMVisit::fetchRequest();
    // A visit without an arrival can never match a date, so it is not loaded.
    request.predicate = Expression::keyPath(QMVisitAttributes::arrivalDate()).notEqualTo(nullptr);
    // The fetch's order breaks ties of equal timestamps as the single
    // look-up's would.
    request.sortDescriptors = { platform::SortDescriptor { QMVisitAttributes::timestamp(), false } };
    // The loop below reads the dates of every visit; loading them with the fetch avoids a separate
    // trip to the store for each.
    request.returnsObjectsAsFaults = false;
    QMResult<platform::FetchRequestResult> result = context.executeFetchRequest(request);
    if (!result) {
        QMLogError("Error fetching the visits of a date lookup: %@", result.error().description());
        // The index stays empty, so visitAtDate answers null for every date.
        return;
    }
    m_spans.reserve(size_t(result->objects.size()));
    // The rank keeps the fetch's position, which the sort by arrival would otherwise lose. Skipped
    // objects leave gaps, which do not matter because ranks are only compared.
    for (qsizetype rank = 0; rank < result->objects.size(); ++rank) {
        auto* visit = dynamic_cast<QMVisit*>(result->objects.at(rank));
        if (!visit)
            continue;
        const QDateTime arrival = visit->arrivalDate();
        if (!arrival.isValid())
            continue;
        const QDateTime departure = visit->departureDate();
        // A missing departure becomes the largest value, so an open visit passes every departure
        // test without a special case.
        m_spans.push_back({ arrival.toMSecsSinceEpoch(),
            departure.isValid() ? departure.toMSecsSinceEpoch() : std::numeric_limits<qint64>::max(), rank, visit });
    }
    std::stable_sort(
        m_spans.begin(), m_spans.end(), [](const Span& a, const Span& b) { return a.arrival < b.arrival; });
    // Holds, for each position, the latest departure among the spans up to and including it.
    // Departures of 11, 18 and 12 o'clock give 11, 18, 18. It must stay the same length and order
    // as m_spans.
    m_latestDepartureSoFar.reserve(m_spans.size());
    qint64 latest = std::numeric_limits<qint64>::min();
    for (const Span& span : m_spans) {
        latest = std::max(latest, span.departure);
        m_latestDepartureSoFar.push_back(latest);
    }
}

QMVisit* QMVisitDateLookup::visitAtDate(const QDateTime& date) const
{
    if (!date.isValid() || m_spans.empty())
        return nullptr;
    const qint64 at = date.toMSecsSinceEpoch();
    // Spans that arrived at or before the date; walked back only as far as
    // one of them can still be running then.
    const auto end = std::upper_bound(
        m_spans.begin(), m_spans.end(), at, [](qint64 value, const Span& span) { return value < span.arrival; });
    const Span* best = nullptr;
    // Once the latest departure so far lies before the date, no earlier span can reach it. With
    // departures 11, 18 and 12 and a date of 15 o'clock, the walk skips 12, takes 18 and stops at
    // 11.
    for (auto index = std::distance(m_spans.begin(), end) - 1;
         index >= 0 && m_latestDepartureSoFar[size_t(index)] >= at; --index) {
        const Span& span = m_spans[size_t(index)];
        // A departure exactly at the date still matches, as in the fetch of existingVisitAtDate.
        if (span.departure < at)
            continue;
        // The walk goes on after a match, because a span that arrived earlier may have the lower
        // rank and so come first in the fetch's order.
        if (!best || span.rank < best->rank)
            best = &span;
    }
    return best ? best->visit : nullptr;
}

namespace {

// One chain of scopes per thread: a scope opened on one thread has no effect on look-ups made by
// another, which fetch as usual.
thread_local const QMVisitDateLookupScope* currentVisitDateLookupScope = nullptr;

} // namespace

QMVisitDateLookupScope::QMVisitDateLookupScope(
    const QMVisitDateLookup& lookup, const platform::ManagedObjectContext& context)
    : m_lookup(lookup)
    , m_context(context)
    , m_outer(currentVisitDateLookupScope)
{
    // Scopes form a stack through m_outer, so they must end in reverse order on the thread that
    // opened them; otherwise this pointer could be left at a destroyed scope.
    currentVisitDateLookupScope = this;
}

QMVisitDateLookupScope::~QMVisitDateLookupScope()
{
    currentVisitDateLookupScope = m_outer;
}

const QMVisitDateLookup* QMVisitDateLookupScope::lookupFor(const platform::ManagedObjectContext* context)
{
    // Goes from the innermost scope outwards and compares contexts by address. An inner scope for
    // another context is passed over and does not hide an outer one that fits.
    for (const QMVisitDateLookupScope* scope = currentVisitDateLookupScope; scope; scope = scope->m_outer) {
        if (&scope->m_context == context)
            return &scope->m_lookup;
    }
    return nullptr;
}
