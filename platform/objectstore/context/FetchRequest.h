#pragma once
// What a context fetches: the objects of an entity that match a predicate,
// sorted, and in which form they come back.

#include "platform/objectstore/predicate/Predicate.h"
#include "platform/objectstore/store/RowFetch.h"

#include <QList>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace platform {

class ManagedObject;

enum class FetchRequestResultType { ManagedObjects, ManagedObjectIDs, Dictionaries, Count };

struct FetchRequest {
    QString entityName;
    std::optional<Predicate> predicate;
    QVariantMap substitutionVariables;
    QList<SortDescriptor> sortDescriptors;
    // 0: no limit.
    int fetchLimit = 0;
    int fetchOffset = 0;
    // Object results only; 0 loads every result row at once. Otherwise the
    // fetch resolves the matching IDs, loads the values of the first
    // `fetchBatchSize` objects and leaves the rest as faults that load one
    // batch at a time when any object of the batch is first used. The
    // objects and their order are the same either way.
    int fetchBatchSize = 0;
    // False: every returned object has its values loaded when the fetch returns (every batch, too).
    bool returnsObjectsAsFaults = true;
    bool includesSubentities = true;
    // Unsaved inserts, updates and deletions of the context are reflected in
    // object, ID and count results. Dictionary results always come from the
    // store as saved.
    bool includesPendingChanges = true;
    FetchRequestResultType resultType = FetchRequestResultType::ManagedObjects;
    // Dictionaries only (see RowFetch).
    QStringList propertiesToFetch;
    QList<ExpressionDescription> expressions;
    QStringList propertiesToGroupBy;
    // Dictionaries only: rows whose fetched values are all equal come back
    // once (in the order of the sort descriptors).
    bool returnsDistinctResults = false;
    // ManagedObjectIDs only: a stored text attribute read beside each ID
    // (see RowFetch::textBesideIDs). Answered by the store alone: the texts
    // stay empty when the context's pending changes answer the fetch.
    QString textBesideIDs;
    // ManagedObjectIDs only: read in the order of an index over the sort
    // keys when the model declares one (see RowFetch::readsInSortOrder).
    bool readsInSortOrder = false;
};

struct FetchRequestResult {
    QList<ManagedObject*> objects;
    QList<ManagedObjectID> objectIDs;
    QStringList textsBesideIDs;
    QList<QVariantMap> dictionaries;
    qint64 count = 0;
};

} // namespace platform
