/*
 * Turns a shared-journal activity notification into a localised title and body. The constructors
 * settle where the journal's details come from: a journal found by its sync ID, one passed in, or
 * just a decrypted name. titleStringValue and bodyStringValue then choose a text key by event
 * type, and for some events by whether the participant is the current user, look up its
 * translation and replace the %...$@ tokens with names, counts and comment text. Missing details
 * fall back to generic words such as "A member"; only an absent event type makes either method
 * return no value.
 */
#include "QMCore/Sharing/UserNotificationFormatter.h"
#include "platform/foundation/Archives/QMBase64.h"
#include "QMCore/Text/QMStrictUTF8.h"

#include "QMCore/Entries/Entry/QMRichTextJSONScan.h"
#include "QMCore/Logging/QMLog.h"
#include "QMCore/Localization/QMLocalizedString.h"
#include "QMCore/Sharing/QMStoreNotificationJournalLookup.h"

#include <QRegularExpression>

namespace {

// The tokens are replaced as plain text and not by a format function, so a translation may move or
// repeat them but must keep their exact spelling.
const QString kParticipant = QStringLiteral("%Participant$@");
const QString kJournal = QStringLiteral("%Journal$@");
const QString kReaction = QStringLiteral("%Reaction$@");
const QString kReactionCount = QStringLiteral("%ReactionCount$@");
const QString kNewOwner = QStringLiteral("%NewOwner$@");
const QString kCommentPreview = QStringLiteral("%CommentPreview$@");

const QString kMemberComment = QStringLiteral("Generic text in push notification when a member name is not available.");
const QString kJournalComment = QStringLiteral("Generic text in push notification when a journal name is not available.");

// The values index kFallbacks, so both must keep the same order.
enum Fallback { aMember, aJournal, anotherMember };

// The key is read as Latin-1 in fallbackText. The comment is held by address, so the table shares
// the two strings above instead of copying them.
struct FallbackKey {
    const char* key;
    const QString* comment;
};
const FallbackKey kFallbacks[] = {
    { "A member", &kMemberComment },
    { "a journal", &kJournalComment },
    { "another member", &kMemberComment },
};

void logError(const QString& message)
{
    // The message goes in as an argument and not as the format, so a percent sign in an ID or
    // reaction is not read as a placeholder.
    QMLogError("%@", message);
}

QString wrapped(const QString& name, bool markdown)
{
    return markdown ? QStringLiteral("**") + name + QStringLiteral("**") : name;
}

} // namespace

// Looks the journal up once, here, but reads its name and participants later, whenever a text is
// built. `notification` must not be null, since it is read straight away.
UserNotificationFormatter::UserNotificationFormatter(std::shared_ptr<const StringConvertibleNotification> notification,
                                                     bool includeJournalName,
                                                     const QMNotificationJournalLookup& context, bool markdownEnabled)
    : m_notification(std::move(notification)), m_includeJournalName(includeJournalName),
      m_markdownEnabled(markdownEnabled)
{
    const std::optional<QString> journalID = m_notification->journalID();
    if (journalID)
        m_journal = context.journalWithSyncJournalID(*journalID);
    // Also reached when the notification has no journal ID; the message then ends without one. The
    // formatter stays usable and falls back to generic text.
    if (!m_journal)
        logError(QStringLiteral("[NotificationFormatter]: Could not fetch Journal with ID ") + journalID.value_or(QString()));
    // A deleted journal may no longer be in the store, so its name is taken from the encrypted
    // copy in the notification. A journal that was found supplies its own name and nothing is
    // decrypted. An absent event type compares unequal here, so it skips the decryption as well.
    if (m_notification->eventType() == NotificationEventType::journalDeleted && !m_journal)
        m_decryptedJournalName = decryptJournalNameFrom(*m_notification);
}

// The temporary lookup needs to live only through the delegated constructor, which keeps the
// journal it returns and not the lookup.
UserNotificationFormatter::UserNotificationFormatter(std::shared_ptr<const StringConvertibleNotification> notification,
                                                     bool includeJournalName, platform::ManagedObjectContext& context,
                                                     bool markdownEnabled)
    : UserNotificationFormatter(std::move(notification), includeJournalName,
                                QMStoreNotificationJournalLookup(context), markdownEnabled)
{
}

// For a caller that already has the journal. Nothing is looked up, decrypted or logged here, and a
// null journal leads to the generic texts.
UserNotificationFormatter::UserNotificationFormatter(std::shared_ptr<const StringConvertibleNotification> notification,
                                                     std::shared_ptr<QMNotificationJournal> journal,
                                                     bool includeJournalName, bool markdownEnabled)
    : m_notification(std::move(notification)), m_journal(std::move(journal)),
      m_includeJournalName(includeJournalName), m_markdownEnabled(markdownEnabled)
{
}

// Without a journal there are no participants to search. People are named by the notification's
// display name or a generic word, nobody counts as the current user, and comments get no preview.
UserNotificationFormatter::UserNotificationFormatter(std::shared_ptr<const StringConvertibleNotification> notification,
                                                     std::optional<QString> decryptedJournalName,
                                                     bool includeJournalName, bool markdownEnabled)
    : m_notification(std::move(notification)), m_decryptedJournalName(std::move(decryptedJournalName)),
      m_includeJournalName(includeJournalName), m_markdownEnabled(markdownEnabled)
{
}

// Uses the shared services, which must exist because the pointer is dereferenced at once.
std::optional<QString> UserNotificationFormatter::decryptJournalNameFrom(const StringConvertibleNotification& notification)
{
    return decryptJournalNameFrom(notification, *QMJournalNameDecryptionServices::shared());
}

// Decrypts in two stages: the current user's key pair opens the vault key, and the vault key opens
// the name. If either encrypted value is absent the result is absent without a log line, as there
// is nothing to decrypt; a stage that fails is logged.
std::optional<QString> UserNotificationFormatter::decryptJournalNameFrom(
    const StringConvertibleNotification& notification, const QMJournalNameDecryptionServices& services)
{
    const std::optional<QString> encryptedVaultKey = notification.encryptedVaultKey();
    const std::optional<QString> encryptedJournalName = notification.encryptedJournalName();
    if (!encryptedVaultKey || !encryptedJournalName)
        return std::nullopt;

    // Written as a lambda so that any failing step can simply return, and the single check after
    // it logs once for the whole stage. The text is decoded before the user's keys are asked for,
    // so malformed base 64 ends the stage early.
    const auto decryptVaultKey = [&]() -> std::optional<QByteArray> {
        const std::optional<QByteArray> encrypted = QMBase64Decode(*encryptedVaultKey);
        if (!encrypted)
            return std::nullopt;
        const std::optional<QString> userID = services.currentUserID();
        if (!userID)
            return std::nullopt;
        const std::optional<QMKeyPairData> keyPair = services.keyPair(*userID);
        if (!keyPair)
            return std::nullopt;
        const std::unique_ptr<QMDataDecryptor> cryptor = services.rsaCryptor(*keyPair);
        if (!cryptor)
            return std::nullopt;
        return cryptor->decryptData(*encrypted);
    };
    const std::optional<QByteArray> vaultKey = decryptVaultKey();
    if (!vaultKey) {
        logError(QStringLiteral("[NotificationFormatter] Unable to decrypt vault key."));
        return std::nullopt;
    }

    // Same pattern as for the vault key. It must run after that stage, because the decrypted vault
    // key is the key for this cryptor.
    const auto decryptName = [&]() -> std::optional<QByteArray> {
        const std::optional<QByteArray> encrypted = QMBase64Decode(*encryptedJournalName);
        if (!encrypted)
            return std::nullopt;
        const std::unique_ptr<QMDataDecryptor> cryptor = services.symmetricCryptor(*vaultKey);
        if (!cryptor)
            return std::nullopt;
        return cryptor->decryptData(*encrypted);
    };
    const std::optional<QByteArray> name = decryptName();
    if (!name) {
        logError(QStringLiteral("[NotificationFormatter] Unable to decrypt journal name data."));
        return std::nullopt;
    }
    // The decrypted bytes still have to become text; the outcome of that conversion is returned
    // without a log line here.
    return QMStrictUTF8Text(*name);
}

// A localizer set on the formatter replaces the core table completely; its answer is not checked
// against that table.
QString UserNotificationFormatter::localized(const QString& key, const QString& comment) const
{
    return m_localizer ? m_localizer(key, comment) : QMCoreLocalizedString(key, comment);
}

// `which` must be one of the Fallback values, as it indexes both tables unchecked.
QString UserNotificationFormatter::fallbackText(int which) const
{
    const FallbackKey& fallback = kFallbacks[which];
    // Handled before the cache because the cache is shared by all formatters in the process, while
    // a localizer belongs to one of them.
    if (m_localizer)
        return m_localizer(QString::fromLatin1(fallback.key), *fallback.comment);
    // The core table's translations, looked up once per process.
    static const QString cached[] = {
        QMCoreLocalizedString(QString::fromLatin1(kFallbacks[0].key), *kFallbacks[0].comment),
        QMCoreLocalizedString(QString::fromLatin1(kFallbacks[1].key), *kFallbacks[1].comment),
        QMCoreLocalizedString(QString::fromLatin1(kFallbacks[2].key), *kFallbacks[2].comment),
    };
    return cached[which];
}

// Finds the first participant of the journal with this ID and returns a copy. The result is absent
// without an ID, a journal, a participant list or a match.
std::optional<QMNotificationParticipant> UserNotificationFormatter::participantWithID(const std::optional<QString>& id) const
{
    // The ID check is more than a shortcut: two absent optionals are equal, so an absent ID would
    // otherwise match a participant that has no userID.
    if (!id || !m_journal)
        return std::nullopt;
    const std::optional<QList<QMNotificationParticipant>> participants = m_journal->participants();
    if (!participants)
        return std::nullopt;
    for (const QMNotificationParticipant& participant : *participants) {
        if (participant.userID == id)
            return participant;
    }
    return std::nullopt;
}

// The person the notification is about. namedUserID is used only when userID is absent, not when
// it fails to match: with userID "7" unknown to the journal and namedUserID "9" known, the result
// is absent.
std::optional<QMNotificationParticipant> UserNotificationFormatter::participant() const
{
    std::optional<QString> id = m_notification->userID();
    if (!id)
        id = m_notification->namedUserID();
    return participantWithID(id);
}

// False when the participant can't be found, so the texts then use the third person.
bool UserNotificationFormatter::participantIsCurrentUser() const
{
    const std::optional<QMNotificationParticipant> found = participant();
    return found && found->isCurrentUser;
}

// Prefers the name sent with the notification, then the journal's participant list, then "A
// member". The first source that is present wins, even if its text is empty. With markdown on, the
// generic word is set in bold too.
QString UserNotificationFormatter::participantName() const
{
    QString name;
    if (const std::optional<QString> displayName = m_notification->participantDisplayName())
        name = *displayName;
    else if (const std::optional<QMNotificationParticipant> found = participant())
        name = found->displayName;
    else
        name = fallbackText(aMember);
    return wrapped(name, m_markdownEnabled);
}

// The journal's own name comes first and the decrypted one second. The generic "a journal" is
// returned without bold markers, unlike the generic member name.
QString UserNotificationFormatter::journalName() const
{
    if (m_journal) {
        if (const std::optional<QString> name = m_journal->name())
            return wrapped(*name, m_markdownEnabled);
    }
    if (m_decryptedJournalName)
        return wrapped(*m_decryptedJournalName, m_markdownEnabled);
    return fallbackText(aJournal);
}

// Returned without bold markers even when markdown is enabled.
QString UserNotificationFormatter::newOwnerName() const
{
    if (const std::optional<QMNotificationParticipant> owner = participantWithID(m_notification->newOwnerID()))
        return owner->displayName;
    return fallbackText(anotherMember);
}

// Empty when there is no reaction, an unknown one, or one other than like and love.
// bodyStringValue calls this for every known event type, so an unknown reaction is logged even if
// the chosen text has no reaction token.
QString UserNotificationFormatter::reactionWord() const
{
    const std::optional<QString> reaction = m_notification->namedUserReaction();
    if (!reaction)
        return {};
    const std::optional<UserReactionType> type = UserReactionTypeFromRawValue(*reaction);
    if (!type) {
        logError(QStringLiteral("[NotificationFormatter] Missing Emoji for reaction ") + *reaction);
        return {};
    }
    switch (*type) {
    case UserReactionType::like:
        return QStringLiteral("liked");
    case UserReactionType::love:
        return QStringLiteral("loved");
    default:
        return {};
    }
}

// The comment's plain text in double quotes, or empty when any link in the chain is missing:
// journal, IDs, stored comment or readable rich text. bodyKey takes an empty result as the sign to
// choose a wording without a quotation.
QString UserNotificationFormatter::commentPreview() const
{
    if (!m_journal)
        return {};
    // The sync ID comes from the journal itself and not from the notification, so this also works
    // for a journal that was passed in.
    const std::optional<QString> journalID = m_journal->syncJournalID();
    const std::optional<QString> commentID = m_notification->commentID();
    if (!journalID || !commentID)
        return {};
    const std::optional<QByteArray> richText = m_journal->commentRichTextJSON(*journalID, *commentID);
    if (!richText)
        return {};
    const std::optional<QString> characters = QMRichTextJSONPlainText(*richText);
    if (!characters)
        return {};
    return QLatin1Char('"') + *characters + QLatin1Char('"');
}

// True for a decimal whole number above zero that fits in 64 bits. "3" and "+3" count; "0", "-2"
// and "3.5" do not, and neither does "99999999999999999999", which overflows and clears `ok`.
bool UserNotificationFormatter::hasReactionCount() const
{
    const std::optional<QString> count = m_notification->totalUsersReacting();
    if (!count)
        return false;
    // Checked before converting because toLongLong tolerates surrounding blanks, which would let "
    // 3 " through.
    static const QRegularExpression wholeNumber(QStringLiteral("^[+-]?[0-9]+$"));
    if (!wholeNumber.match(*count).hasMatch())
        return false;
    bool ok = false;
    const qlonglong value = count->toLongLong(&ok, 10);
    return ok && value > 0;
}

// The comments chosen beside the keys go to the localisation lookup and don't appear in the title.
// There is no default case, so a new event type needs its own case here, or an empty key is looked
// up.
std::optional<QString> UserNotificationFormatter::titleStringValue() const
{
    const std::optional<NotificationEventType> type = m_notification->eventType();
    if (!type) {
        logError(QStringLiteral("[NotificationFormatter] Unknown Event Type!"));
        return std::nullopt;
    }
    QString key;
    QString comment;
    switch (*type) {
    case NotificationEventType::userAccessRequest:
        key = QStringLiteral("Access request");
        comment = QStringLiteral("Title for User Requested Access Notification");
        break;
    case NotificationEventType::userJoined:
        // The current user is recognised by participant ID, not by name, so a display name in the
        // notification has no influence on this choice.
        key = participantIsCurrentUser() ? QStringLiteral("Let the sharing begin!") : QStringLiteral("Journal member added");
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
    // Only the texts for a member who left or was removed contain the token; elsewhere the
    // replacement changes nothing. With markdown on and an untranslated key, a member named Alex
    // gives "**Alex** left your journal".
    return localized(key, comment).replace(kParticipant, participantName());
}

// Returns the body's text key and sets `comment` to the note for its lookup. The tokens are left
// in place for bodyStringValue. The strings are lookup keys as well as English text, so changing
// one character asks for a different translation.
QString UserNotificationFormatter::bodyKey(NotificationEventType type, const QString& preview, QString& comment) const
{
    const bool withJournal = m_includeJournalName;
    switch (type) {
    case NotificationEventType::userAccessRequest:
        comment = QStringLiteral("User Requested Access Notification");
        return withJournal ? QStringLiteral("%Participant$@ has requested access to the journal %Journal$@")
                           : QStringLiteral("%Participant$@ has requested access to the journal");
    case NotificationEventType::userJoined:
        comment = QStringLiteral("User Joined Notification");
        // Without the journal name the current user gets the same sentence as everyone else, so
        // the identity check comes only after this return.
        if (!withJournal)
            return QStringLiteral("%Participant$@ joined the journal");
        return participantIsCurrentUser() ? QStringLiteral("%Journal$@ is now available for you to read and add to.")
                                          : QStringLiteral("%Participant$@ joined the journal %Journal$@");
    case NotificationEventType::userRemoved:
        // The current user is addressed as "You" with or without the journal name, so identity is
        // decided first here and the note differs as well.
        if (participantIsCurrentUser()) {
            comment = QStringLiteral("Current User Removed Notification");
            return withJournal ? QStringLiteral("You have been removed from the journal %Journal$@")
                               : QStringLiteral("You have been removed from the journal");
        }
        comment = QStringLiteral("User Removed Notification");
        return withJournal ? QStringLiteral("%Participant$@ was removed from the journal %Journal$@")
                           : QStringLiteral("%Participant$@ was removed from the journal");
    case NotificationEventType::userLeft:
        comment = QStringLiteral("User Left Notification");
        return withJournal ? QStringLiteral("%Participant$@ left the journal %Journal$@")
                           : QStringLiteral("%Participant$@ left the journal");
    case NotificationEventType::entryAdded:
        comment = QStringLiteral("New Entry Notification");
        return withJournal ? QStringLiteral("%Participant$@ added an entry in %Journal$@")
                           : QStringLiteral("%Participant$@ added an entry");
    case NotificationEventType::entryRemoved:
        comment = QStringLiteral("Entry Deleted Notification");
        // The two blanks are part of the key.
        return withJournal ? QStringLiteral("%Participant$@ has deleted an entry in  %Journal$@")
                           : QStringLiteral("%Participant$@ moved an entry to the trash");
    case NotificationEventType::entryUpdated:
        comment = QStringLiteral("Entry Updated Notification");
        return withJournal ? QStringLiteral("%Participant$@ has updated an entry in %Journal$@")
                           : QStringLiteral("%Participant$@ updated an entry");
    case NotificationEventType::entryReaction: {
        comment = QStringLiteral("Reaction Notification");
        const bool counted = hasReactionCount();
        if (withJournal) {
            // A count takes precedence over the kind of reaction: with a count of "3" the text
            // says that Alex and 3 others reacted, even if Alex's own reaction was a like.
            if (counted)
                return QStringLiteral("%Participant$@ and %ReactionCount$@ others reacted to your entry in %Journal$@");
            const std::optional<UserReactionType> reaction =
                UserReactionTypeFromRawValue(m_notification->namedUserReaction().value_or(QString()));
            // These are the two reactions for which reactionWord has a word. Any other would leave
            // a gap between the name and "your entry", so it gets the neutral "reacted to" wording
            // below.
            if (reaction == UserReactionType::like || reaction == UserReactionType::love)
                return QStringLiteral("%Participant$@ %Reaction$@ your entry in %Journal$@");
            return QStringLiteral("%Participant$@ reacted to your entry in %Journal$@");
        }
        return counted ? QStringLiteral("%Reaction$@ %Participant$@ and %ReactionCount$@ others reacted to your entry")
                       : QStringLiteral("%Reaction$@ %Participant$@ reacted to your entry");
    }
    case NotificationEventType::journalTransferOffer:
        comment = QStringLiteral("Transfer Offer Received");
        return withJournal ? QStringLiteral("%Participant$@ wants to transfer ownership of the journal %Journal$@ to you")
                           : QStringLiteral("%Participant$@ wants to transfer ownership of a journal to you");
    case NotificationEventType::journalTransferComplete: {
        comment = QStringLiteral("Journal Transfer Complete");
        if (withJournal)
            return QStringLiteral("%NewOwner$@ is now the owner of the journal %Journal$@");
        const std::optional<QMNotificationParticipant> owner = participantWithID(m_notification->newOwnerID());
        // An owner who can't be found is treated as someone else, and the token then becomes
        // "another member".
        return owner && owner->isCurrentUser ? QStringLiteral("You are now the owner of the journal")
                                             : QStringLiteral("Ownership of the journal has been given to %NewOwner$@");
    }
    case NotificationEventType::journalDeleted:
        comment = QStringLiteral("Journal Deleted Notification");
        return withJournal ? QStringLiteral("%Participant$@ deleted the %Journal$@")
                           : QStringLiteral("%Participant$@ deleted a journal");
    case NotificationEventType::commentAdded:
        comment = QStringLiteral("Comment Added Notification, for example: Alex commented \"Lovely photo!\"");
        // The comment events ignore the journal name setting; their wording depends only on
        // whether there is a preview.
        return preview.isEmpty() ? QStringLiteral("%Participant$@ has commented on your entry")
                                 : QStringLiteral("%Participant$@ commented %CommentPreview$@");
    case NotificationEventType::commentReaction:
        comment = QStringLiteral("Comment Liked Notification, for example: Alex liked your comment \"Lovely photo!\"");
        return preview.isEmpty() ? QStringLiteral("%Participant$@ liked your comment")
                                 : QStringLiteral("%Participant$@ liked your comment %CommentPreview$@");
    }
    return {};
}

// Builds the body by choosing a key, translating it and filling in the tokens. For a like without
// a count by Alex in the journal Travel, with journal name and markdown on, the key
// "%Participant$@ %Reaction$@ your entry in %Journal$@" becomes "**Alex** liked your entry in
// **Travel**" if the translation equals the key.
std::optional<QString> UserNotificationFormatter::bodyStringValue() const
{
    const std::optional<NotificationEventType> type = m_notification->eventType();
    if (!type) {
        logError(QStringLiteral("[NotificationFormatter] Unknown Event Type!"));
        return std::nullopt;
    }
    // Fetched once, before the key is chosen, because bodyKey needs to know whether it is empty
    // and the last replacement needs its text.
    const QString preview = commentPreview();
    QString comment;
    const QString key = bodyKey(*type, preview, comment);
    QString body = localized(key, comment);
    body.replace(kParticipant, participantName());
    body.replace(kJournal, journalName());
    // This can't damage the count token: the "$@" directly after the word keeps "%Reaction$@" from
    // matching inside "%ReactionCount$@".
    body.replace(kReaction, reactionWord());
    body.replace(kReactionCount, m_notification->totalUsersReacting().value_or(QString()));
    body.replace(kNewOwner, newOwnerName());
    // The preview goes in last, so comment text that happens to contain a token such as
    // "%Journal$@" is shown as written and not replaced.
    body.replace(kCommentPreview, preview);
    return body;
}
