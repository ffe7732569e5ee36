// Small helpers on contexts, managed objects and index sets.
#include "core/model/Store/QMContextHelpers.h"

#include "core/model/Store/QMContextSaving.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/objectstore/model/EntityDescription.h"
#include "platform/objectstore/predicate/Expression.h"

// A main-queue context is checked on the main thread, where it is destroyed;
// a private one is pinned (from a global queue) while the block runs.
void performIfAlive(
    const platform::ManagedObjectContext::WeakRef& context, std::function<void(platform::ManagedObjectContext&)> block)
{
    using ContextRef = platform::ManagedObjectContext::WeakRef;
    const ContextRef::Lock pinned = context.lock();
    if (!pinned)
        return;
    if (pinned->concurrencyType() == platform::ManagedObjectContextConcurrencyType::MainQueue) {
        platform::ManagedObjectContext* raw = pinned.get();
        platform::DispatchQueue::main().async([context, raw, block = std::move(block)] {
            if (context.isAlive())
                raw->performAndWait([&] { block(*raw); });
        });
        return;
    }
    platform::DispatchQueue::global().async([context, block = std::move(block)] {
        if (const ContextRef::Lock live = context.lock())
            live->performAndWait([&] { block(*live.get()); });
    });
}

bool existsInPersistentStore(platform::ManagedObject* object)
{
    if (!object)
        return false;
    platform::ManagedObjectContext* context = object->managedObjectContext();
    if (!context)
        return false;
    bool exists = false;
    context->performAndWait([&] {
        const platform::ManagedObjectID id = object->objectID();
        // A temporary ID names no row; counting it would only log an error.
        if (!object->entity() || id.isTemporaryID())
            return;
        platform::FetchRequest request;
        request.entityName = object->entity()->name();
        request.fetchLimit = 1;
        request.includesPendingChanges = false;
        request.predicate = platform::Expression::evaluatedObject().equalTo(id);
        exists = safeCountForFetchRequest(*context, request) > 0;
    });
    return exists;
}

std::set<quint64> removingIndexes(const std::set<quint64>& indexes, const std::set<quint64>& removed)
{
    std::set<quint64> result = indexes;
    for (quint64 index : removed)
        result.erase(index);
    return result;
}
