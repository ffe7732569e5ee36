// QMLocation's store queries: near a coordinate, by the five place names,
// saved places by label, and the place search.

#include "core/entities/Places/Records/QMLocation.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/foundation/Logging/QMLog.h"

#include "platform/objectstore/context/FetchRequest.h"
#include "platform/objectstore/context/ManagedObjectContext.h"

using platform::Expression;

namespace {

// Answers questions about stored locations by turning them into predicates and running fetches.
// The lookups by label, city or address pass through locationsMatchingPredicate, which enters the
// context's queue, and then through locationsOfFetch, which runs the request and casts the
// objects. Region queries and the text search fetch directly, so their callers must already be on
// that queue. Five names in a fixed order decide whether two locations count as the same place,
// both in the unique predicate and in the search.
constexpr platform::ComparisonOptions kLocationFoldOptions
    = platform::ComparisonOption::CaseInsensitive | platform::ComparisonOption::DiacriticInsensitive;

// The five names that make a unique place, in predicate order.
QStringList uniquePlaceNameKeys()
{
    return { QMLocationAttributes::placeName(), QMLocationAttributes::localityName(),
        QMLocationAttributes::administrativeArea(), QMLocationAttributes::country(),
        QMLocationAttributes::userLabel() };
}

// Failure and an empty result both give an empty list; a caller that must tell them apart passes
// `failed` and `error`. Neither is written on success, so the caller has to initialise them.
QList<QMLocation*> locationsOfFetch(platform::ManagedObjectContext& context, const platform::FetchRequest& request,
    bool* failed = nullptr, QMError* error = nullptr)
{
    QList<QMLocation*> locations;
    const QMResult<platform::FetchRequestResult> result = context.executeFetchRequest(request);
    if (!result) {
        if (failed)
            *failed = true;
        if (error)
            *error = result.error();
        return locations;
    }
    for (platform::ManagedObject* object : result->objects) {
        // Objects of another type are dropped rather than appended as null.
        if (auto* location = dynamic_cast<QMLocation*>(object))
            locations.append(location);
    }
    return locations;
}

// The default limit of 0 fetches all matches. A failed fetch looks the same as no match, because
// no error pointers are passed on.
QList<QMLocation*> locationsMatchingPredicate(
    const platform::Predicate& predicate, platform::ManagedObjectContext& context, int limit = 0)
{
    QList<QMLocation*> locations;
    context.performAndWait([&] {
        platform::FetchRequest request = QMLocation::fetchRequestWithPredicate(predicate);
        request.fetchLimit = limit;
        locations = locationsOfFetch(context, request);
    });
    return locations;
}

// Limits the fetch to one object, so the store need not deliver the rest. No sort order is set
// here, so callers should not count on which of several matches they get.
QMLocation* firstLocationMatching(const platform::Predicate& predicate, platform::ManagedObjectContext& context)
{
    const QList<QMLocation*> found = locationsMatchingPredicate(predicate, context, 1);
    return found.isEmpty() ? nullptr : found.first();
}

// `extra` narrows the region predicate further, for example to locations that have entries. A
// failed fetch is logged and gives an empty list.
QList<QMLocation*> locationsNearRegion(const QMLocationCoordinate2D& coordinate, double radius,
    const std::optional<platform::Predicate>& extra, platform::ManagedObjectContext& context)
{
    const MKCoordinateRegion region = MKCoordinateRegionMakeWithDistance(coordinate, radius, radius);
    const platform::FetchRequest request
        = QMLocation::fetchRequestWithPredicate(QMLocation::predicateForLocationsInCoordinateRegion(region, extra));
    bool failed = false;
    QMError error;
    QList<QMLocation*> locations = locationsOfFetch(context, request, &failed, &error);
    if (failed)
        QMLogWarn("error finding locations near coordinate region: %@", error.description());
    return locations;
}

} // namespace

QList<QMLocation*> QMLocation::locationsNearCoordinateRegion(
    const QMLocationCoordinate2D& coordinate, double radius, platform::ManagedObjectContext& context)
{
    return locationsNearRegion(coordinate, radius, std::nullopt, context);
}

QList<QMLocation*> QMLocation::locationsWithEntriesNearCoordinateRegion(
    const QMLocationCoordinate2D& coordinate, double radius, platform::ManagedObjectContext& context)
{
    // Counting the relationship in the predicate lets the fetch drop locations without entries.
    return locationsNearRegion(
        coordinate, radius, Expression::keyPath(QMLocationRelationships::entries()).count().greaterThan(0), context);
}

// Builds a clause for each of the five names, joined by "and". A null name requires the stored one
// to be missing, while an empty but non-null name is compared as a value. With only localityName
// "Paris" given, a location that also has a country does not match.
std::optional<platform::Predicate> QMLocation::uniqueLocationPredicate(const QString& placeName,
    const QString& localityName, const QString& administrativeArea, const QString& country, const QString& userLabel)
{
    const QStringList keys = uniquePlaceNameKeys();
    // Must keep the order of uniquePlaceNameKeys(), because the loop pairs keys and values by
    // index.
    const QList<QString> values { placeName, localityName, administrativeArea, country, userLabel };
    QList<platform::Predicate> clauses;
    bool anyValue = false;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const Expression key = Expression::keyPath(keys.at(i));
        if (values.at(i).isNull()) {
            // An empty Expression stands for "no value" in the comparison.
            clauses.append(key.equalTo(Expression()));
        } else {
            anyValue = true;
            clauses.append(key.equalTo(values.at(i)));
        }
    }
    // Five null names would match every nameless location as if they were one place, so there is
    // no predicate at all.
    if (!anyValue)
        return std::nullopt;
    return platform::Predicate::andPredicate(clauses);
}

// The given location can be among the results itself, as nothing excludes it. A null location or
// one without names gives an empty list instead of a fetch.
QList<QMLocation*> QMLocation::locationsMatching(QMLocation* location, platform::ManagedObjectContext& context)
{
    if (!location)
        return {};
    const std::optional<platform::Predicate> predicate = uniqueLocationPredicate(location->placeName(),
        location->localityName(), location->administrativeArea(), location->country(), location->userLabel());
    if (!predicate)
        return {};
    return locationsMatchingPredicate(*predicate, context);
}

// Exact comparison: "cafe" does not find a place labelled "Café", whereas
// placeWithNameIgnoringCase does.
QMLocation* QMLocation::placeWithName(const QString& name, platform::ManagedObjectContext& context)
{
    return firstLocationMatching(Expression::keyPath(QMLocationAttributes::userLabel()).equalTo(name), context);
}

QMLocation* QMLocation::placeWithNameIgnoringCase(const QString& name, platform::ManagedObjectContext& context)
{
    return firstLocationMatching(
        Expression::keyPath(QMLocationAttributes::userLabel()).equalTo(name, kLocationFoldOptions), context);
}

// One fetch for all names; names without a place are silently absent, and the result does not
// follow the order of `names`.
QList<QMLocation*> QMLocation::placesWithNames(const QStringList& names, platform::ManagedObjectContext& context)
{
    return locationsMatchingPredicate(Expression::keyPath(QMLocationAttributes::userLabel()).in(names), context);
}

// Returns one location in that city, not a record of the city itself; many locations can share a
// locality name.
QMLocation* QMLocation::cityWithNameIgnoringCase(const QString& name, platform::ManagedObjectContext& context)
{
    return firstLocationMatching(
        Expression::keyPath(QMLocationAttributes::localityName()).equalTo(name, kLocationFoldOptions), context);
}

QMLocation* QMLocation::addressWithNameIgnoringCase(const QString& name, platform::ManagedObjectContext& context)
{
    return firstLocationMatching(
        Expression::keyPath(QMLocationAttributes::address()).equalTo(name, kLocationFoldOptions), context);
}

// A location counts as a saved place when it has a user label, whatever its other names are.
QList<QMLocation*> QMLocation::allPlacesInContext(platform::ManagedObjectContext& context)
{
    return locationsMatchingPredicate(
        Expression::keyPath(QMLocationAttributes::userLabel()).notEqualTo(Expression()), context);
}

// Uses the same condition as allPlacesInContext but loads no objects. A failed count gives 0, just
// like a store without places.
qint64 QMLocation::placeCountInContext(platform::ManagedObjectContext& context)
{
    qint64 count = 0;
    context.performAndWait([&] {
        const QMResult<qint64> counted = context.countForFetchRequest(
            fetchRequestWithPredicate(Expression::keyPath(QMLocationAttributes::userLabel()).notEqualTo(Expression())));
        if (counted)
            count = *counted;
    });
    return count;
}

// Matches the text anywhere in one of six attributes, ignoring case and accents, and returns one
// location per unique place in the order of the rows.
QList<QMLocation*> QMLocation::search(const QString& text, platform::ManagedObjectContext& context)
{
    QList<platform::Predicate> clauses;
    for (const QString& key : { QMLocationAttributes::userLabel(), QMLocationAttributes::address(),
             QMLocationAttributes::placeName(), QMLocationAttributes::localityName(), QMLocationAttributes::country(),
             QMLocationAttributes::administrativeArea() })
        clauses.append(Expression::keyPath(key).contains(text, kLocationFoldOptions));

    // One dictionary row per matching location (names and identifier, no
    // object loaded); the first of each unique place stands for it.
    const QString objectIDKey = QStringLiteral("objectID");
    platform::FetchRequest request = fetchRequestWithPredicate(platform::Predicate::orPredicate(clauses));
    request.resultType = platform::FetchRequestResultType::Dictionaries;
    // The address is searched but is not one of these names, so two matches that differ only in
    // their address are merged into one.
    request.propertiesToFetch = uniquePlaceNameKeys();
    // The row's own identifier is fetched with the names, so that the object can be found later.
    request.expressions = { platform::ExpressionDescription { objectIDKey, Expression::evaluatedObject() } };
    const QMResult<platform::FetchRequestResult> result = context.executeFetchRequest(request);
    if (!result)
        return {};
    QList<QMLocation*> found;
    QSet<QStringList> seenPlaces;
    const QStringList nameKeys = uniquePlaceNameKeys();
    for (const QVariantMap& row : result->dictionaries) {
        QStringList names;
        for (const QString& key : nameKeys) {
            // A missing name becomes a null string, an empty one "=" and Rome "=Rome". Without the
            // prefix the first two would be equal, since QString treats null and empty as the same
            // in comparisons.
            const QVariant value = row.value(key);
            // Absent and empty names are told apart: a prefix keeps them apart.
            names.append(value.isValid() ? QStringLiteral("=") + value.toString() : QString());
        }
        // Checked before the object is fetched, so repeated places cost no further lookup.
        if (seenPlaces.contains(names))
            continue;
        const QVariant id = row.value(objectIDKey);
        if (!id.canConvert<platform::ManagedObjectID>())
            continue;
        // The lookup can fail for a row's identifier; such a row is skipped and the search goes
        // on.
        const QMResult<platform::ManagedObject*> object
            = context.existingObjectWithID(id.value<platform::ManagedObjectID>());
        auto* location = object ? dynamic_cast<QMLocation*>(*object) : nullptr;
        if (!location)
            continue;
        // Marked as seen only once its object was found; otherwise a row without an object would
        // hide a later, usable location of the same place.
        seenPlaces.insert(names);
        found.append(location);
    }
    return found;
}

QList<QMLocation*> QMLocation::placesWithNearCoordinate(
    const QMLocationCoordinate2D&, double, std::optional<double>, platform::ManagedObjectContext&)
{
    return {};
}

QMLocation* QMLocation::placeNearestCoordinate(
    const QMLocationCoordinate2D&, std::optional<double>, platform::ManagedObjectContext&)
{
    return nullptr;
}

void QMLocation::assignPlaceNearLocationIfAvailable(
    QMEntry* entry, QMLocation* location, bool preservingWallClockTime, platform::ManagedObjectContext&)
{
    if (entry)
        entry->setLocation(location, preservingWallClockTime);
}
