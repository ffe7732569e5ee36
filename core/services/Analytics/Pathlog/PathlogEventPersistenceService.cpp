// Analytics events in their store: persisting, fetching, counting and removing on the private
// context, and raising retry counts in chunks.
#include "core/services/Analytics/Pathlog/PathlogEventPersistenceService.h"

#include "core/services/Analytics/Pathlog/PathlogContextManager.h"
#include "core/services/Analytics/Pathlog/PathlogLogging.h"

#include "platform/objectstore/context/FetchRequest.h"
#include "platform/objectstore/context/ManagedObject.h"
#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/objectstore/predicate/Expression.h"

#include "platform/foundation/Archives/QMVariantJSON.h"

#include <QStringList>

#include <nlohmann/json.hpp>

using namespace platform;

namespace {

// A value without a JSON form (a date, say) is kept as its text, which is
// what the service is sent for it anyway; one such value never costs the
// event its other properties.
QString encodeProperties(const PathlogProperties& properties)
{
    // If the conversion fails as a whole, an empty object is stored, so the event itself is still
    // kept.
    const QMResult<nlohmann::json> object = qm_LenientJSONFromVariant(properties.toMap());
    return QString::fromUtf8(qm_CompactJSONText(object ? *object : nlohmann::json::object()));
}

PathlogProperties decodeProperties(const QVariant& stored)
{
    // Text that cannot be parsed, or that is not a JSON object, gives empty properties; the rest
    // of the event stays usable.
    const QMResult<QVariant> decoded = qm_VariantFromJSONText(stored.toString().toUtf8());
    return PathlogProperties::fromMap(decoded ? decoded->toMap() : QVariantMap());
}

QVariant optionalText(const std::optional<QString>& value)
{
    // None is stored as an invalid variant, and storedText() turns that back into none when the
    // record is read.
    return value ? QVariant(*value) : QVariant();
}

std::optional<QString> storedText(const QVariant& value)
{
    return value.isValid() && !value.isNull() ? std::optional<QString>(value.toString()) : std::nullopt;
}

// The text must have the form of uuidText(), as that is what the records hold.
Predicate uuidEquals(const QString& text)
{
    return Predicate::comparison(
        Expression::keyPath(QStringLiteral("uuid")), PredicateOperatorType::EqualTo, Expression::constant(text));
}

// Lets the retry counter fetch a whole chunk with one request instead of one per event.
Predicate uuidIn(const QStringList& texts)
{
    return Predicate::comparison(
        Expression::keyPath(QStringLiteral("uuid")), PredicateOperatorType::In, Expression::constant(QVariant(texts)));
}

// A failed save is logged and goes no further, so the retry loop carries on with its next chunk.
void saveLogging(ManagedObjectContext& context, const char* prefix)
{
    if (const QMStatus saved = context.save(); !saved)
        PathlogLogError(QString::fromUtf8(prefix) + saved.error().localizedDescription());
}

} // namespace

// Returns without waiting for the work. The completion runs on the context's queue after the last
// chunk, or directly on the calling thread when there is no context.
void PathlogEventRetryCounter::incrementRetryCountForEvents(
    const QList<PathlogEventRef>& events, std::function<void()> onComplete)
{
    if (!m_context) {
        // The completion is called here too, so a caller that waits for it goes on when analytics
        // is off.
        if (onComplete)
            onComplete();
        return;
    }
    // The identifiers are taken out before queueing, so the queued work holds plain text and not
    // the events.
    QStringList texts;
    for (const PathlogEventRef& event : events)
        texts.append(event->uuidText());
    // The queued work captures the context and not this object, so the counter may be gone when it
    // runs. The context may not; PathlogContextManager's destructor waits for its queue for this
    // reason.
    ManagedObjectContext* context = m_context;
    context->perform([context, texts, onComplete = std::move(onComplete)] {
        // With a chunk size of 100, 250 events would go as 100, 100 and 50, since mid() shortens
        // the last piece. An empty list skips the loop and still reaches the completion.
        for (qsizetype start = 0; start < texts.size(); start += PathlogRetryChunkSize) {
            const QStringList chunk = texts.mid(start, PathlogRetryChunkSize);
            FetchRequest request;
            request.entityName = PathlogEventEntityName;
            request.predicate = uuidIn(chunk);
            request.returnsObjectsAsFaults = false;
            const QMResult<FetchRequestResult> found = context->executeFetchRequest(request);
            if (!found) {
                PathlogLogError(
                    QStringLiteral("Error while finding track events: ") + found.error().localizedDescription());
                // Only this chunk keeps its old counts; the following ones are still tried.
                continue;
            }
            // A difference is logged, and the records that were found are still raised. It arises
            // when an event was removed in the meantime, or when the list names one twice: two
            // equal identifiers find one record.
            if (found->objects.size() != chunk.size())
                PathlogLogError(
                    QStringLiteral("Not all provided events were found in the persistence layer. This signals a "
                                   "possible logical error in "
                                   "the tracking, persistence and retry-count-incrementing code.  Please review."));
            for (ManagedObject* record : found->objects) {
                const int count = record->valueForKey(QStringLiteral("retryCount")).toInt() + 1;
                // With a maximum of 3, a stored 0 becomes 1 and a stored 1 becomes 2, but a stored
                // 2 reaches 3 and the record is deleted. A count written here is therefore below
                // the maximum.
                if (count >= PathlogMaximumRetryCount) {
                    PathlogLogWarn("Dropping PathlogEvent %@ (%@) after %@ failed uploads.",
                        record->valueForKey(QStringLiteral("uuid")).toString(),
                        record->valueForKey(QStringLiteral("eventName")).toString(), QString::number(count));
                    context->deleteObject(record);
                } else {
                    record->setValueForKey(QStringLiteral("retryCount"), QVariant(qint64(count)));
                }
            }
            // Saved chunk by chunk, so a later failure leaves the earlier chunks' counts in the
            // store.
            saveLogging(*context, "Error while saving context: ");
        }
        if (onComplete)
            onComplete();
    });
}

// The context is borrowed and shared with the retry counter, so its owner must outlive this
// service. It may be null: persisting and removing then do nothing, and reads answer as for an
// empty store.
PathlogEventPersistenceService::PathlogEventPersistenceService(ManagedObjectContext* context)
    : m_context(context)
    , m_retryCounter(context)
{
}

// Must run on the context's queue with a context present. The record is only pending until
// saveManagedObjectContext() is called, and its retry count is left to the model's default.
ManagedObject* PathlogEventPersistenceService::createPathlogEventCoreDataWithPathlogEvent(const PathlogEvent& event)
{
    ManagedObject* record = m_context->insertNewObjectForEntityForName(PathlogEventEntityName);
    record->setValueForKey(QStringLiteral("uuid"), event.uuidText());
    record->setValueForKey(QStringLiteral("eventName"), event.eventName);
    // Stored in UTC, whatever time zone the event's date carries.
    record->setValueForKey(QStringLiteral("date"), event.date.toUTC());
    record->setValueForKey(QStringLiteral("username"), optionalText(event.username));
    record->setValueForKey(QStringLiteral("userAgent"), optionalText(event.userAgent));
    record->setValueForKey(QStringLiteral("userID"), optionalText(event.userID));
    // Cast to the signed type of the model's Integer64 attribute; reading turns it back into an
    // unsigned value.
    record->setValueForKey(QStringLiteral("userType"), QVariant(qint64(event.userType)));
    record->setValueForKey(QStringLiteral("customProperties"), encodeProperties(event.customProperties));
    record->setValueForKey(QStringLiteral("deviceInfo"), encodeProperties(event.deviceProperties));
    record->setValueForKey(QStringLiteral("userProperties"), encodeProperties(event.userProperties));
    return record;
}

// Belongs inside a block on the context's queue, like the changes it writes. The error is logged
// here, so callers may ignore the result.
bool PathlogEventPersistenceService::saveManagedObjectContext()
{
    const QMStatus saved = m_context->save();
    if (!saved)
        PathlogLogError("Error while saving context: %@", saved.error());
    return saved.ok();
}

// Waits for the save, so on return the event is in the store or the failure is in the log.
// validateObject() is not called here; checking comes before this call.
void PathlogEventPersistenceService::persistPathlogEvent(const PathlogEvent& event)
{
    if (!m_context)
        return;
    m_context->performAndWait([&] {
        createPathlogEventCoreDataWithPathlogEvent(event);
        saveManagedObjectContext();
    });
}

// Copies the values into an event of its own, which can then leave the context's queue while the
// record cannot. The retry count is not part of an event; retryCountForEvent() reads it from the
// store.
PathlogEventRef PathlogEventPersistenceService::mapToPathlogEventWithPathlogEventCoreData(ManagedObject& record)
{
    auto event = std::make_shared<PathlogEvent>();
    // Replaces the random UUID that a new event starts with. Without this, a fetched event could
    // not be matched to its record for removal or retry counting.
    event->uuid = QUuid::fromString(record.valueForKey(QStringLiteral("uuid")).toString());
    event->eventName = record.valueForKey(QStringLiteral("eventName")).toString();
    event->date = record.valueForKey(QStringLiteral("date")).toDateTime();
    event->username = storedText(record.valueForKey(QStringLiteral("username")));
    event->userID = storedText(record.valueForKey(QStringLiteral("userID")));
    event->userAgent = storedText(record.valueForKey(QStringLiteral("userAgent")));
    event->userType = record.valueForKey(QStringLiteral("userType")).toULongLong();
    event->customProperties.merge(decodeProperties(record.valueForKey(QStringLiteral("customProperties"))));
    event->deviceProperties.merge(decodeProperties(record.valueForKey(QStringLiteral("deviceInfo"))));
    event->userProperties.merge(decodeProperties(record.valueForKey(QStringLiteral("userProperties"))));
    return event;
}

// Gives none only when the request fails; an empty store and a missing context both give an empty
// list. A limit of 0 is how fetchAllPathlogEvents() asks for everything.
std::optional<QList<PathlogEventRef>> PathlogEventPersistenceService::fetch(int limit, bool oldestFirst)
{
    if (!m_context)
        return QList<PathlogEventRef>();
    std::optional<QList<PathlogEventRef>> events;
    m_context->performAndWait([&] {
        FetchRequest request;
        request.entityName = PathlogEventEntityName;
        request.fetchLimit = limit;
        request.returnsObjectsAsFaults = false;
        // Sorting matters together with a limit: it makes the longest-waiting events the ones
        // returned.
        if (oldestFirst)
            request.sortDescriptors = { SortDescriptor { QStringLiteral("date"), true, false } };
        const QMResult<FetchRequestResult> found = m_context->executeFetchRequest(request);
        if (!found) {
            PathlogLogError("Error while fetching all PathlogEvent: %@", found.error());
            // Leaves the block only; the list is still unset, so fetch() returns none.
            return;
        }
        events.emplace();
        for (ManagedObject* record : found->objects)
            events->append(mapToPathlogEventWithPathlogEventCoreData(*record));
    });
    return events;
}

// The events come in no promised order, as no sorting is requested.
std::optional<QList<PathlogEventRef>> PathlogEventPersistenceService::fetchAllPathlogEvents()
{
    return fetch(0, false);
}

std::optional<QList<PathlogEventRef>> PathlogEventPersistenceService::fetchPathlogEvents(int limit)
{
    return fetch(limit, true);
}

// The answer is 0 for an empty store, a missing context and a failed request alike; only the last
// one is logged.
quint64 PathlogEventPersistenceService::countAllPathlogEvents()
{
    if (!m_context)
        return 0;
    quint64 count = 0;
    m_context->performAndWait([&] {
        FetchRequest request;
        request.entityName = PathlogEventEntityName;
        const QMResult<qint64> counted = m_context->countForFetchRequest(request);
        if (!counted) {
            PathlogLogError("Error while fetching count of PathlogEvent: %@", counted.error());
            return;
        }
        count = quint64(*counted);
    });
    return count;
}

// For use inside a block on the context's queue, with a context present. The record belongs to the
// context, and null means either that nothing matched or that the logged request failed.
ManagedObject* PathlogEventPersistenceService::findPathlogEventCoreDataWithUUID(const QUuid& uuid)
{
    FetchRequest request;
    request.entityName = PathlogEventEntityName;
    request.predicate = uuidEquals(uuid.toString(QUuid::WithoutBraces).toUpper());
    request.fetchLimit = 1;
    const QMResult<FetchRequestResult> found = m_context->executeFetchRequest(request);
    if (!found) {
        PathlogLogError("Error while fetching PathlogEvent by UUID: %@", found.error());
        return nullptr;
    }
    return found->objects.isEmpty() ? nullptr : found->objects.first();
}

// Looks up each event on its own and saves once at the end, so all deletions are written together.
// An event without a record is logged and does not stop the others.
void PathlogEventPersistenceService::removePathlogEvents(const QList<PathlogEventRef>& events)
{
    if (!m_context)
        return;
    m_context->performAndWait([&] {
        for (const PathlogEventRef& event : events) {
            if (ManagedObject* record = findPathlogEventCoreDataWithUUID(event->uuid))
                m_context->deleteObject(record);
            else
                PathlogLogWarn("No PathlogEventCoreData instance found with UUID: %@", event->uuidText());
        }
        saveManagedObjectContext();
    });
}

// Removes just the events it has fetched; one persisted between the two steps stays. When the
// fetch fails, nothing is removed.
void PathlogEventPersistenceService::clearPathlogEvents()
{
    if (const auto events = fetchAllPathlogEvents())
        removePathlogEvents(*events);
}

void PathlogEventPersistenceService::incrementRetryCountForEvents(
    const QList<PathlogEventRef>& events, std::function<void()> onComplete)
{
    m_retryCounter.incrementRetryCountForEvents(events, std::move(onComplete));
}

// An event that has not failed yet gives 0. None means there is no context, the lookup failed or
// the record is gone, for example dropped after too many failed uploads.
std::optional<int> PathlogEventPersistenceService::retryCountForEvent(const PathlogEvent& event)
{
    if (!m_context)
        return std::nullopt;
    std::optional<int> count;
    m_context->performAndWait([&] {
        if (ManagedObject* record = findPathlogEventCoreDataWithUUID(event.uuid))
            count = record->valueForKey(QStringLiteral("retryCount")).toInt();
    });
    return count;
}
