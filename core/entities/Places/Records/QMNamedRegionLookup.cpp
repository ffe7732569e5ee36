// Named regions by coordinate (on the shared lookup context with its cached
// list of regions), by name, and the locations inside a region.

#include "core/entities/Places/Records/QMNamedRegion.h"

#include "core/entities/Places/Records/QMLocation.h"
#include "core/model/Store/QMContextMarks.h"
#include "core/model/Store/QMStoreStack.h"

#include "platform/objectstore/context/FetchRequest.h"
#include "platform/objectstore/context/ManagedObjectContext.h"

#include <QMutex>

#include <algorithm>
#include <memory>
#include <optional>

namespace {

// Finds named regions by coordinate or by name, and the stored locations that lie within a region.
// Coordinate lookups on the shared context use a cached list, filled on demand and dropped after a
// save or a change of store stack; lookups on another context fetch each time. The mutex guards
// the context, its stack and the cache, and is not held during a fetch or performAndWait, so a
// thread waiting for the context's queue does not block the others on the lock.
struct RegionLookupState {
    QMutex lock;
    // The stack the context was made from, kept alive while the context is.
    std::shared_ptr<QMStoreStack> stack;
    // Declared after the stack because members are destroyed in reverse order: the context has to
    // go while its stack still exists.
    std::unique_ptr<QMManagedObjectContext> context;
    // No value means not fetched yet, while an empty list is a valid cached result. The pointers
    // are not owned and belong to the lookup context, so the list must be dropped together with
    // it.
    std::optional<QList<QMNamedRegion*>> cachedAllRegions;
};

RegionLookupState& regionLookupState()
{
    static RegionLookupState state;
    return state;
}

QList<QMNamedRegion*> fetchAllNamedRegions(platform::ManagedObjectContext& context)
{
    QList<QMNamedRegion*> regions;
    context.performAndWait([&] {
        const QMResult<platform::FetchRequestResult> result
            = context.executeFetchRequest(QMNamedRegion::fetchRequest());
        if (!result)
            return;
        for (platform::ManagedObject* object : result->objects) {
            if (auto* region = dynamic_cast<QMNamedRegion*>(object))
                regions.append(region);
        }
    });
    return regions;
}

// Takes the first object the fetch returns, so among several matching regions the fetch order
// decides.
QMNamedRegion* firstNamedRegionMatching(const platform::Predicate& predicate, platform::ManagedObjectContext& context)
{
    QMNamedRegion* region = nullptr;
    context.performAndWait([&] {
        platform::FetchRequest request = QMNamedRegion::fetchRequest();
        request.predicate = predicate;
        const QMResult<platform::FetchRequestResult> result = context.executeFetchRequest(request);
        if (result && !result->objects.isEmpty())
            region = dynamic_cast<QMNamedRegion*>(result->objects.first());
    });
    return region;
}

} // namespace

// Returns the context for the current shared stack, replacing one made for an earlier stack. With
// no shared stack it discards the old context and returns null.
platform::ManagedObjectContext* QMNamedRegion::regionLookupContext()
{
    RegionLookupState& state = regionLookupState();
    std::shared_ptr<QMStoreStack> current = QMStoreStack::shared();
    // Declared outside the locked block so that the old context and stack outlive the lock and are
    // torn down without it.
    std::unique_ptr<QMManagedObjectContext> stale;
    std::shared_ptr<QMStoreStack> staleStack;
    platform::ManagedObjectContext* context = nullptr;
    bool created = false;
    {
        QMutexLocker locker(&state.lock);
        if (state.context && state.stack != current) {
            // Made for a stack that is no longer the process's.
            stale = std::move(state.context);
            staleStack = std::move(state.stack);
            state.cachedAllRegions.reset();
        }
        // Moving the stale context out has left the pointer null, so a replacement is made in the
        // same pass under the same lock.
        if (!state.context && current) {
            state.context
                = current->contextWithConcurrencyType(platform::ManagedObjectContextConcurrencyType::PrivateQueue);
            state.context->setName(QStringLiteral("Region Lookup Context"));
            state.stack = current;
            created = true;
        }
        context = state.context.get();
    }
    // Let go of an old context (before its stack) outside the lock.
    stale.reset();
    staleStack.reset();
    // Runs only in the call that made the context, and after the lock is released.
    if (created)
        setContextName(*context, QStringLiteral("Region Lookup Context"));
    return context;
}

platform::ManagedObjectContext* QMNamedRegion::existingRegionLookupContext()
{
    RegionLookupState& state = regionLookupState();
    QMutexLocker locker(&state.lock);
    // A context made for another stack counts as absent, so callers neither refresh it nor use its
    // cache.
    if (!state.context || state.stack != QMStoreStack::shared())
        return nullptr;
    return state.context.get();
}

void QMNamedRegion::resetRegionLookupCache()
{
    RegionLookupState& state = regionLookupState();
    QMutexLocker locker(&state.lock);
    state.cachedAllRegions.reset();
}

// Moves the state into locals under the lock and lets it go once the lock is released. The next
// regionLookupContext() call starts afresh.
void QMNamedRegion::resetRegionLookup()
{
    RegionLookupState& state = regionLookupState();
    std::unique_ptr<QMManagedObjectContext> context;
    std::shared_ptr<QMStoreStack> stack;
    {
        QMutexLocker locker(&state.lock);
        context = std::move(state.context);
        stack = std::move(state.stack);
        state.cachedAllRegions.reset();
    }
}

QList<QMNamedRegion*> QMNamedRegion::allRegionsInContext(platform::ManagedObjectContext& context)
{
    return fetchAllNamedRegions(context);
}

QMNamedRegion* QMNamedRegion::namedRegionForCoordinate(
    const QMLocationCoordinate2D& coordinate, platform::ManagedObjectContext& context)
{
    QList<QMNamedRegion*> regions;
    // The cached objects belong to the lookup context, so only a call on that very context may use
    // them. Without one the comparison is with null and the list is fetched.
    if (&context == existingRegionLookupContext()) {
        RegionLookupState& state = regionLookupState();
        std::optional<QList<QMNamedRegion*>> cached;
        {
            // The list is copied out under the lock, so the loop below works on its own copy even
            // if a save empties the cache meanwhile.
            QMutexLocker locker(&state.lock);
            cached = state.cachedAllRegions;
        }
        if (!cached) {
            // Filled outside the lock: two threads may both fetch; the last
            // list stored wins, and both are the same regions.
            cached = fetchAllNamedRegions(context);
            QMutexLocker locker(&state.lock);
            state.cachedAllRegions = cached;
        }
        regions = *cached;
    } else {
        regions = fetchAllNamedRegions(context);
    }

    QMNamedRegion* nearest = nullptr;
    // Computing a distance reads the region's stored centre, which has to happen on the context's
    // own queue.
    context.performAndWait([&] {
        QList<std::pair<double, QMNamedRegion*>> inside;
        for (QMNamedRegion* region : regions) {
            const double distance = region->distanceFromCenter(coordinate);
            if (distance < defaultRadius())
                inside.append({ distance, region });
        }
        // With the radius at 40, centres 10 and 25 metres away both qualify and the first wins;
        // one exactly 40 away is already out. The stable sort keeps the list's order for equal
        // distances.
        std::stable_sort(inside.begin(), inside.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        if (!inside.isEmpty())
            nearest = inside.first().second;
    });
    return nearest;
}

QString QMNamedRegion::nameForLocation(QMLocation* location)
{
    if (!location)
        return {};
    platform::ManagedObjectContext* lookup = regionLookupContext();
    if (!lookup)
        return {};
    // Read before entering the lookup queue, since the location may belong to a different context.
    const QMLocationCoordinate2D coordinate = location->coordinate();
    QString name;
    // The name is copied out inside the block because the region belongs to this context.
    // namedRegionForCoordinate calls performAndWait on the same context again, so this relies on
    // nested calls being allowed.
    lookup->performAndWait([&] {
        if (QMNamedRegion* region = namedRegionForCoordinate(coordinate, *lookup))
            name = region->name();
    });
    return name;
}

QMNamedRegion* QMNamedRegion::placeWithName(const QString& name, platform::ManagedObjectContext& context)
{
    return firstNamedRegionMatching(
        platform::Expression::keyPath(QMNamedRegionAttributes::name()).equalTo(name), context);
}

QMNamedRegion* QMNamedRegion::placeWithNameIgnoringCase(const QString& name, platform::ManagedObjectContext& context)
{
    return firstNamedRegionMatching(
        platform::Expression::keyPath(QMNamedRegionAttributes::name())
            .equalTo(
                name, platform::ComparisonOption::CaseInsensitive | platform::ComparisonOption::DiacriticInsensitive),
        context);
}

QList<QMLocation*> QMNamedRegion::allLocationsMatchingRegion(
    QMNamedRegion* region, platform::ManagedObjectContext& context)
{
    if (!region)
        return {};
    // The region may be of another context or detached: read it first.
    const QMLocationCoordinate2D centre = region->center();
    // Read once, so the square and the circle agree even if setDefaultRadius() runs in between.
    const double radius = defaultRadius();
    QList<QMLocation*> matching;
    context.performAndWait([&] {
        // The square around the circle, then the circle itself.
        const QList<QMLocation*> candidates = QMLocation::locationsNearCoordinateRegion(centre, 2 * radius, context);
        for (QMLocation* location : candidates) {
            // With a radius of 40 the square's sides are 80 and its corners about 57 metres from
            // the centre, so candidates near the corners have to be dropped here.
            if (QMLocationCoordinateDistance(centre, location->coordinate()) < radius)
                matching.append(location);
        }
    });
    return matching;
}

QList<QMLocation*> QMNamedRegion::allMatchingLocations()
{
    platform::ManagedObjectContext* context = managedObjectContext();
    if (!context)
        return {};
    return allLocationsMatchingRegion(this, *context);
}
