/*
 * Reads journals, participants and comments out of an object store for the notification formatter.
 * The lookup finds a journal by its sync ID and wraps it; the wrapper then goes back to the
 * journal's own context for its reads. Results are copied into optionals inside performAndWait, so
 * callers receive plain values and no store objects, and an absent optional stands for missing
 * data.
 */
#include "QMCore/Sharing/QMStoreNotificationJournalLookup.h"

#include "QMCore/Journals/QMJournal.h"
#include "QMCore/Sharing/QMEntryComment.h"
#include "QMCore/Sharing/QMParticipant.h"
#include "QMCore/Sharing/QMSharedJournalInfo.h"
#include "QMCore/Users/QMUser.h"

#include "platform/objectstore/context/ManagedObjectContext.h"

using platform::Expression;
using platform::FetchRequest;
using platform::ManagedObjectContext;
using platform::Predicate;

namespace {

// Turns a null string into an absent value. An empty string that is not null stays present, so
// callers can tell "no value" from "empty value".
std::optional<QString> present(const QString& value)
{
    return value.isNull() ? std::nullopt : std::optional<QString>(value);
}

} // namespace

QMStoreNotificationJournal::QMStoreNotificationJournal(QMJournal* journal) : m_journal(journal) {}

std::optional<QString> QMStoreNotificationJournal::name() const
{
    ManagedObjectContext* context = m_journal->managedObjectContext();
    // A journal without a context has no queue to wait on, so its property is read directly on the
    // calling thread.
    if (!context)
        return present(m_journal->name());
    std::optional<QString> name;
    // Capturing the local by reference works because performAndWait returns only after the block
    // has run.
    context->performAndWait([&] { name = present(m_journal->name()); });
    return name;
}

std::optional<QString> QMStoreNotificationJournal::syncJournalID() const
{
    ManagedObjectContext* context = m_journal->managedObjectContext();
    if (!context)
        return present(m_journal->syncJournalID());
    std::optional<QString> identifier;
    context->performAndWait([&] { identifier = present(m_journal->syncJournalID()); });
    return identifier;
}

// Absent when the journal has no context or no shared information; a shared journal without
// participants gives an empty list instead.
std::optional<QList<QMNotificationParticipant>> QMStoreNotificationJournal::participants() const
{
    ManagedObjectContext* context = m_journal->managedObjectContext();
    if (!context)
        return std::nullopt;
    std::optional<QList<QMNotificationParticipant>> participants;
    context->performAndWait([&] {
        QMSharedJournalInfo* info = m_journal->sharedJournalInfo();
        if (!info)
            return;
        QMUser* currentUser = QMUser::currentUserInContext(*context);
        const std::optional<QString> currentUserID =
            currentUser ? present(currentUser->userID()) : std::nullopt;
        QList<QMNotificationParticipant> list;
        for (QMParticipant* participant : info->participantSet()) {
            if (!participant)
                continue;
            const std::optional<QString> userID = present(participant->userID());
            // currentUser is tested first because without one currentUserID is absent too, and
            // would equal the absent ID of a participant.
            list.append({ userID, participant->displayName(), currentUser && userID == currentUserID });
        }
        participants = std::move(list);
    });
    return participants;
}

std::optional<QByteArray> QMStoreNotificationJournal::commentRichTextJSON(const QString& journalID,
                                                                          const QString& commentID) const
{
    ManagedObjectContext* context = m_journal->managedObjectContext();
    if (!context)
        return std::nullopt;
    std::optional<QByteArray> richText;
    context->performAndWait([&] {
        QMEntryComment* comment = QMEntryComment::fetchComment(journalID, commentID, *context);
        if (!comment)
            return;
        const QString json = comment->richTextJSON();
        // A comment without JSON leaves the result absent, while empty JSON text gives present,
        // empty bytes.
        if (!json.isNull())
            richText = json.toUtf8();
    });
    return richText;
}

std::shared_ptr<QMNotificationJournal>
QMStoreNotificationJournalLookup::journalWithSyncJournalID(const QString& syncJournalID) const
{
    if (syncJournalID.isEmpty())
        return nullptr;
    QMJournal* journal = nullptr;
    // Only the pointer leaves the block; the wrapper reads the journal's properties later, through
    // the journal's context.
    m_context.performAndWait([&] { journal = QMJournal::journalWithSyncJournalID(syncJournalID, &m_context); });
    if (!journal)
        return nullptr;
    return std::make_shared<QMStoreNotificationJournal>(journal);
}
