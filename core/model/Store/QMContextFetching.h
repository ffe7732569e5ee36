#pragma once
// Fetching and counting off the caller's queue, and turning object IDs into
// objects. The completions run on the receiving context's queue.

#include "qmcoremodel_export.h"
#include "platform/foundation/QMError.h"
#include "platform/objectstore/context/FetchRequest.h"
#include "platform/objectstore/context/ManagedObjectContext.h"

#include <QList>

#include <functional>
#include <optional>

// Results of qm_executeFetchRequest: for an object request `objects` holds
// objects of the receiving context; other result types as fetched.
using QMFetchCompletion = std::function<void(std::optional<platform::FetchRequestResult>, std::optional<QMError>)>;
using QMCountCompletion = std::function<void(qint64 count, std::optional<QMError>)>;
using QMCountsCompletion = std::function<void(std::optional<QList<qint64>>, std::optional<QMError>)>;

// The count the platform answers when counting fails.
inline constexpr qint64 QMNotFoundCount = -1;

// Executes `request` (a copy: the caller's request is never changed) in a
// private child context of `context` and calls `completion` on `context`'s
// queue. Object requests are fetched as IDs in the child and handed back as
// `context`'s objects. `context` must outlive the call's work. Any thread.
QMCOREMODEL_EXPORT void qm_executeFetchRequest(
    platform::ManagedObjectContext& context, platform::FetchRequest request, QMFetchCompletion completion);
// Counts asynchronously on `context`'s queue: the count, or QMNotFoundCount
// with the error.
QMCOREMODEL_EXPORT void qm_countForFetchRequest(
    platform::ManagedObjectContext& context, platform::FetchRequest request, QMCountCompletion completion);
// Counts each request in order asynchronously on `context`'s queue; the
// first failure stops and is reported with no counts. An empty list gives an
// empty list.
QMCOREMODEL_EXPORT void qm_countsForFetchRequests(
    platform::ManagedObjectContext& context, QList<platform::FetchRequest> requests, QMCountsCompletion completion);

// `context`'s object for each ID, in order (faults when not loaded; null for
// an ID the context cannot make an object of); none for none. Call on the
// context's queue.
QMCOREMODEL_EXPORT std::optional<QList<platform::ManagedObject*>> qm_objectsForObjectIDs(
    platform::ManagedObjectContext& context, const std::optional<QList<platform::ManagedObjectID>>& objectIDs);
QMCOREMODEL_EXPORT QList<platform::ManagedObject*> qm_objectsForObjectIDs(
    platform::ManagedObjectContext& context, const QList<platform::ManagedObjectID>& objectIDs);

// Deletes every object of the entity (sub-entities included) in `context`
// without saving; a failed fetch (logged) deletes nothing. Call on the
// context's queue.
QMCOREMODEL_EXPORT void qm_deleteAllInstancesOfEntity(
    platform::ManagedObjectContext& context, const QString& entityName);
