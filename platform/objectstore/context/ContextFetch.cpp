// Fetching through a context: straight from the store when nothing unsaved
// can affect the result, else store rows merged with the context's pending
// inserts, updates and deletions, filtered and sorted in memory.

#include "platform/objectstore/context/ContextConfinementCheck.h"
#include "platform/objectstore/context/ManagedObjectContext.h"

#include "platform/objectstore/ObjectStoreError.h"
#include "platform/objectstore/context/RelationshipPaths.h"
#include "platform/objectstore/context/SortOrder.h"
#include "platform/objectstore/model/EntityDescription.h"
#include "platform/objectstore/model/RelationshipDescription.h"
#include "platform/objectstore/predicate/PredicateEvaluator.h"

#include <algorithm>
#include <memory>
#include <optional>

namespace platform {

namespace {

bool isOfEntity(const ManagedObject* o, const EntityDescription* entity, bool includesSubentities)
{
    return o->entity() == entity || (includesSubentities && o->entity()->isKindOfEntity(entity));
}

// The relationships the request's predicate and sort keys follow, and what
// they read at their ends.
QList<RelationshipRead> readsOf(const FetchRequest& request, const EntityDescription* entity)
{
    QStringList sortKeys;
    for (const SortDescriptor& sort : request.sortDescriptors)
        sortKeys.append(sort.key);
    return relationshipReads(request.predicate, sortKeys, entity);
}

} // namespace

QList<ManagedObject*> ManagedObjectContext::objectsForSnapshots(const QList<RowSnapshot>& snapshots)
{
    QList<ManagedObject*> objects;
    QList<ManagedObject*> awoken;
    objects.reserve(snapshots.size());
    awoken.reserve(snapshots.size());
    // Grown once for the whole result (reserve rehashes even when the room
    // is there, so only when it is not).
    if (const qsizetype wanted = m_registered.size() + snapshots.size(); m_registered.capacity() < wanted)
        m_registered.reserve(wanted);
    for (const RowSnapshot& row : snapshots) {
        ManagedObject* o = faultForID(row.objectID, nullptr);
        if (!o)
            continue;
        if (o->m_fault) {
            applySnapshot(o, row, false);
            awoken.append(o);
        }
        objects.append(o);
    }
    for (ManagedObject* o : awoken)
        o->awakeFromFetch();
    return objects;
}

void ManagedObjectContext::listInserted(ManagedObject* object)
{
    m_inserted.append(object);
    ++m_insertedPerEntity[object->entity()];
}

void ManagedObjectContext::unlistedInserted(const ManagedObject* object)
{
    const auto counted = m_insertedPerEntity.find(object->entity());
    if (counted != m_insertedPerEntity.end() && --*counted == 0)
        m_insertedPerEntity.erase(counted);
}

void ManagedObjectContext::clearInserted()
{
    m_inserted.clear();
    m_insertedPerEntity.clear();
}

bool ManagedObjectContext::hasPendingChangesFor(const EntityDescription* entity, bool includesSubentities) const
{
    const auto matches = [&](const ManagedObject* o) { return isOfEntity(o, entity, includesSubentities); };
    const auto insertedOf
        = [&](const EntityDescription* e) { return e == entity || (includesSubentities && e->isKindOfEntity(entity)); };
    return std::any_of(m_insertedPerEntity.keyBegin(), m_insertedPerEntity.keyEnd(), insertedOf)
        || std::any_of(m_changed.begin(), m_changed.end(), matches)
        || std::any_of(m_deleted.begin(), m_deleted.end(), matches);
}

namespace {

// The store's side of a request; `idsFirst` reads only the IDs of objects
// that will load batch by batch.
RowFetch rowFetchFor(const FetchRequest& request, bool idsFirst)
{
    RowFetch spec;
    spec.entityName = request.entityName;
    spec.includesSubentities = request.includesSubentities;
    spec.predicate = request.predicate;
    spec.substitutionVariables = request.substitutionVariables;
    spec.sortDescriptors = request.sortDescriptors;
    spec.fetchLimit = request.fetchLimit;
    spec.fetchOffset = request.fetchOffset;
    spec.propertiesToFetch = request.propertiesToFetch;
    spec.expressions = request.expressions;
    spec.propertiesToGroupBy = request.propertiesToGroupBy;
    spec.returnsDistinctResults = request.returnsDistinctResults;
    if (request.resultType == FetchRequestResultType::ManagedObjectIDs) {
        spec.textBesideIDs = request.textBesideIDs;
        spec.readsInSortOrder = request.readsInSortOrder;
    }
    switch (request.resultType) {
    case FetchRequestResultType::ManagedObjects:
        // Batched: only the IDs now; rows come batch by batch.
        spec.resultType = idsFirst ? FetchResultType::ObjectIDs : FetchResultType::Snapshots;
        break;
    case FetchRequestResultType::ManagedObjectIDs:
        spec.resultType = FetchResultType::ObjectIDs;
        break;
    case FetchRequestResultType::Dictionaries:
        spec.resultType = FetchResultType::Dictionaries;
        break;
    case FetchRequestResultType::Count:
        spec.resultType = FetchResultType::Count;
        break;
    }
    return spec;
}

} // namespace

// Objects asked for in full: any still a fault loads now, a group (a
// batch) per query.
void ManagedObjectContext::fireFetchedFaults(const FetchRequest& request, QMResult<FetchRequestResult>& result)
{
    if (result && !request.returnsObjectsAsFaults)
        for (ManagedObject* o : std::as_const(result->objects))
            o->fireFault();
}

// Groups the objects into batches of `batchSize` in result order: each
// fault belongs to its batch's group, so touching it loads the batch in one
// query. The first batch is loaded now.
void ManagedObjectContext::formFetchBatches(const QList<ManagedObject*>& objects, qsizetype batchSize)
{
    groupFaultsIntoBatches(objects, batchSize);
    for (qsizetype i = 0; i < std::min<qsizetype>(objects.size(), batchSize); ++i)
        objects.at(i)->fireFault();
}

// Unsaved changes of objects the predicate or sort keys reach count too:
// the store's answer for the saved objects reaching them is stale.
bool ManagedObjectContext::fetchReachesPendingChanges(
    const FetchRequest& request, const EntityDescription* entity) const
{
    if (m_changed.isEmpty() && m_inserted.isEmpty() && m_deleted.isEmpty())
        return false;
    // A request reading no relationship reaches nothing: no list of every
    // unsaved object for it (an import asks once per new row).
    const QList<RelationshipRead> reads = readsOf(request, entity);
    if (reads.isEmpty())
        return false;
    const std::optional<QSet<ManagedObject*>> reached
        = objectsReachingChangedReads(reads, m_changed.values() + m_inserted + m_deleted);
    return !reached || !reached->isEmpty();
}

QMResult<FetchRequestResult> ManagedObjectContext::fetchFromStore(const FetchRequest& request, bool batched)
{
    // Every batch loaded at once is one query for them all.
    const bool idsFirst = batched && request.returnsObjectsAsFaults;
    const StoreReadScope scope(m_readsOnSideConnection);
    QMResult<FetchResult> rows = m_coordinator->fetchRows(rowFetchFor(request, idsFirst));
    if (!rows)
        return rows.error();
    FetchRequestResult result;
    if (idsFirst) {
        result.objects.reserve(rows->objectIDs.size());
        for (const ManagedObjectID& id : std::as_const(rows->objectIDs)) {
            if (ManagedObject* o = faultForID(id, nullptr))
                result.objects.append(o);
        }
        formFetchBatches(result.objects, request.fetchBatchSize);
    } else {
        result.objects = objectsForSnapshots(rows->snapshots);
        result.objectIDs = rows->objectIDs;
        result.textsBesideIDs = rows->textsBesideIDs;
    }
    result.dictionaries = rows->dictionaries;
    result.count = request.resultType == FetchRequestResultType::Count   ? rows->count
        : request.resultType == FetchRequestResultType::ManagedObjects   ? result.objects.size()
        : request.resultType == FetchRequestResultType::ManagedObjectIDs ? result.objectIDs.size()
                                                                         : result.dictionaries.size();
    return result;
}

QMResult<FetchRequestResult> ManagedObjectContext::executeFetchRequest(const FetchRequest& request)
{
    QM_CHECK_CONFINED("executeFetchRequest");
    if (!m_coordinator)
        return objectStoreError(SQLiteError, QStringLiteral("the context has no store coordinator"));
    const EntityDescription* entity = m_coordinator->managedObjectModel().entityNamed(request.entityName);
    if (!entity)
        return objectStoreError(
            PredicateInvalidError, QStringLiteral("unknown entity \"%1\"").arg(request.entityName), request.entityName);
    if (m_parent) {
        if (request.resultType != FetchRequestResultType::Dictionaries) {
            QMResult<FetchRequestResult> result = fetchWithPendingChanges(request, entity);
            fireFetchedFaults(request, result);
            return result;
        }
        QMResult<FetchRequestResult> result = FetchRequestResult();
        m_parent->performAndWait([&] { result = m_parent->executeFetchRequest(request); });
        return result;
    }
    if (request.fetchBatchSize < 0)
        return objectStoreError(
            PredicateInvalidError, QStringLiteral("the fetch batch size cannot be negative"), request.entityName);
    const bool batched = request.resultType == FetchRequestResultType::ManagedObjects && request.fetchBatchSize > 0;
    if (request.resultType != FetchRequestResultType::Dictionaries && request.includesPendingChanges
        && (hasPendingChangesFor(entity, request.includesSubentities) || fetchReachesPendingChanges(request, entity))) {
        QMResult<FetchRequestResult> merged = fetchWithPendingChanges(request, entity);
        if (merged && batched)
            formFetchBatches(merged->objects, request.fetchBatchSize);
        fireFetchedFaults(request, merged);
        return merged;
    }
    return fetchFromStore(request, batched);
}

void ManagedObjectContext::groupFaultsIntoBatches(const QList<ManagedObject*>& objects, qsizetype size)
{
    for (qsizetype first = 0; first < objects.size(); first += size) {
        auto group = std::make_shared<QList<ManagedObjectID>>();
        const qsizetype end = std::min(objects.size(), first + size);
        group->reserve(end - first);
        for (qsizetype i = first; i < end; ++i) {
            ManagedObject* o = objects.at(i);
            group->append(o->m_id);
            if (o->m_fault)
                o->m_faultGroup = group;
        }
    }
}

QList<ManagedObject*> ManagedObjectContext::faultsForIDs(
    const QList<ManagedObjectID>& ids, int batchSize, bool loadFirstGroup)
{
    QM_CHECK_CONFINED("faultsForIDs");
    QList<ManagedObject*> objects;
    objects.reserve(ids.size());
    // A long list's faults are registered at once: the registry grows once,
    // not step by step (and still geometrically, for many short lists).
    if (const qsizetype needed = m_registered.size() + ids.size(); needed > m_registered.capacity())
        m_registered.reserve(std::max(needed, 2 * m_registered.capacity()));
    if (const size_t needed = m_objects.size() + size_t(ids.size()); needed > m_objects.capacity())
        m_objects.reserve(std::max(needed, 2 * m_objects.capacity()));
    for (const ManagedObjectID& id : ids) {
        if (ManagedObject* o = faultForID(id, nullptr))
            objects.append(o);
    }
    if (batchSize > 0)
        groupFaultsIntoBatches(objects, batchSize);
    if (loadFirstGroup && !objects.isEmpty())
        objects.first()->fireFault();
    return objects;
}

QMResult<FetchRequestResult> ManagedObjectContext::fetchWithPendingChanges(
    const FetchRequest& request, const EntityDescription* entity)
{
    // Saved objects whose values along the predicate's or sort keys'
    // relationships changed here are checked here, like changed objects.
    // Without an inverse to find them by, every object is.
    const std::optional<QSet<ManagedObject*>> reached
        = objectsReachingChangedReads(readsOf(request, entity), m_changed.values() + m_inserted + m_deleted);
    FetchRequest baseRequest = request;
    if (!reached)
        baseRequest.predicate.reset();
    QMResult<QList<ManagedObject*>> base = baseObjects(baseRequest);
    if (!base)
        return base.error();
    const auto checkedHere
        = [&](ManagedObject* o) { return !reached || m_changed.contains(o) || reached->contains(o); };

    // Variables are substituted once, not for every object checked.
    // Prepared once: each object's IN against a long list is a look-up.
    const std::optional<PreparedPredicate> predicate = request.predicate
        ? std::optional<PreparedPredicate>(
            std::in_place, request.predicate->withSubstitutionVariables(request.substitutionVariables))
        : std::nullopt;
    const auto matches = [&](ManagedObject* o) { return !predicate || predicate->evaluate(o->predicateSubject()); };
    QList<ManagedObject*> found;
    QSet<ManagedObject*> seen;
    // Saved rows, unless deleted here or changed here so they no longer match.
    for (ManagedObject* o : *base) {
        if (o->m_deleted || o->m_context != this || seen.contains(o))
            continue;
        if (checkedHere(o) && !matches(o))
            continue;
        found.append(o);
        seen.insert(o);
    }
    // Objects changed here (or reaching changes) so they match now, and
    // unsaved inserts.
    // Only objects of the entity are sorted and checked: the context may
    // hold many changes of others.
    const auto mayMatch
        = [&](const ManagedObject* o) { return !o->m_deleted && isOfEntity(o, entity, request.includesSubentities); };
    QList<ManagedObject*> candidates;
    for (ManagedObject* o : m_changed) {
        if (mayMatch(o))
            candidates.append(o);
    }
    if (reached) {
        for (ManagedObject* o : *reached) {
            if (mayMatch(o))
                candidates.append(o);
        }
    }
    std::sort(candidates.begin(), candidates.end(),
        [](const ManagedObject* a, const ManagedObject* b) { return a->m_id < b->m_id; });
    for (ManagedObject* o : m_inserted) {
        if (mayMatch(o))
            candidates.append(o);
    }
    for (ManagedObject* o : candidates) {
        if (!seen.contains(o) && matches(o)) {
            found.append(o);
            seen.insert(o);
        }
    }
    if (!request.sortDescriptors.isEmpty()) {
        std::stable_sort(found.begin(), found.end(), [&](ManagedObject* a, ManagedObject* b) {
            return compareBySortDescriptors(a, b, request.sortDescriptors) < 0;
        });
    }
    const qsizetype offset = std::clamp<qsizetype>(request.fetchOffset, 0, found.size());
    found = found.mid(offset, request.fetchLimit > 0 ? request.fetchLimit : -1);

    FetchRequestResult result;
    result.count = found.size();
    if (request.resultType == FetchRequestResultType::ManagedObjects)
        result.objects = found;
    else if (request.resultType == FetchRequestResultType::ManagedObjectIDs)
        for (ManagedObject* o : found)
            result.objectIDs.append(o->m_id);
    return result;
}

QMResult<QList<ManagedObject*>> ManagedObjectContext::baseObjects(const FetchRequest& request)
{
    if (m_parent) {
        FetchRequest ids = request;
        ids.resultType = FetchRequestResultType::ManagedObjectIDs;
        ids.fetchLimit = 0;
        ids.fetchOffset = 0;
        QMResult<FetchRequestResult> found = FetchRequestResult();
        m_parent->performAndWait([&] { found = m_parent->executeFetchRequest(ids); });
        if (!found)
            return found.error();
        // Faults made here load together (in groups) when sorting or the
        // caller touches them.
        auto group = std::make_shared<QList<ManagedObjectID>>(found->objectIDs);
        QList<ManagedObject*> objects;
        for (const ManagedObjectID& id : found->objectIDs) {
            if (ManagedObject* o = faultForID(id, group))
                objects.append(o);
        }
        return objects;
    }
    if (request.fetchBatchSize > 0 && request.resultType == FetchRequestResultType::ManagedObjects
        && request.sortDescriptors.isEmpty()) {
        // Nothing here reads the saved rows' values (only changed objects,
        // which are loaded, are re-checked), so IDs suffice; the caller
        // groups the faults into batches.
        RowFetch ids;
        ids.entityName = request.entityName;
        ids.includesSubentities = request.includesSubentities;
        ids.predicate = request.predicate;
        ids.substitutionVariables = request.substitutionVariables;
        ids.resultType = FetchResultType::ObjectIDs;
        const StoreReadScope scope(m_readsOnSideConnection);
        QMResult<FetchResult> rows = m_coordinator->fetchRows(ids);
        if (!rows)
            return rows.error();
        QList<ManagedObject*> objects;
        for (const ManagedObjectID& id : std::as_const(rows->objectIDs)) {
            if (ManagedObject* o = faultForID(id, nullptr))
                objects.append(o);
        }
        return objects;
    }
    RowFetch spec;
    spec.entityName = request.entityName;
    spec.includesSubentities = request.includesSubentities;
    spec.predicate = request.predicate;
    spec.substitutionVariables = request.substitutionVariables;
    spec.sortDescriptors = request.sortDescriptors;
    spec.resultType = FetchResultType::Snapshots;
    const StoreReadScope scope(m_readsOnSideConnection);
    QMResult<FetchResult> rows = m_coordinator->fetchRows(spec);
    if (!rows)
        return rows.error();
    return objectsForSnapshots(rows->snapshots);
}

QMResult<qint64> ManagedObjectContext::countForFetchRequest(const FetchRequest& request)
{
    QM_CHECK_CONFINED("countForFetchRequest");
    FetchRequest counting = request;
    counting.resultType = FetchRequestResultType::Count;
    QMResult<FetchRequestResult> result = executeFetchRequest(counting);
    if (!result)
        return result.error();
    return result->count;
}

} // namespace platform
