#pragma once
// A stored "UserNotification" record: an activity notification of shared
// journals, mirrored from the server's notification feed, with two local
// states (seen, read). Its metadata is kept as JSON text and read again on
// every access; nothing is cached.
//
// Members run on the queue of the notification's context; the class
// operations on the queue of the context they are given, except
// markAllAssociatedNotificationsAsRead.

#include "qmcoreentities_export.h"
#include "_QMUserNotification.h"

#include "core/entities/Sharing/NotificationMetadataKey.h"
#include "core/entities/Sharing/StringConvertibleNotification.h"
#include "core/entities/Sharing/UserReactionType.h"
#include "core/model/SyncRecords/Coding/JSONValue.h"

#include <QDateTime>
#include <QStringList>

#include <optional>

namespace platform {
class ManagedObjectContext;
}
class QMJournal;
class QMParticipant;
struct QMWebUserNotification;

class QMCOREENTITIES_EXPORT QMUserNotification : public _QMUserNotification, public StringConvertibleNotification {
public:
    // The stored notification with this server identifier; none when there
    // is none or the fetch fails.
    static QMUserNotification* fetchNotification(
        const QString& notificationID, platform::ManagedObjectContext& context);
    // One feed record applied to the store: without a deletion date the
    // stored notification (or a new one) takes the record; with one the
    // stored notification is deleted and nothing is inserted.
    static void apply(const QMWebUserNotification& record, platform::ManagedObjectContext& context);
    // Copies the record's ID, event, creation, seen and read dates, the
    // compact text of its metadata and the metadata's string "entry_id";
    // only what differs is written.
    void update(const QMWebUserNotification& record);

    // ---- Derived values ----

    // `metadata` read as a JSON object; none for absent text, text that is
    // not JSON or a top level that is not an object.
    std::optional<JSONObject> decodedMetadata();
    // The metadata value under `key` when it is a JSON string (a number
    // under "total_users_reacting" gives nothing).
    std::optional<QString> metadataString(MetadataKey key);

    std::optional<NotificationEventType> eventType() override;
    // associatedEntryID when set, else the metadata "entry_id".
    std::optional<QString> entryID() override;
    std::optional<QString> journalID() override;
    std::optional<QString> userID() override;
    std::optional<QString> reaction() override;
    std::optional<QString> namedUserID() override;
    std::optional<QString> totalReactions() override;
    std::optional<QString> previousOwnerID() override;
    std::optional<QString> newOwnerID() override;
    // The metadata "username"; else the name of the journal participant
    // whose userID is "user_id" (else "named_user_id"), which needs a
    // context and "journal_id".
    std::optional<QString> participantDisplayName() override;
    std::optional<QString> encryptedJournalName() override;
    std::optional<QString> encryptedVaultKey() override;
    std::optional<QString> deletedJournalColor() override;
    std::optional<QString> deletedJournalUsername() override;
    std::optional<QString> deletedJournalAvatarID() override;
    std::optional<QString> commentID() override;

    std::optional<UserReactionType> reactionType();
    // The first of "user_id", "named_user_id", "new_owner_id",
    // "previous_owner_id".
    std::optional<QString> availableParticipantID();
    bool isUnread() { return !readDate().isValid(); }
    // The creation date as "MMM YYYY" in the process's locale and time
    // zone; empty without one.
    QString monthAndYear();

    // The participant of `journal` whose userID is availableParticipantID;
    // none without journal, ID or sharing information.
    QMParticipant* lookUpParticipant(QMJournal* journal);

    // Sets readDate to `date` and queues the mark-as-read request for the
    // server; nothing for a read notification or one outside any context,
    // and no request without a notificationID. Does not save. (Defined
    // with the request records, in the sync layer.)
    void markAsReadIfNeeded(const QDateTime& date);

    // ---- Counting, listing and marking ----

    static platform::FetchRequest fetchRequest(const QString& notificationID);
    using _QMUserNotification::fetchRequest;

    // Only notifications of the thirteen known events count as unseen or
    // unread.
    static qint64 unseenNotificationCount(platform::ManagedObjectContext& context);
    static QStringList allUnseenNotificationIDs(platform::ManagedObjectContext& context);
    static qint64 unreadNotificationCount(platform::ManagedObjectContext& context);
    static bool hasUnreadNotifications(platform::ManagedObjectContext& context);
    static QStringList allUnreadNotificationIDs(platform::ManagedObjectContext& context);
    // The stored notificationIDs of the matching rows (saved state); empty
    // when the fetch fails.
    static QStringList fetchAllNotificationIDs(
        const platform::Predicate& predicate, platform::ManagedObjectContext& context);
    // Unread notifications of one entry, of any event.
    static platform::Predicate predicateForUnreadNotifications(const QString& entryID);

    // Write seenDate / readDate (now) into the store's rows of these IDs in
    // one batch, then refresh those objects in `context` and the main
    // context. A failed update is logged and changes nothing. No request
    // is queued for the server.
    static void markNotificationsAsSeen(const QStringList& notificationIDs, platform::ManagedObjectContext& context);
    static void markNotificationsAsRead(const QStringList& notificationIDs, platform::ManagedObjectContext& context);
    // Marks the entry's unread notifications read, on a private context of
    // the shared store stack, without waiting. Any thread.
    static void markAllAssociatedNotificationsAsRead(const QString& entryID);

private:
    static void markNotifications(
        const QStringList& notificationIDs, const QString& dateAttribute, platform::ManagedObjectContext& context);
};
