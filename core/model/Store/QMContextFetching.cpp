// Fetching and counting off the caller's queue, and turning object IDs into objects.
#include "core/model/Store/QMContextFetching.h"

#include "core/foundation/Logging/QMLog.h"
#include "core/model/Store/QMManagedObjectContext.h"

#include <memory>

using platform::FetchRequest;
using platform::FetchRequestResult;
using platform::FetchRequestResultType;
using platform::ManagedObject;
using platform::ManagedObjectContext;
using platform::ManagedObjectID;

void qm_executeFetchRequest(ManagedObjectContext& context, FetchRequest request, QMFetchCompletion completion)
{
    // The child is released on the receiver's queue once its results were
    // handed over; its own queue is done with it by then.
    auto child = std::make_shared<QMManagedObjectContext>(platform::ManagedObjectContextConcurrencyType::PrivateQueue);
    child->setParentContext(&context);
    QMManagedObjectContext* childQueue = child.get();
    // The block holds its own reference to the child, which keeps the child alive after this
    // function has returned. The receiver is captured by reference only.
    childQueue->perform([&context, child, request = std::move(request), completion = std::move(completion)]() mutable {
        // Remembered because the next step may overwrite the type, and the block on the receiver's
        // queue must still know what was asked for.
        const FetchRequestResultType askedFor = request.resultType;
        // Managed objects belong to the context that fetched them and may not be used on another
        // context's queue. IDs can cross between queues, so they are fetched instead.
        if (askedFor == FetchRequestResultType::ManagedObjects)
            request.resultType = FetchRequestResultType::ManagedObjectIDs;
        QMResult<FetchRequestResult> fetched = child->executeFetchRequest(request);
        // Exactly one of these two is set, so the completion gets either a result or an error.
        std::optional<FetchRequestResult> result;
        std::optional<QMError> error;
        if (fetched)
            result = std::move(*fetched);
        else
            error = fetched.error();
        context.perform([&context, child = std::move(child), askedFor, result = std::move(result), error,
                            completion = std::move(completion)]() mutable {
            if (result && askedFor == FetchRequestResultType::ManagedObjects) {
                // Done inside this block because the receiver's objects may only be reached on its
                // own queue.
                result->objects = qm_objectsForObjectIDs(context, result->objectIDs);
                // Emptied so that the answer to an object request carries objects only and does
                // not reveal that IDs were fetched on the way.
                result->objectIDs.clear();
            }
            completion(std::move(result), error);
        });
    });
}

void qm_countForFetchRequest(ManagedObjectContext& context, FetchRequest request, QMCountCompletion completion)
{
    // The count runs in the receiver itself, without a child context. The request is moved into
    // the block, but the context is held by reference and must still exist when the block runs.
    context.perform([&context, request = std::move(request), completion = std::move(completion)] {
        const QMResult<qint64> count = context.countForFetchRequest(request);
        if (count)
            completion(*count, std::nullopt);
        else
            completion(QMNotFoundCount, count.error());
    });
}

void qm_countsForFetchRequests(
    ManagedObjectContext& context, QList<FetchRequest> requests, QMCountsCompletion completion)
{
    context.perform([&context, requests = std::move(requests), completion = std::move(completion)] {
        QList<qint64> counts;
        counts.reserve(requests.size());
        for (const FetchRequest& request : requests) {
            const QMResult<qint64> count = context.countForFetchRequest(request);
            if (!count) {
                // Counts gathered so far are dropped. If the second of three requests fails, the
                // third is never counted and the completion runs once, with the error alone.
                completion(std::nullopt, count.error());
                return;
            }
            counts.append(*count);
        }
        completion(counts, std::nullopt);
    });
}

QList<ManagedObject*> qm_objectsForObjectIDs(ManagedObjectContext& context, const QList<ManagedObjectID>& objectIDs)
{
    QList<ManagedObject*> objects;
    objects.reserve(objectIDs.size());
    // The result of each lookup is appended even when it is null, so the object at position i
    // always belongs to the ID at position i.
    for (const ManagedObjectID& objectID : objectIDs)
        objects.append(context.objectWithID(objectID));
    return objects;
}

std::optional<QList<ManagedObject*>> qm_objectsForObjectIDs(
    ManagedObjectContext& context, const std::optional<QList<ManagedObjectID>>& objectIDs)
{
    // No list and an empty list stay distinct: the first gives no value, the second an empty list.
    if (!objectIDs)
        return std::nullopt;
    // The dereferenced list selects the overload for plain lists, so this is no recursion.
    return qm_objectsForObjectIDs(context, *objectIDs);
}

void qm_deleteAllInstancesOfEntity(ManagedObjectContext& context, const QString& entityName)
{
    FetchRequest request;
    request.entityName = entityName;
    const QMResult<FetchRequestResult> fetched = context.executeFetchRequest(request);
    // The failure is only logged; the caller gets no sign that nothing was deleted.
    if (!fetched) {
        QMLogError("Unable to fetch %@ objects to delete: %@", entityName, fetched.error().description());
        return;
    }
    // The loop runs over the fetched result's own list, which deleting objects from the context
    // does not shorten.
    for (ManagedObject* object : fetched->objects)
        context.deleteObject(object);
}
