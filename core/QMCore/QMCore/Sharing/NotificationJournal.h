#pragma once
// What the notification formatter reads of a local journal and of the store
// it lives in. The journal entity offers this view; the formatter never
// touches the store directly.

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

struct QMNotificationParticipant {
    std::optional<QString> userID;
    QString displayName;
    bool isCurrentUser = false;
};

class QMNotificationJournal {
public:
    virtual ~QMNotificationJournal() = default;

    virtual std::optional<QString> name() const = 0;
    virtual std::optional<QString> syncJournalID() const = 0;
    // The participants of the journal's shared-journal information, in the
    // order the information keeps them; none without that information.
    virtual std::optional<QList<QMNotificationParticipant>> participants() const = 0;
    // The rich-text JSON of the comment `commentID` of journal `journalID`,
    // fetched in the journal's own context; none when the journal has no
    // context, the comment is not found, the fetch fails or the comment has
    // no rich text.
    virtual std::optional<QByteArray> commentRichTextJSON(const QString& journalID, const QString& commentID) const = 0;
};

// The journal lookup of a managed-object context.
class QMNotificationJournalLookup {
public:
    virtual ~QMNotificationJournalLookup() = default;
    // The journal with this sync identifier; null when there is none.
    virtual std::shared_ptr<QMNotificationJournal> journalWithSyncJournalID(const QString& syncJournalID) const = 0;
};
