// QMLocation's unique places: the distinct places (same five names) at
// which entries were written, each with its number of entries.

#include "core/entities/Places/Records/QMLocation.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Entries/Queries/QMEntryQueries.h"
#include "core/model/Store/QMPredicateRelationship.h"
#include "core/model/SyncRecords/Coding/QMCountForKey.h"

#include "platform/objectstore/context/FetchRequest.h"
#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/objectstore/store/PersistentStore.h"

#include <algorithm>

using platform::Expression;

namespace {

// Counts entries per distinct place and returns one location for each place with the total. The
// public queries differ only in the entry, location and region conditions they hand to
// uniqueLocations, which runs one grouped fetch over the entries and merges the rows that share
// the five names. Without a coordinator or a store, or with an in-memory first store, the result
// is empty, as it is after a failed fetch. The nearby query then sorts the places found by
// distance.
bool uniquePlacesStoreIsInMemory(platform::ManagedObjectContext& context)
{
    platform::PersistentStoreCoordinator* coordinator = context.persistentStoreCoordinator();
    if (!coordinator)
        return true;
    const auto stores = coordinator->persistentStores();
    return stores.isEmpty() || stores.first()->isInMemory();
}

// The fetch runs on entries, so each name is reached through the relationship, as in
// "location.placeName".
QStringList uniquePlaceEntryKeys()
{
    const QString prefix = QMEntryRelationships::location() + QLatin1Char('.');
    return { prefix + QMLocationAttributes::placeName(), prefix + QMLocationAttributes::localityName(),
        prefix + QMLocationAttributes::administrativeArea(), prefix + QMLocationAttributes::country(),
        prefix + QMLocationAttributes::userLabel() };
}

} // namespace

// The conditions are optional and are joined by "and". The location returned for a place is the
// first of its group that could be loaded, so callers should not expect a particular one.
QMLocation::PlaceCounts QMLocation::uniqueLocations(const std::optional<platform::Predicate>& entryPredicate,
    const std::optional<platform::Predicate>& locationPredicate, const std::optional<MKCoordinateRegion>& region,
    platform::ManagedObjectContext& context)
{
    PlaceCounts places;
    if (uniquePlacesStoreIsInMemory(context))
        return places;
    context.performAndWait([&] {
        const QString& locationKey = QMEntryRelationships::location();
        // Entries without a location are no place: left out before the
        // grouping, the store sorts only the located ones.
        QList<platform::Predicate> clauses { Expression::keyPath(locationKey).notEqualTo(Expression(nullptr)) };
        if (entryPredicate)
            clauses.append(*entryPredicate);
        // The region predicate is written for locations; the prefix makes its key paths start from
        // an entry instead.
        if (region)
            clauses.append(predicateForRelationshipWithPrefix(
                predicateForLocationsInCoordinateRegion(*region, std::nullopt), locationKey));
        if (locationPredicate)
            clauses.append(predicateForRelationshipWithPrefix(*locationPredicate, locationKey));

        // Grouped by the five names and the location itself: the store
        // counts the entries of each location, and the locations of one
        // place are summed below from their rows alone.
        const QString countKey = QStringLiteral("entryCount");
        const QStringList nameKeys = uniquePlaceEntryKeys();
        platform::FetchRequest request = QMEntry::fetchRequest();
        request.predicate = platform::Predicate::andPredicate(clauses);
        request.resultType = platform::FetchRequestResultType::Dictionaries;
        request.propertiesToFetch = nameKeys + QStringList { locationKey };
        // Each fetched property must also be a grouping property, as a grouped row has a single
        // value only for those.
        request.propertiesToGroupBy = request.propertiesToFetch;
        request.expressions = { platform::ExpressionDescription {
            countKey, Expression::keyPath(locationKey), platform::ExpressionDescription::Function::Count } };
        const QMResult<platform::FetchRequestResult> result = context.executeFetchRequest(request);
        if (!result)
            return;

        // Maps the five names to the location that stands for the place; `places` holds the counts
        // under that same location.
        QHash<QStringList, QMLocation*> representatives;
        for (const QVariantMap& row : result->dictionaries) {
            const QVariant id = row.value(locationKey);
            // Entries without a location are no place.
            if (!id.isValid() || !id.canConvert<platform::ManagedObjectID>())
                continue;
            QStringList names;
            for (const QString& key : nameKeys) {
                const QVariant value = row.value(key);
                // The prefix keeps a missing name (null string) apart from an empty one ("="),
                // which QString would otherwise treat as equal.
                names.append(value.isValid() ? QStringLiteral("=") + value.toString() : QString());
            }
            const qint64 count = countForKey(row, countKey);
            // Two locations with the same names and rows of 3 and 2 entries give one place: the
            // first row inserts 3, the second adds 2, and the total is 5.
            if (QMLocation* known = representatives.value(names)) {
                places[known] += count;
                continue;
            }
            // Reached only for a place not yet known, so further rows of it load no object.
            const QMResult<platform::ManagedObject*> object
                = context.existingObjectWithID(id.value<platform::ManagedObjectID>());
            auto* location = object ? dynamic_cast<QMLocation*>(*object) : nullptr;
            // A row whose location cannot be loaded is left out with its count; the next row with
            // the same names can still stand for the place.
            if (!location)
                continue;
            representatives.insert(names, location);
            places.insert(location, count);
        }
    });
    return places;
}

QMLocation::PlaceCounts QMLocation::uniqueLocationsWithEntryPredicate(
    const std::optional<platform::Predicate>& entryPredicate, platform::ManagedObjectContext& context)
{
    return uniqueLocations(entryPredicate, std::nullopt, std::nullopt, context);
}

// No set and an empty set mean different things: without a set the entries of any journal count,
// while an empty set matches no entry and so gives no places.
QMLocation::PlaceCounts QMLocation::uniqueLocationsInJournals(
    const std::optional<QSet<platform::ManagedObjectID>>& journals, platform::ManagedObjectContext& context,
    const std::optional<MKCoordinateRegion>& region)
{
    platform::Predicate entryPredicate;
    if (!journals)
        entryPredicate = QMEntryQueries::predicateForInAnyJournal(std::nullopt);
    else if (journals->isEmpty())
        entryPredicate = platform::Predicate::falsePredicate();
    else
        entryPredicate = Expression::keyPath(QMEntryRelationships::journal())
                             .in(QList<platform::ManagedObjectID>(journals->cbegin(), journals->cend()));
    return uniqueLocations(entryPredicate, std::nullopt, region, context);
}

// The text has to begin the locality name; case and accents are ignored. The other names still
// separate places, so one city can give several results.
QMLocation::PlaceCounts QMLocation::uniqueLocationsMatchingCityName(
    const QString& text, platform::ManagedObjectContext& context)
{
    return uniqueLocations(std::nullopt,
        Expression::keyPath(QMLocationAttributes::localityName())
            .beginsWith(
                text, platform::ComparisonOption::CaseInsensitive | platform::ComparisonOption::DiacriticInsensitive),
        std::nullopt, context);
}

// The address is not one of the five names. Locations with equal names are therefore merged even
// if their addresses differ, but only entries at matching addresses are counted.
QMLocation::PlaceCounts QMLocation::uniqueLocationsMatchingAddress(
    const QString& text, platform::ManagedObjectContext& context)
{
    return uniqueLocations(std::nullopt,
        Expression::keyPath(QMLocationAttributes::address())
            .beginsWith(
                text, platform::ComparisonOption::CaseInsensitive | platform::ComparisonOption::DiacriticInsensitive),
        std::nullopt, context);
}

// Returns the places around the location, nearest first, without their counts. The location itself
// can be among them, since nothing leaves it out.
QList<QMLocation*> QMLocation::uniqueLocationsNearLocation(
    QMLocation* location, double radius, std::optional<double> /*altitude*/, platform::ManagedObjectContext& context)
{
    if (!location)
        return {};
    // The function takes the full height and width of the region, hence the doubling: a radius of
    // 500 gives spans of 1000, reaching 500 to each side.
    const MKCoordinateRegion region
        = MKCoordinateRegionMakeWithDistance(location->coordinate(), 2 * radius, 2 * radius);
    const PlaceCounts places
        = uniqueLocations(QMEntryQueries::predicateForInAnyJournal(std::nullopt), std::nullopt, region, context);
    // Distances are computed once per place, before sorting, rather than in each comparison.
    QList<std::pair<double, QMLocation*>> byDistance;
    for (auto it = places.constBegin(); it != places.constEnd(); ++it)
        byDistance.append({ location->distanceFromLocation(it.key()), it.key() });
    // Compares the distances alone; comparing whole pairs would order equal distances by pointer
    // value.
    std::stable_sort(
        byDistance.begin(), byDistance.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<QMLocation*> nearest;
    for (const auto& [distance, place] : byDistance)
        nearest.append(place);
    return nearest;
}
