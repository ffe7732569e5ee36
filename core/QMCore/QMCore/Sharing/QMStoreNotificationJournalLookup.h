#pragma once
// The notification formatter's view of journals kept in an object store.
// Every read runs on the queue of the context that owns the object (and
// waits for it), so a formatter may use these from any thread; the context
// must outlive the lookup and every journal it returns.

#include "QMCore/Sharing/NotificationJournal.h"

class QMJournal;
namespace platform {
class ManagedObjectContext;
}

// A stored journal: its name, its shared-journal participants in the
// information's order, and the comments stored for it.
class QMStoreNotificationJournal : public QMNotificationJournal {
public:
    // `journal` must not be null.
    explicit QMStoreNotificationJournal(QMJournal* journal);

    QMJournal* journal() const { return m_journal; }

    std::optional<QString> name() const override;
    std::optional<QString> syncJournalID() const override;
    // Display names are the participants' names without leading and
    // trailing blanks, the localised "Member" without a name. A participant
    // is the current user when its userID equals the current user's of the
    // journal's context (two absent ids are equal); never without a current
    // user.
    std::optional<QList<QMNotificationParticipant>> participants() const override;
    // The comment with this journal ID and comment ID in the journal's
    // context.
    std::optional<QByteArray> commentRichTextJSON(const QString& journalID, const QString& commentID) const override;

private:
    QMJournal* m_journal;
};

class QMStoreNotificationJournalLookup : public QMNotificationJournalLookup {
public:
    explicit QMStoreNotificationJournalLookup(platform::ManagedObjectContext& context) : m_context(context) {}

    // Null for an empty identifier or when no journal of the context has it.
    std::shared_ptr<QMNotificationJournal> journalWithSyncJournalID(const QString& syncJournalID) const override;

private:
    platform::ManagedObjectContext& m_context;
};
