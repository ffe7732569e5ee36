#pragma once
// The title and body a user reads for one activity notification of shared
// journals: a text of the core string table chosen by the event (and by
// whether the acting participant is the signed-in user), localised first,
// then its placeholders ("%Participant$@", "%Journal$@", "%Reaction$@",
// "%ReactionCount$@", "%NewOwner$@", "%CommentPreview$@") replaced from the
// notification's metadata and the local journal. A journal that is gone
// locally can still be named by decrypting the name the notification
// carries.
//
// A plain value, built per notification; it does not own the notification,
// which must outlive it. Use it where the notification's and the journal's
// contexts may be used.

#include "qmcoreentities_export.h"
#include "core/entities/Sharing/StringConvertibleNotification.h"

#include <QString>

#include <optional>

class QMJournal;
class QMParticipant;
namespace platform {
class ManagedObjectContext;
}

class QMCOREENTITIES_EXPORT UserNotificationFormatter {
public:
    // Looks the journal up by the notification's journalID in `context`
    // (logged when it is not found); a deleted journal that is gone
    // locally takes its name from the notification.
    UserNotificationFormatter(StringConvertibleNotification& notification, bool includeJournalName,
        platform::ManagedObjectContext& context, bool markdownEnabled);
    UserNotificationFormatter(
        StringConvertibleNotification& notification, QMJournal* journal, bool includeJournalName, bool markdownEnabled);
    UserNotificationFormatter(StringConvertibleNotification& notification, std::optional<QString> decryptedJournalName,
        bool includeJournalName, bool markdownEnabled);

    StringConvertibleNotification* notification;
    QMJournal* journal = nullptr;
    std::optional<QString> decryptedJournalName;
    bool includeJournalName = false;
    // Participant and journal names are wrapped in "**".
    bool markdownEnabled = false;

    // The journal name the notification carries, decrypted with the vault
    // key it carries (sealed for the signed-in user's key pair); none when
    // either is missing or a step fails (logged by stage).
    static std::optional<QString> decryptJournalNameFrom(StringConvertibleNotification& notification);

    // None for an unknown event (logged at each request).
    std::optional<QString> titleStringValue() const;
    std::optional<QString> bodyStringValue() const;

private:
    QMParticipant* participantWithID(const std::optional<QString>& userID) const;
    QMParticipant* participant() const;
    bool participantIsCurrentUser() const;
    QString participantName() const;
    QString journalName() const;
    QString newOwnerName() const;
    QString reactionWord() const;
    QString commentPreview() const;
    QString bodyKey(NotificationEventType type, const QString& preview, QString* comment) const;
};
