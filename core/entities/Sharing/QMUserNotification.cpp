// The stored "UserNotification": its metadata JSON decoded on each access, event type, and entry,
// journal and user IDs.
#include "core/entities/Sharing/QMUserNotification.h"

#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/foundation/Scheduling/QMClock.h"
#include "core/entities/Sharing/QMParticipant.h"
#include "core/entities/Sharing/QMSharedJournalInfo.h"
#include "core/model/Store/QMContextSaving.h"
#include "core/model/Store/QMStoreStack.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/objectstore/store/SaveNotification.h"

#include <QLocale>

using platform::Expression;
using platform::Predicate;

namespace {

// Matches notifications whose event text is one of the known NotificationEventType values. The
// unseen and unread predicates both include it, so a notification with an unknown event is neither
// counted nor listed by them. A type added to NotificationEventTypeAllCases is picked up here
// without further change.
const Predicate& validNotificationsPredicate()
{
    // Built on the first call and kept for the life of the process. The language runs the
    // initialiser of a local static once, even when several threads arrive together.
    static const Predicate predicate = [] {
        QStringList events;
        for (NotificationEventType type : NotificationEventTypeAllCases)
            events.append(rawValue(type));
        return Expression::keyPath(QMUserNotificationAttributes::event()).in(events);
    }();
    return predicate;
}

const Predicate& unseenPredicate()
{
    // An empty QVariant stands for a missing value, so this selects the rows that have no seenDate
    // yet.
    static const Predicate predicate
        = Predicate::andPredicate({ Expression::keyPath(QMUserNotificationAttributes::seenDate()).equalTo(QVariant()),
            validNotificationsPredicate() });
    return predicate;
}

const Predicate& unreadPredicate()
{
    static const Predicate predicate
        = Predicate::andPredicate({ Expression::keyPath(QMUserNotificationAttributes::readDate()).equalTo(QVariant()),
            validNotificationsPredicate() });
    return predicate;
}

// Counts in the store without loading the notifications. A limit of 0 means no limit; a caller
// that only needs to know whether there is a match passes 1.
qint64 notificationCountMatching(const Predicate& predicate, platform::ManagedObjectContext& context, int limit = 0)
{
    platform::FetchRequest request = QMUserNotification::fetchRequest();
    request.predicate = predicate;
    request.fetchLimit = limit;
    return qint64(safeCountForFetchRequest(context, request));
}

} // namespace

// ---- Derived values ----

std::optional<JSONObject> QMUserNotification::decodedMetadata()
{
    // The text is parsed again on each call and nothing is cached, so a change to metadata shows
    // at once. Code that reads several values in a loop pays for one parse per value.
    const QString text = metadata();
    if (text.isNull())
        return std::nullopt;
    QMResult<JSONObject> object = JSONObject::fromText(text);
    // Text that can't be parsed gives the same answer as absent metadata, so the accessors below
    // have a single "none" case to handle.
    if (!object)
        return std::nullopt;
    return std::move(*object);
}

// The single path by which the accessors below read the metadata. The result is none when there is
// no metadata, when it can't be parsed, when the key is missing or when the value has no string
// form.
std::optional<QString> QMUserNotification::metadataString(MetadataKey key)
{
    const std::optional<JSONObject> object = decodedMetadata();
    if (!object)
        return std::nullopt;
    const std::optional<JSONValue> value = object->value(rawValue(key));
    return value ? value->stringValue() : std::nullopt;
}

std::optional<NotificationEventType> QMUserNotification::eventType()
{
    const QString text = event();
    // None covers both a missing event and a text that names no known type.
    return text.isNull() ? std::nullopt : NotificationEventTypeFromRawValue(text);
}

std::optional<QString> QMUserNotification::entryID()
{
    // The stored attribute wins and the metadata is only the fallback.
    // predicateForUnreadNotifications() looks at the attribute alone, because a query can't see
    // inside the JSON text.
    const QString associated = associatedEntryID();
    if (!associated.isNull())
        return associated;
    return metadataString(MetadataKey::entryID);
}

std::optional<QString> QMUserNotification::journalID()
{
    return metadataString(MetadataKey::journalID);
}
std::optional<QString> QMUserNotification::userID()
{
    return metadataString(MetadataKey::userID);
}
std::optional<QString> QMUserNotification::reaction()
{
    return metadataString(MetadataKey::namedUserReaction);
}
std::optional<QString> QMUserNotification::namedUserID()
{
    return metadataString(MetadataKey::namedUserID);
}
std::optional<QString> QMUserNotification::totalReactions()
{
    // The count is handed on as text, as the metadata holds it; a caller that needs a number has
    // to convert it.
    return metadataString(MetadataKey::totalUsersReacting);
}
std::optional<QString> QMUserNotification::previousOwnerID()
{
    return metadataString(MetadataKey::previousOwnerID);
}
std::optional<QString> QMUserNotification::newOwnerID()
{
    return metadataString(MetadataKey::newOwnerID);
}
std::optional<QString> QMUserNotification::encryptedJournalName()
{
    return metadataString(MetadataKey::encryptedJournalName);
}
std::optional<QString> QMUserNotification::encryptedVaultKey()
{
    return metadataString(MetadataKey::encryptedVaultKey);
}
std::optional<QString> QMUserNotification::deletedJournalColor()
{
    return metadataString(MetadataKey::deletedJournalColor);
}
std::optional<QString> QMUserNotification::deletedJournalUsername()
{
    return metadataString(MetadataKey::deletedJournalUsername);
}
std::optional<QString> QMUserNotification::deletedJournalAvatarID()
{
    return metadataString(MetadataKey::deletedJournalAvatarID);
}
std::optional<QString> QMUserNotification::commentID()
{
    return metadataString(MetadataKey::commentID);
}

std::optional<QString> QMUserNotification::participantDisplayName()
{
    // The name carried in the metadata comes first because it needs no lookup, and so still works
    // when the journal can't be found.
    if (std::optional<QString> username = deletedJournalUsername())
        return username;
    platform::ManagedObjectContext* context = managedObjectContext();
    const std::optional<QString> journal = journalID();
    std::optional<QString> participantID = userID();
    // userID is preferred and namedUserID is the fallback. The two owner IDs are not tried here,
    // unlike in availableParticipantID().
    if (!participantID)
        participantID = namedUserID();
    if (!context || !journal || !participantID)
        return std::nullopt;
    QMJournal* found = QMJournal::journalWithSyncJournalID(*journal, context);
    QMSharedJournalInfo* info = found ? found->sharedJournalInfo() : nullptr;
    QMParticipant* participant = info ? info->lookUpParticipant(*participantID) : nullptr;
    // None means that the journal, its sharing information or the participant was not found. A
    // participant who is found but has no name still yields text, because displayName() falls back
    // to a localised word.
    if (!participant)
        return std::nullopt;
    return participant->displayName();
}

std::optional<UserReactionType> QMUserNotification::reactionType()
{
    const std::optional<QString> text = reaction();
    return text ? UserReactionTypeFromRawValue(*text) : std::nullopt;
}

std::optional<QString> QMUserNotification::availableParticipantID()
{
    // The order of the keys is the order of preference, and the first one present wins. Metadata
    // with namedUserID "u2" and previousOwnerID "u3" gives "u2".
    for (MetadataKey key :
        { MetadataKey::userID, MetadataKey::namedUserID, MetadataKey::newOwnerID, MetadataKey::previousOwnerID }) {
        if (std::optional<QString> id = metadataString(key))
            return id;
    }
    return std::nullopt;
}

QString QMUserNotification::monthAndYear()
{
    // The date is turned into local time before formatting, which can move it into another month:
    // 31 January 23:30 UTC is already February in a zone one hour ahead.
    const QDateTime created = creationDate();
    if (!created.isValid())
        return QString();
    // "MMM YYYY" in the process's locale and time zone.
    return QLocale().toString(created.toLocalTime(), QStringLiteral("MMM yyyy"));
}

QMParticipant* QMUserNotification::lookUpParticipant(QMJournal* journal)
{
    // The participant may be any of the four users that availableParticipantID() considers. The
    // journal comes from the caller and is not compared with the journalID in the metadata.
    const std::optional<QString> participantID = availableParticipantID();
    QMSharedJournalInfo* info = journal ? journal->sharedJournalInfo() : nullptr;
    if (!participantID || !info)
        return nullptr;
    return info->lookUpParticipant(*participantID);
}

// ---- Counting, listing and marking ----

platform::FetchRequest QMUserNotification::fetchRequest(const QString& notificationID)
{
    // Starts from the overload without arguments and narrows it to one notification. The request
    // is only built here; the caller runs it.
    platform::FetchRequest request = fetchRequest();
    request.predicate = Expression::keyPath(QMUserNotificationAttributes::notificationID()).equalTo(notificationID);
    request.fetchLimit = 1;
    return request;
}

qint64 QMUserNotification::unseenNotificationCount(platform::ManagedObjectContext& context)
{
    return notificationCountMatching(unseenPredicate(), context);
}

QStringList QMUserNotification::allUnseenNotificationIDs(platform::ManagedObjectContext& context)
{
    return fetchAllNotificationIDs(unseenPredicate(), context);
}

qint64 QMUserNotification::unreadNotificationCount(platform::ManagedObjectContext& context)
{
    return notificationCountMatching(unreadPredicate(), context);
}

bool QMUserNotification::hasUnreadNotifications(platform::ManagedObjectContext& context)
{
    // One match settles the question, so the limit of 1 lets the store stop counting early.
    return notificationCountMatching(unreadPredicate(), context, 1) > 0;
}

QStringList QMUserNotification::allUnreadNotificationIDs(platform::ManagedObjectContext& context)
{
    return fetchAllNotificationIDs(unreadPredicate(), context);
}

QStringList QMUserNotification::fetchAllNotificationIDs(
    const Predicate& predicate, platform::ManagedObjectContext& context)
{
    platform::FetchRequest request;
    request.entityName = entityName();
    request.predicate = predicate;
    // Dictionary rows holding just the ID spare the store from building whole notification objects
    // for a list of strings.
    request.resultType = platform::FetchRequestResultType::Dictionaries;
    request.propertiesToFetch = { QMUserNotificationAttributes::notificationID() };
    const QMResult<platform::FetchRequestResult> result = context.executeFetchRequest(request);
    QStringList ids;
    // A failed fetch yields an empty list, which callers can't tell from having no matches.
    if (!result)
        return ids;
    for (const QVariantMap& row : result->dictionaries) {
        const QVariant id = row.value(QMUserNotificationAttributes::notificationID());
        // Rows without a string ID are skipped, so the list has no null entries that would later
        // go into the predicate of markNotifications().
        if (id.typeId() == QMetaType::QString)
            ids.append(id.toString());
    }
    return ids;
}

Predicate QMUserNotification::predicateForUnreadNotifications(const QString& entryID)
{
    // Does not test the event type, unlike unreadPredicate(), so notifications of an unknown event
    // are marked read along with their entry.
    return Predicate::andPredicate(
        { Expression::keyPath(QMUserNotificationAttributes::associatedEntryID()).equalTo(entryID),
            Expression::keyPath(QMUserNotificationAttributes::readDate()).equalTo(QVariant()) });
}

void QMUserNotification::markNotificationsAsSeen(
    const QStringList& notificationIDs, platform::ManagedObjectContext& context)
{
    markNotifications(notificationIDs, QMUserNotificationAttributes::seenDate(), context);
}

void QMUserNotification::markNotificationsAsRead(
    const QStringList& notificationIDs, platform::ManagedObjectContext& context)
{
    markNotifications(notificationIDs, QMUserNotificationAttributes::readDate(), context);
}

void QMUserNotification::markNotifications(
    const QStringList& notificationIDs, const QString& dateAttribute, platform::ManagedObjectContext& context)
{
    // The update goes straight to the coordinator and the store, so no notification is loaded and
    // no save of the context is needed. A context without a coordinator has no store to update.
    platform::PersistentStoreCoordinator* coordinator = context.persistentStoreCoordinator();
    if (!coordinator)
        return;
    platform::BatchUpdateRequest request;
    request.entityName = entityName();
    // Selects by ID alone. A notification that already has a date gets the new one, so callers
    // pass only those they want stamped.
    request.predicate = Expression::keyPath(QMUserNotificationAttributes::notificationID()).in(notificationIDs);
    request.propertiesToUpdate.insert(dateAttribute, QMClock::currentDateUtc());
    // The merge below needs the IDs of the changed rows; without them the contexts could not tell
    // which loaded objects are out of date.
    request.returnsObjectIDs = true;
    const QMResult<platform::BatchResult> updated = coordinator->executeBatchUpdate(request);
    // On failure the problem is logged and the method ends before the merge, as there is no list
    // of changed rows to pass on.
    if (!updated) {
        QMLogWarn("%@", QStringLiteral("Unable to batch update notifications. ") + updated.error().description());
        return;
    }
    // The rows changed under the contexts: merge them as a save made
    // elsewhere, so loaded objects show the new date.
    QVariantList ids;
    // The change dictionary carries its values as variants, so each object ID is wrapped first.
    for (const platform::ManagedObjectID& id : updated->objectIDs)
        ids.append(QVariant::fromValue(id));
    const QVariantMap changes { { platform::NSUpdatedObjectsKey, ids } };
    platform::ManagedObjectContext::mergeChangesFromRemoteContextSave(changes, { &context });
    if (const std::shared_ptr<QMStoreStack> stack = QMStoreStack::shared()) {
        platform::ManagedObjectContext& main = stack->mainContext();
        // The main context is merged as well, so that objects loaded there follow even when the
        // update came from a background context. It is skipped when it is the context just merged,
        // and when it sits on another coordinator, whose stores these object IDs do not belong to.
        if (&main != &context && main.persistentStoreCoordinator() == coordinator)
            platform::ManagedObjectContext::mergeChangesFromRemoteContextSave(changes, { &main });
    }
}

// Returns at once and does its work later on a worker, so the notifications may still be unread
// when the call comes back. The caller is not told of the outcome.
void QMUserNotification::markAllAssociatedNotificationsAsRead(const QString& entryID)
{
    // The queued task holds only a weak pointer, so it does not keep the store stack alive. If the
    // stack is gone by the time the task runs, or there was none to begin with, nothing happens.
    const std::weak_ptr<QMStoreStack> weakStack = QMStoreStack::shared();
    // The context is made and let go off its own queue, on a worker.
    platform::DispatchQueue::global(platform::QualityOfService::Utility).async([weakStack, entryID] {
        const std::shared_ptr<QMStoreStack> stack = weakStack.lock();
        if (!stack)
            return;
        // Declared after the strong stack pointer and therefore destroyed before it, so the stack
        // outlives the context made from it.
        std::unique_ptr<QMManagedObjectContext> context
            = stack->contextWithConcurrencyType(platform::ManagedObjectContextConcurrencyType::PrivateQueue);
        // A private-queue context may only be used on its own queue. Waiting here keeps the
        // context and the captured references alive until the block has finished.
        context->performAndWait([&] {
            const QStringList ids = fetchAllNotificationIDs(predicateForUnreadNotifications(entryID), *context);
            // Skips the batch update and the merges when the entry has no unread notifications.
            if (!ids.isEmpty())
                markNotificationsAsRead(ids, *context);
        });
    });
}
