/*
 * Describes an activity notification as a set of optional values, so that text can be built from
 * it without knowing where it came from. The interface is read-only and has an accessor for each
 * value; the struct below implements it with one public field behind each accessor. An absent
 * optional means the notification did not carry that value, which readers treat differently from
 * empty text.
 */
#pragma once
// The formatter's view of a shared-journal activity notification (the
// stored activity notification and the push payload both offer it).

#include "QMCore/Sharing/NotificationEventType.h"

#include <QString>

#include <optional>

class StringConvertibleNotification {
public:
    // Lets an implementation be destroyed correctly through a pointer to this interface.
    virtual ~StringConvertibleNotification() = default;

    // Absent when the notification's event text is none of the known types.
    virtual std::optional<NotificationEventType> eventType() const = 0;
    virtual std::optional<QString> entryID() const = 0;
    virtual std::optional<QString> journalID() const = 0; // the journal's sync identifier
    virtual std::optional<QString> userID() const = 0;    // the acting user
    virtual std::optional<QString> namedUserReaction() const = 0;
    // Stands in for the acting user when userID is absent, see
    // UserNotificationFormatter::participant.
    virtual std::optional<QString> namedUserID() const = 0;
    // Only a whole number above zero selects the "and ... others" wording; the text itself is then
    // inserted as it stands.
    virtual std::optional<QString> totalUsersReacting() const = 0; // decimal text
    virtual std::optional<QString> previousOwnerID() const = 0;
    // Matched against the journal's participants to name the new owner, or to address the reader
    // when the reader is the new owner.
    virtual std::optional<QString> newOwnerID() const = 0;
    // When present, the formatter uses this name ahead of the one in the journal's participant
    // list.
    virtual std::optional<QString> participantDisplayName() const = 0;
    virtual std::optional<QString> encryptedJournalName() const = 0; // base 64, under the journal's vault key
    // Needed together with encryptedJournalName: this value yields the key that decrypts the name,
    // so one without the other gives no journal name.
    virtual std::optional<QString> encryptedVaultKey() const = 0;    // base 64, to the current user's key pair
    virtual std::optional<QString> deletedJournalColor() const = 0;
    virtual std::optional<QString> deletedJournalUsername() const = 0;
    virtual std::optional<QString> deletedJournalAvatarID() const = 0;
    // Looked up together with the sync ID of the journal to find the comment quoted in the body.
    virtual std::optional<QString> commentID() const = 0;
};

// A notification given by its values, e.g. as decoded from a push payload.
struct StringConvertibleNotificationValues : StringConvertibleNotification {
    // The virtual functions keep this struct from being an aggregate, so it is default-constructed
    // and then filled field by field. A field that is not assigned stays absent.
    std::optional<NotificationEventType> eventTypeValue;
    std::optional<QString> entryIDValue;
    std::optional<QString> journalIDValue;
    std::optional<QString> userIDValue;
    std::optional<QString> namedUserReactionValue;
    std::optional<QString> namedUserIDValue;
    std::optional<QString> totalUsersReactingValue;
    std::optional<QString> previousOwnerIDValue;
    std::optional<QString> newOwnerIDValue;
    std::optional<QString> participantDisplayNameValue;
    std::optional<QString> encryptedJournalNameValue;
    std::optional<QString> encryptedVaultKeyValue;
    std::optional<QString> deletedJournalColorValue;
    std::optional<QString> deletedJournalUsernameValue;
    std::optional<QString> deletedJournalAvatarIDValue;
    std::optional<QString> commentIDValue;

    // The accessors return copies of the fields as they are at the time of the call, so a later
    // change to a field shows in later calls.
    std::optional<NotificationEventType> eventType() const override { return eventTypeValue; }
    std::optional<QString> entryID() const override { return entryIDValue; }
    std::optional<QString> journalID() const override { return journalIDValue; }
    std::optional<QString> userID() const override { return userIDValue; }
    std::optional<QString> namedUserReaction() const override { return namedUserReactionValue; }
    std::optional<QString> namedUserID() const override { return namedUserIDValue; }
    std::optional<QString> totalUsersReacting() const override { return totalUsersReactingValue; }
    std::optional<QString> previousOwnerID() const override { return previousOwnerIDValue; }
    std::optional<QString> newOwnerID() const override { return newOwnerIDValue; }
    std::optional<QString> participantDisplayName() const override { return participantDisplayNameValue; }
    std::optional<QString> encryptedJournalName() const override { return encryptedJournalNameValue; }
    std::optional<QString> encryptedVaultKey() const override { return encryptedVaultKeyValue; }
    std::optional<QString> deletedJournalColor() const override { return deletedJournalColorValue; }
    std::optional<QString> deletedJournalUsername() const override { return deletedJournalUsernameValue; }
    std::optional<QString> deletedJournalAvatarID() const override { return deletedJournalAvatarIDValue; }
    std::optional<QString> commentID() const override { return commentIDValue; }
};
