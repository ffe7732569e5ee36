/*
 * Asks the store whether an object already has a row there, and subtracts one set of indexes from
 * another; the two functions share nothing.
 */
#include "QMCore/Store/QMContextHelpers.h"

#include "QMCore/Store/QMContextSaving.h"

#include "platform/objectstore/model/EntityDescription.h"
#include "platform/objectstore/predicate/Expression.h"

bool existsInPersistentStore(platform::ManagedObject* object)
{
    if (!object)
        return false;
    platform::ManagedObjectContext* context = object->managedObjectContext();
    if (!context)
        return false;
    bool exists = false;
    // The block runs on the context's queue, as reading the object and counting require.
    // performAndWait returns only after it has run, so the captured locals are still alive.
    context->performAndWait([&] {
        const platform::ManagedObjectID id = object->objectID();
        // A temporary ID names no row; counting it would only log an error.
        if (!object->entity() || id.isTemporaryID())
            return;
        platform::FetchRequest request;
        request.entityName = object->entity()->name();
        request.fetchLimit = 1;
        // With pending changes left out, an object inserted but not yet saved does not count as
        // stored.
        request.includesPendingChanges = false;
        request.predicate = platform::Expression::evaluatedObject().equalTo(id);
        exists = safeCountForFetchRequest(*context, request) > 0;
    });
    return exists;
}

// Taking {2, 5} from {1, 2, 3} gives {1, 3}: erasing an absent index does nothing.
std::set<quint64> removingIndexes(const std::set<quint64>& indexes, const std::set<quint64>& removed)
{
    std::set<quint64> result = indexes;
    for (quint64 index : removed)
        result.erase(index);
    return result;
}
