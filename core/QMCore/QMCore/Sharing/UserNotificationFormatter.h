#pragma once
// Turns a shared-journal activity notification into a user-facing title and
// body. The texts are keys of the core strings table: each is localised
// first, then its placeholders ("%Participant$@", "%Journal$@",
// "%Reaction$@", "%ReactionCount$@", "%NewOwner$@", "%CommentPreview$@")
// are replaced, every occurrence.
//
// Failures never reach the caller: an unknown event type makes both texts
// absent (logged at each request), a journal that cannot be found, a
// decryption failure and an unknown reaction are logged and fall back to
// generic texts.
//
// Runs on the caller's thread; the journal's reads (participants, comment)
// and the decryption services are used from that thread.

#include "QMCore/Sharing/JournalNameDecryption.h"
#include "QMCore/Sharing/NotificationJournal.h"
#include "QMCore/Sharing/StringConvertibleNotification.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace platform {
class ManagedObjectContext;
}

class UserNotificationFormatter {
public:
    // Translates a key of the core strings table; the comment is for
    // translators only.
    using Localizer = std::function<QString(const QString& key, const QString& comment)>;

    // Looks the journal up by the notification's journalID in `context`
    // (logging when the identifier is absent or unknown); for a deleted
    // journal that is no longer there, decrypts its name from the
    // notification with the shared decryption services.
    UserNotificationFormatter(std::shared_ptr<const StringConvertibleNotification> notification,
                              bool includeJournalName, const QMNotificationJournalLookup& context,
                              bool markdownEnabled);
    // The same over the journals of an object store: `context` is where the
    // journal is looked up (the comment preview then reads the journal's own
    // context). The context must outlive the formatter.
    UserNotificationFormatter(std::shared_ptr<const StringConvertibleNotification> notification,
                              bool includeJournalName, platform::ManagedObjectContext& context,
                              bool markdownEnabled);
    UserNotificationFormatter(std::shared_ptr<const StringConvertibleNotification> notification,
                              std::shared_ptr<QMNotificationJournal> journal, bool includeJournalName,
                              bool markdownEnabled);
    UserNotificationFormatter(std::shared_ptr<const StringConvertibleNotification> notification,
                              std::optional<QString> decryptedJournalName, bool includeJournalName,
                              bool markdownEnabled);

    // The journal name carried encrypted in the notification: the vault key
    // is decrypted with the current user's key pair, then the name with the
    // vault key. None when either encrypted field is absent (not logged) or
    // a step fails (logged by stage), or the name is not UTF-8.
    static std::optional<QString> decryptJournalNameFrom(const StringConvertibleNotification& notification);
    static std::optional<QString> decryptJournalNameFrom(const StringConvertibleNotification& notification,
                                                         const QMJournalNameDecryptionServices& services);

    // None when the event type is absent.
    std::optional<QString> titleStringValue() const;
    std::optional<QString> bodyStringValue() const;

    const std::shared_ptr<const StringConvertibleNotification>& notification() const { return m_notification; }
    void setNotification(std::shared_ptr<const StringConvertibleNotification> n) { m_notification = std::move(n); }
    const std::shared_ptr<QMNotificationJournal>& journal() const { return m_journal; }
    void setJournal(std::shared_ptr<QMNotificationJournal> journal) { m_journal = std::move(journal); }
    const std::optional<QString>& decryptedJournalName() const { return m_decryptedJournalName; }
    void setDecryptedJournalName(std::optional<QString> name) { m_decryptedJournalName = std::move(name); }
    bool includeJournalName() const { return m_includeJournalName; }
    void setIncludeJournalName(bool include) { m_includeJournalName = include; }
    bool markdownEnabled() const { return m_markdownEnabled; }
    void setMarkdownEnabled(bool enabled) { m_markdownEnabled = enabled; }

    // The translation of keys; the core strings table unless replaced.
    void setLocalizer(Localizer localizer) { m_localizer = std::move(localizer); }

private:
    QString localized(const QString& key, const QString& comment) const;
    QString fallbackText(int which) const;
    std::optional<QMNotificationParticipant> participantWithID(const std::optional<QString>& id) const;
    std::optional<QMNotificationParticipant> participant() const;
    bool participantIsCurrentUser() const;
    QString participantName() const;
    QString journalName() const;
    QString newOwnerName() const;
    QString reactionWord() const;
    QString commentPreview() const;
    bool hasReactionCount() const;
    QString bodyKey(NotificationEventType type, const QString& preview, QString& comment) const;

    std::shared_ptr<const StringConvertibleNotification> m_notification;
    std::shared_ptr<QMNotificationJournal> m_journal;
    std::optional<QString> m_decryptedJournalName;
    bool m_includeJournalName = false;
    bool m_markdownEnabled = false;
    Localizer m_localizer;
};
