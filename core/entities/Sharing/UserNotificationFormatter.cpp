// An activity notification's title and body: the chosen string, participants and journal names, and
// filled placeholders.
#include "core/entities/Sharing/UserNotificationFormatter.h"

#include "core/entities/Body/QMRichTextFromDocument.h"
#include "core/entities/Body/QMRichTextJSONDocument.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Localization/QMLocalizedString.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/entities/Sharing/JournalNameDecryption.h"
#include "core/entities/Sharing/QMEntryComment.h"
#include "core/entities/Sharing/QMParticipant.h"
#include "core/entities/Sharing/QMSharedJournalInfo.h"

#include "platform/foundation/Archives/QMBase64.h"
#include "platform/objectstore/context/ManagedObject.h"

#include <QStringDecoder>

namespace {

// Turns one activity notification into a localised title and body. A constructor fixes the
// journal, or a decrypted name to stand in for it; both text methods then read the event, pick a
// string key, localise it and fill its placeholders. The body's key comes from bodyKey(), while
// the title's is chosen in place. Participants are found through the journal's sharing
// information, so without a journal the names fall back to what the notification carries or to
// generic words. Apart from the process-wide fallback words no text is kept: a second request
// reads the notification and the journal again.
const QString kParticipant = QStringLiteral("%Participant$@");
const QString kJournal = QStringLiteral("%Journal$@");
// The closing "$@" keeps this from matching inside "%ReactionCount$@", so the two can be replaced
// in either order.
const QString kReaction = QStringLiteral("%Reaction$@");
const QString kReactionCount = QStringLiteral("%ReactionCount$@");
const QString kNewOwner = QStringLiteral("%NewOwner$@");
const QString kCommentPreview = QStringLiteral("%CommentPreview$@");

const QString kMemberComment = QStringLiteral("Generic text in push notification when a member name is not available.");

// Localised once per process, at first use.
const QString& aMember()
{
    static const QString text = QMCoreLocalizedString(QStringLiteral("A member"), kMemberComment);
    return text;
}
const QString& anotherMember()
{
    static const QString text = QMCoreLocalizedString(QStringLiteral("another member"), kMemberComment);
    return text;
}
const QString& aJournal()
{
    static const QString text = QMCoreLocalizedString(QStringLiteral("a journal"),
        QStringLiteral("Generic text in push notification when a journal name is not available."));
    return text;
}

QString emphasised(const QString& name, bool markdown)
{
    return markdown ? QStringLiteral("**") + name + QStringLiteral("**") : name;
}

void logUnknownEvent()
{
    QMLogError("%@", QStringLiteral("[NotificationFormatter] Unknown Event Type!"));
}

// A whole decimal number above zero.
bool countsOthers(const std::optional<QString>& total)
{
    if (!total)
        return false;
    // Text that is not a whole number clears ok and counts as nobody: "3" gives true; "0", "-1",
    // "2.5" and "" give false.
    bool ok = false;
    const qlonglong value = total->toLongLong(&ok);
    return ok && value > 0;
}

} // namespace

// Resolves the journal once, here; the text methods use the stored pointer and do not look it up
// again.
UserNotificationFormatter::UserNotificationFormatter(StringConvertibleNotification& notification,
    bool includeJournalName, platform::ManagedObjectContext& context, bool markdownEnabled)
    : notification(&notification)
    , includeJournalName(includeJournalName)
    , markdownEnabled(markdownEnabled)
{
    const std::optional<QString> journalID = notification.journalID();
    if (journalID)
        journal = QMJournal::journalWithSyncJournalID(*journalID, &context);
    // Also reached when the notification carries no journal ID; the message then ends after "ID ".
    // A missing journal is logged but not fatal, since each text has a fallback.
    if (!journal)
        QMLogError("%@",
            QStringLiteral("[NotificationFormatter]: Could not fetch Journal with ID ")
                + journalID.value_or(QString()));
    // Decryption is tried for deletions alone, and just when the local journal is gone; an unknown
    // event compares unequal and skips it.
    if (notification.eventType() == NotificationEventType::journalDeleted && !journal)
        decryptedJournalName = decryptJournalNameFrom(notification);
}

// Takes the journal as given, without lookup or logging. A null journal is accepted and yields the
// generic journal name, as the carried name is not decrypted here.
UserNotificationFormatter::UserNotificationFormatter(
    StringConvertibleNotification& notification, QMJournal* journal, bool includeJournalName, bool markdownEnabled)
    : notification(&notification)
    , journal(journal)
    , includeJournalName(includeJournalName)
    , markdownEnabled(markdownEnabled)
{
}

// For a caller that already holds the name. The journal stays null, so participants cannot be
// looked up, the current user is not recognised and comments get no preview.
UserNotificationFormatter::UserNotificationFormatter(StringConvertibleNotification& notification,
    std::optional<QString> decryptedJournalName, bool includeJournalName, bool markdownEnabled)
    : notification(&notification)
    , decryptedJournalName(std::move(decryptedJournalName))
    , includeJournalName(includeJournalName)
    , markdownEnabled(markdownEnabled)
{
}

// Works in two stages: the signed-in user's key pair opens the vault key, then the vault key opens
// the name. Both sealed values arrive as Base64 text.
std::optional<QString> UserNotificationFormatter::decryptJournalNameFrom(StringConvertibleNotification& notification)
{
    const std::optional<QString> sealedKey = notification.encryptedVaultKey();
    const std::optional<QString> sealedName = notification.encryptedJournalName();
    // A notification without one of the two values is no error, so nothing is logged.
    if (!sealedKey || !sealedName)
        return std::nullopt;
    const std::shared_ptr<QMJournalNameDecryptionServices> services = QMJournalNameDecryptionServices::shared();
    // Stays empty when there is no signed-in user, no key pair, no cryptor, undecodable Base64 or
    // a failed decryption; the one check below covers them all.
    std::optional<QByteArray> vaultKey;
    if (const std::optional<QString> userID = services->currentUserID()) {
        if (const std::optional<QMKeyPairData> pair = services->keyPair(*userID)) {
            const std::unique_ptr<QMDataDecryptor> rsa = services->rsaCryptor(*pair);
            const std::optional<QByteArray> sealed = QMBase64Decode(*sealedKey);
            if (rsa && sealed)
                vaultKey = rsa->decryptData(*sealed);
        }
    }
    if (!vaultKey) {
        QMLogError("%@", QStringLiteral("[NotificationFormatter] Unable to decrypt vault key."));
        return std::nullopt;
    }
    std::optional<QByteArray> name;
    const std::optional<QByteArray> sealed = QMBase64Decode(*sealedName);
    // The symmetric cryptor is requested only once the sealed name has decoded; otherwise the null
    // pointer skips the block and name stays empty for the check below.
    if (const std::unique_ptr<QMDataDecryptor> symmetric = sealed ? services->symmetricCryptor(*vaultKey) : nullptr)
        name = symmetric->decryptData(*sealed);
    if (!name) {
        QMLogError("%@", QStringLiteral("[NotificationFormatter] Unable to decrypt journal name data."));
        return std::nullopt;
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(*name);
    // The error state is known only after decoding, so the order matters. Bytes that are not valid
    // UTF-8 give no name rather than one with replacement characters; this exit writes no log.
    if (utf8.hasError())
        return std::nullopt;
    return text;
}

// ---- The placeholders ----

QMParticipant* UserNotificationFormatter::participantWithID(const std::optional<QString>& userID) const
{
    // A journal without sharing information is treated like no journal: nobody is found.
    QMSharedJournalInfo* info = journal ? journal->sharedJournalInfo() : nullptr;
    if (!userID || !info)
        return nullptr;
    return info->lookUpParticipant(*userID);
}

QMParticipant* UserNotificationFormatter::participant() const
{
    // The named user counts only when the user ID is absent. A user ID that matches no participant
    // does not lead to a second try with the named one.
    std::optional<QString> id = notification->userID();
    if (!id)
        id = notification->namedUserID();
    return participantWithID(id);
}

bool UserNotificationFormatter::participantIsCurrentUser() const
{
    // False also when the participant cannot be found, for instance without a journal, so the
    // texts then use the wording for another person.
    QMParticipant* found = participant();
    return found && found->isCurrentUser();
}

QString UserNotificationFormatter::participantName() const
{
    QString name;
    // The name supplied by the notification wins over the journal's participant, so a name can be
    // shown without any journal. The generic word comes last, and it is emphasised like a real
    // name.
    if (const std::optional<QString> given = notification->participantDisplayName())
        name = *given;
    else if (QMParticipant* found = participant())
        name = found->displayName();
    else
        name = aMember();
    return emphasised(name, markdownEnabled);
}

QString UserNotificationFormatter::journalName() const
{
    // The local name comes before the decrypted one. Only a null name falls through; an empty one
    // is used as it is.
    if (journal && !journal->name().isNull())
        return emphasised(journal->name(), markdownEnabled);
    if (decryptedJournalName)
        return emphasised(*decryptedJournalName, markdownEnabled);
    // Returned without emphasis even with markdown on, as it is no actual name.
    return aJournal();
}

QString UserNotificationFormatter::newOwnerName() const
{
    // Unlike participantName() this adds no "**", and it ignores the display name carried by the
    // notification, which belongs to the acting participant.
    if (QMParticipant* owner = participantWithID(notification->newOwnerID()))
        return owner->displayName();
    return anotherMember();
}

QString UserNotificationFormatter::reactionWord() const
{
    const std::optional<QString> text = notification->reaction();
    if (!text)
        return QString();
    const std::optional<UserReactionType> type = UserReactionTypeFromRawValue(*text);
    // Text outside the known reactions is logged and yields an empty word, so the placeholder
    // disappears from the body.
    if (!type) {
        QMLogError("%@", QStringLiteral("[NotificationFormatter] Missing Emoji for reaction ") + *text);
        return QString();
    }
    switch (*type) {
    case UserReactionType::like:
        return QStringLiteral("liked");
    case UserReactionType::love:
        return QStringLiteral("loved");
    // The other known reactions have no verb. bodyKey() relies on this: with a journal name it
    // uses "%Reaction$@" for like and love alone. A verb added here needs its counterpart there.
    default:
        return QString();
    }
}

QString UserNotificationFormatter::commentPreview() const
{
    const std::optional<QString> commentID = notification->commentID();
    // The comment is found by the journal's sync ID together with the comment ID, in the journal's
    // own context, so all of these must be present. Each failure in this method returns an empty
    // preview, which makes bodyKey() choose the wording without a quotation.
    if (!journal || journal->syncJournalID().isNull() || !commentID || !journal->managedObjectContext())
        return QString();
    QMEntryComment* comment
        = QMEntryComment::fetchComment(journal->syncJournalID(), *commentID, *journal->managedObjectContext());
    if (!comment)
        return QString();
    const std::optional<QMRichTextJSONDocument> document = QMRichTextJSONDocument::document(comment->richTextJSON());
    if (!document)
        return QString();
    // The quotation marks are part of the value, since the body keys have none around
    // "%CommentPreview$@".
    return QStringLiteral("\"") + QMRichTextFromDocument::attributedString(*document).string() + QStringLiteral("\"");
}

// ---- The texts ----

std::optional<QString> UserNotificationFormatter::titleStringValue() const
{
    const std::optional<NotificationEventType> type = notification->eventType();
    if (!type) {
        logUnknownEvent();
        return std::nullopt;
    }
    QString key;
    QString comment;
    // There is no default case: an event added to the enumeration needs a branch here and in
    // bodyKey(), or its title key stays empty.
    switch (*type) {
    case NotificationEventType::userAccessRequest:
        key = QStringLiteral("Access request");
        comment = QStringLiteral("Title for User Requested Access Notification");
        break;
    case NotificationEventType::userJoined:
        // The signed-in user is greeted as the new member; everyone else reads that somebody was
        // added.
        key = participantIsCurrentUser() ? QStringLiteral("Let the sharing begin!")
                                         : QStringLiteral("Journal member added");
        comment = QStringLiteral("Title for User Joined Notification");
        break;
    case NotificationEventType::userRemoved:
        key = participantIsCurrentUser() ? QStringLiteral("Removed from journal")
                                         : QStringLiteral("%Participant$@ removed from journal");
        comment = QStringLiteral("Title for User Removed Notification");
        break;
    case NotificationEventType::userLeft:
        key = QStringLiteral("%Participant$@ left your journal");
        comment = QStringLiteral("Title for User Left Notification");
        break;
    case NotificationEventType::entryAdded:
        key = QStringLiteral("Journal entry added");
        comment = QStringLiteral("Title for New Entry Notification");
        break;
    case NotificationEventType::entryRemoved:
        key = QStringLiteral("Journal entry trashed");
        comment = QStringLiteral("Title for Entry Deleted Notification");
        break;
    case NotificationEventType::entryUpdated:
        key = QStringLiteral("Journal entry updated");
        comment = QStringLiteral("Title for Entry Updated Notification");
        break;
    case NotificationEventType::entryReaction:
        key = QStringLiteral("New reaction on your entry");
        comment = QStringLiteral("Title for Reaction Notification");
        break;
    // Offer and completion share one title; the body tells them apart.
    case NotificationEventType::journalTransferOffer:
    case NotificationEventType::journalTransferComplete:
        key = QStringLiteral("Journal ownership transfer");
        comment = QStringLiteral("Title for Journal Transfer Notification");
        break;
    case NotificationEventType::journalDeleted:
        key = QStringLiteral("Journal deleted");
        comment = QStringLiteral("Title for Journal Deleted Notification");
        break;
    case NotificationEventType::commentAdded:
        key = QStringLiteral("Comment added");
        comment = QStringLiteral("Title for Comment Added Notification");
        break;
    case NotificationEventType::commentReaction:
        key = QStringLiteral("Comment liked");
        comment = QStringLiteral("Title for Comment Liked Notification");
        break;
    }
    // Replacing after localisation lets a translation put the name wherever its grammar needs it.
    // The call runs for every title, though just the removed and left texts hold the placeholder:
    // "%Participant$@ left your journal" becomes "Sam left your journal".
    return QMCoreLocalizedString(key, comment).replace(kParticipant, participantName());
}

// Returns the untranslated key and sets the matching comment for the lookup. The key strings must
// stay exactly as the string table has them, spacing included.
QString UserNotificationFormatter::bodyKey(NotificationEventType type, const QString& preview, QString* comment) const
{
    const bool named = includeJournalName;
    switch (type) {
    case NotificationEventType::userAccessRequest:
        *comment = QStringLiteral("User Requested Access Notification");
        return named ? QStringLiteral("%Participant$@ has requested access to the journal %Journal$@")
                     : QStringLiteral("%Participant$@ has requested access to the journal");
    case NotificationEventType::userJoined:
        *comment = QStringLiteral("User Joined Notification");
        // Without the journal name the same sentence serves everyone; the signed-in user gets a
        // separate text only when the name is included.
        if (!named)
            return QStringLiteral("%Participant$@ joined the journal");
        return participantIsCurrentUser() ? QStringLiteral("%Journal$@ is now available for you to read and add to.")
                                          : QStringLiteral("%Participant$@ joined the journal %Journal$@");
    case NotificationEventType::userRemoved:
        // Checked before the name, because both wordings for the signed-in user address them as
        // "You" and need no participant.
        if (participantIsCurrentUser()) {
            *comment = QStringLiteral("Current User Removed Notification");
            return named ? QStringLiteral("You have been removed from the journal %Journal$@")
                         : QStringLiteral("You have been removed from the journal");
        }
        *comment = QStringLiteral("User Removed Notification");
        return named ? QStringLiteral("%Participant$@ was removed from the journal %Journal$@")
                     : QStringLiteral("%Participant$@ was removed from the journal");
    case NotificationEventType::userLeft:
        *comment = QStringLiteral("User Left Notification");
        return named ? QStringLiteral("%Participant$@ left the journal %Journal$@")
                     : QStringLiteral("%Participant$@ left the journal");
    case NotificationEventType::entryAdded:
        *comment = QStringLiteral("New Entry Notification");
        return named ? QStringLiteral("%Participant$@ added an entry in %Journal$@")
                     : QStringLiteral("%Participant$@ added an entry");
    case NotificationEventType::entryRemoved:
        *comment = QStringLiteral("Entry Deleted Notification");
        // The two blanks are the table's key as it stands.
        return named ? QStringLiteral("%Participant$@ has deleted an entry in  %Journal$@")
                     : QStringLiteral("%Participant$@ moved an entry to the trash");
    case NotificationEventType::entryUpdated:
        *comment = QStringLiteral("Entry Updated Notification");
        return named ? QStringLiteral("%Participant$@ has updated an entry in %Journal$@")
                     : QStringLiteral("%Participant$@ updated an entry");
    case NotificationEventType::entryReaction: {
        *comment = QStringLiteral("Reaction Notification");
        // The count is validated before a text with "%ReactionCount$@" is chosen, so a missing or
        // zero total does not end up as "and 0 others".
        const bool others = countsOthers(notification->totalReactions());
        if (!named)
            return others
                ? QStringLiteral("%Reaction$@ %Participant$@ and %ReactionCount$@ others reacted to your entry")
                : QStringLiteral("%Reaction$@ %Participant$@ reacted to your entry");
        // Several people may have reacted differently, so the count takes precedence over the
        // verb: a like with total "3" reads "Sam and 3 others reacted to your entry in Trips".
        if (others)
            return QStringLiteral("%Participant$@ and %ReactionCount$@ others reacted to your entry in %Journal$@");
        const QString reaction = notification->reaction().value_or(QString());
        // Limited to the two reactions for which reactionWord() has a verb: "like" from Sam gives
        // "Sam liked your entry in Trips". With another reaction the empty word would leave a
        // sentence without a verb, so the neutral text below is used.
        if (reaction == rawValue(UserReactionType::like) || reaction == rawValue(UserReactionType::love))
            return QStringLiteral("%Participant$@ %Reaction$@ your entry in %Journal$@");
        return QStringLiteral("%Participant$@ reacted to your entry in %Journal$@");
    }
    case NotificationEventType::journalTransferOffer:
        *comment = QStringLiteral("Transfer Offer Received");
        return named ? QStringLiteral("%Participant$@ wants to transfer ownership of the journal %Journal$@ to you")
                     : QStringLiteral("%Participant$@ wants to transfer ownership of a journal to you");
    case NotificationEventType::journalTransferComplete: {
        *comment = QStringLiteral("Journal Transfer Complete");
        // With the journal name the new owner is named in the third person, whoever it is; the
        // "You" wording belongs to the shorter form.
        if (named)
            return QStringLiteral("%NewOwner$@ is now the owner of the journal %Journal$@");
        QMParticipant* owner = participantWithID(notification->newOwnerID());
        // An owner who cannot be found is treated as somebody else, and newOwnerName() then
        // supplies "another member".
        return owner && owner->isCurrentUser()
            ? QStringLiteral("You are now the owner of the journal")
            : QStringLiteral("Ownership of the journal has been given to %NewOwner$@");
    }
    case NotificationEventType::journalDeleted:
        *comment = QStringLiteral("Journal Deleted Notification");
        return named ? QStringLiteral("%Participant$@ deleted the %Journal$@")
                     : QStringLiteral("%Participant$@ deleted a journal");
    case NotificationEventType::commentAdded:
        *comment = QStringLiteral("A notification that someone commented on your entry, e.g. Sam commented \"Lovely\"");
        // Comment texts depend on the preview and not on includeJournalName; neither variant
        // mentions the journal.
        return preview.isEmpty() ? QStringLiteral("%Participant$@ has commented on your entry")
                                 : QStringLiteral("%Participant$@ commented %CommentPreview$@");
    case NotificationEventType::commentReaction:
        *comment
            = QStringLiteral("A notification that someone liked your comment, e.g. Sam liked your comment \"Lovely\"");
        return preview.isEmpty() ? QStringLiteral("%Participant$@ liked your comment")
                                 : QStringLiteral("%Participant$@ liked your comment %CommentPreview$@");
    }
    // Reached only by a value outside the enumeration, as every case above returns.
    return QString();
}

std::optional<QString> UserNotificationFormatter::bodyStringValue() const
{
    const std::optional<NotificationEventType> type = notification->eventType();
    if (!type) {
        logUnknownEvent();
        return std::nullopt;
    }
    const bool aboutComment
        = *type == NotificationEventType::commentAdded || *type == NotificationEventType::commentReaction;
    // Fetched once and used twice, to choose the key and to fill it, so the two cannot disagree.
    // Other events skip the fetch.
    const QString preview = aboutComment ? commentPreview() : QString();
    QString comment;
    const QString key = bodyKey(*type, preview, &comment);
    // All replacement values are computed for every body, whether or not its text has the
    // placeholder, so an unknown reaction is logged here even if the word is not shown. The
    // preview goes in last: a comment that itself contains "%Journal$@" keeps those characters.
    // Example: "%Participant$@ added an entry in %Journal$@" with Sam, Trips and markdown gives
    // "**Sam** added an entry in **Trips**".
    return QMCoreLocalizedString(key, comment)
        .replace(kParticipant, participantName())
        .replace(kJournal, journalName())
        .replace(kReaction, reactionWord())
        .replace(kReactionCount, notification->totalReactions().value_or(QString()))
        .replace(kNewOwner, newOwnerName())
        .replace(kCommentPreview, preview);
}
