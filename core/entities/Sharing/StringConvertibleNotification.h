#pragma once
// What the notification formatter reads of an activity notification, be it
// a stored one (QMUserNotification) or one pushed to the device. Every text
// is absent (nullopt) when the notification does not carry it.

#include "qmcoreentities_export.h"
#include "core/entities/Sharing/NotificationEventType.h"

#include <QString>

#include <optional>

class QMCOREENTITIES_EXPORT StringConvertibleNotification {
public:
    virtual ~StringConvertibleNotification() = default;

    // Absent for an event text that is not one of the thirteen types.
    virtual std::optional<NotificationEventType> eventType() = 0;
    virtual std::optional<QString> entryID() = 0;
    virtual std::optional<QString> journalID() = 0;
    virtual std::optional<QString> userID() = 0;
    // A UserReactionType raw value.
    virtual std::optional<QString> reaction() = 0;
    virtual std::optional<QString> namedUserID() = 0;
    // Decimal text: how many other users reacted.
    virtual std::optional<QString> totalReactions() = 0;
    virtual std::optional<QString> previousOwnerID() = 0;
    virtual std::optional<QString> newOwnerID() = 0;
    virtual std::optional<QString> participantDisplayName() = 0;
    virtual std::optional<QString> encryptedJournalName() = 0;
    virtual std::optional<QString> encryptedVaultKey() = 0;
    virtual std::optional<QString> deletedJournalColor() = 0;
    virtual std::optional<QString> deletedJournalUsername() = 0;
    virtual std::optional<QString> deletedJournalAvatarID() = 0;
    virtual std::optional<QString> commentID() = 0;
};
