// The stored notifications brought up to date from the notification feed
// (defined here, above the entities, because the records live here).
#include "core/entities/Sharing/QMUserNotification.h"

#include "core/entities/Sharing/SharingUpdates.h"
#include "core/sync/WebRecords/Sharing/QMWebUserNotification.h"

#include "platform/objectstore/context/ManagedObjectContext.h"

#include <nlohmann/json.hpp>

using platform::Expression;
using platform::Predicate;

// Looks up one stored notification by its ID. A failed fetch, an empty result and an object of
// another class all give null, which apply() takes as "not stored".
QMUserNotification* QMUserNotification::fetchNotification(
    const QString& notificationID, platform::ManagedObjectContext& context)
{
    platform::FetchRequest request = fetchRequest();
    request.predicate = Predicate::andPredicate(
        { Expression::keyPath(QMUserNotificationAttributes::notificationID()).equalTo(notificationID) });
    request.fetchLimit = 1;
    const QMResult<platform::FetchRequestResult> result = context.executeFetchRequest(request);
    if (!result || result->objects.isEmpty())
        return nullptr;
    return dynamic_cast<QMUserNotification*>(result->objects.first());
}

// Entry point for one record of the feed: it deletes, updates or inserts. An inserted notification
// gets its ID from update(), which is how the next record for it finds the same object.
void QMUserNotification::apply(const QMWebUserNotification& record, platform::ManagedObjectContext& context)
{
    QMUserNotification* stored = fetchNotification(record.notificationID, context);
    // A deletion date marks the notification as removed. The return also covers one that was never
    // stored, so a removed notification is not inserted just to be deleted.
    if (record.deletedDate.wrappedValue()) {
        if (stored)
            context.deleteObject(stored);
        return;
    }
    if (!stored)
        stored = insertInManagedObjectContext(&context);
    stored->update(record);
}

void QMUserNotification::update(const QMWebUserNotification& record)
{
    writeTextIfDifferent<QMUserNotification>(
        *this, &QMUserNotification::notificationID, &QMUserNotification::setNotificationID, record.notificationID);
    writeTextIfDifferent<QMUserNotification>(
        *this, &QMUserNotification::event, &QMUserNotification::setEvent, record.event);
    writeDateIfDifferent<QMUserNotification>(*this, &QMUserNotification::creationDate,
        &QMUserNotification::setCreationDate, record.creationDate.wrappedValue());
    writeDateIfDifferent<QMUserNotification>(
        *this, &QMUserNotification::seenDate, &QMUserNotification::setSeenDate, record.seenDate.wrappedValue());
    writeDateIfDifferent<QMUserNotification>(
        *this, &QMUserNotification::readDate, &QMUserNotification::setReadDate, record.readDate.wrappedValue());

    // The whole metadata is kept as compact JSON text, so the comparison with the stored value is
    // a comparison of texts.
    const QString metadataText = QString::fromStdString(record.metadata.toJSON().dump());
    writeTextIfDifferent<QMUserNotification>(
        *this, &QMUserNotification::metadata, &QMUserNotification::setMetadata, metadataText);
    // The entry's ID is also copied into a field of its own. Metadata {"entry_id": "E1"} gives an
    // associatedEntryID of E1, and the key stays in the metadata text. Without the key an absent
    // value is passed on.
    std::optional<QString> entryID;
    if (const std::optional<JSONValue> value = record.metadata.value(QStringLiteral("entry_id")))
        entryID = value->stringValue();
    writeTextIfDifferent<QMUserNotification>(
        *this, &QMUserNotification::associatedEntryID, &QMUserNotification::setAssociatedEntryID, entryID);
}
