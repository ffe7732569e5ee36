// QMLocation::locationsWithPrefix: places by the beginning of an address or
// locality name.

#include "core/entities/Places/Records/QMLocation.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/foundation/Logging/QMLog.h"

#include "platform/objectstore/context/FetchRequest.h"
#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/objectstore/store/PersistentStore.h"

using platform::Expression;
using platform::ExpressionDescription;

namespace {

// Finds the locations whose given attribute begins with a text and counts the entries at each. A
// first fetch collects the identifiers of the matching places, and a second one groups the entries
// at those places by location and counts them. Both run inside one performAndWait block, and an
// in-memory store or a failed fetch leaves the result empty.
const QString kEntryCountKey = QStringLiteral("entryCount");

// Only the first store is looked at. Without a coordinator or stores the answer is false, and the
// search goes on.
bool storesAreInMemory(platform::ManagedObjectContext& context)
{
    platform::PersistentStoreCoordinator* coordinator = context.persistentStoreCoordinator();
    if (!coordinator)
        return false;
    const auto stores = coordinator->persistentStores();
    return !stores.isEmpty() && stores.first()->isInMemory();
}

} // namespace

// A place with no entries is missing from the result, since the rows come from entries: if "spr"
// matches one place with 3 entries and another with none, only the first is returned, with 3.
QHash<QMLocation*, qint64> QMLocation::locationsWithPrefix(
    const QString& prefix, const QString& attribute, platform::ManagedObjectContext& context)
{
    QHash<QMLocation*, qint64> locations;
    context.performAndWait([&] {
        // This return leaves only the block; the function still returns the empty hash.
        if (storesAreInMemory(context))
            return;
        const platform::ComparisonOptions options
            = platform::ComparisonOption::CaseInsensitive | platform::ComparisonOption::DiacriticInsensitive;
        // The places first: they are few, and most texts begin none of
        // them, where walking every entry to its place would find nothing.
        platform::FetchRequest places = QMLocation::fetchRequest();
        // Case and accents are ignored, so "mun" also finds "München".
        places.predicate = Expression::keyPath(attribute).beginsWith(prefix, options);
        places.resultType = platform::FetchRequestResultType::ManagedObjectIDs;
        // As saved, as the entries' counts are.
        places.includesPendingChanges = false;
        const QMResult<platform::FetchRequestResult> named = context.executeFetchRequest(places);
        if (!named) {
            QMLogError("Error fetching locations with prefix for %@: %@", attribute, named.error().description());
            return;
        }
        // No matching place means no entries to count, which saves the second fetch.
        if (named->objectIDs.isEmpty())
            return;
        const QString locationKey = QMEntryRelationships::location();
        platform::FetchRequest request = QMEntry::fetchRequest();
        request.predicate = Expression::keyPath(locationKey).in(named->objectIDs)
            && Expression::keyPath(locationKey + QLatin1Char('.') + attribute).beginsWith(prefix, options);
        request.resultType = platform::FetchRequestResultType::Dictionaries;
        request.propertiesToFetch = { locationKey };
        // Grouping by the location gives one row per place, so the insert below meets each
        // location once.
        request.propertiesToGroupBy = { locationKey };
        request.expressions = { ExpressionDescription {
            kEntryCountKey, Expression::evaluatedObject(), ExpressionDescription::Function::Count } };
        const QMResult<platform::FetchRequestResult> result = context.executeFetchRequest(request);
        if (!result) {
            QMLogError("Error fetching locations with prefix for %@: %@", attribute, result.error().description());
            return;
        }
        for (const QVariantMap& row : result->dictionaries) {
            const auto id = row.value(locationKey).value<platform::ManagedObjectID>();
            // The row carries just the identifier; the context turns it into the object used as
            // key.
            auto* location = dynamic_cast<QMLocation*>(context.objectWithID(id));
            if (location)
                locations.insert(location, row.value(kEntryCountKey).toLongLong());
        }
    });
    return locations;
}
