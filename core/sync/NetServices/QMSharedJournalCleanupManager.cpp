// Removing the shared journals left in a store when nobody is signed in, but
// never one that holds words not uploaded yet.
#include "core/sync/NetServices/QMSharedJournalCleanupManager.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/entities/Users/QMUser.h"
#include "core/model/SyncRecords/Stored/QMRemoteEntry.h"

namespace {

// Reads the context, so both callers run it inside performAndWait. The journals are fetched only
// when there is no current user.
bool sharedJournalsAreOrphaned(platform::ManagedObjectContext& context)
{
    return !QMUser::currentUserInContext(context) && !QMJournal::allSharedJournals(context).isEmpty();
}

// An entry the server never had, or had before its last change: the only
// copy of its words is this store's (a draft too).
bool holdsEntriesNotUploaded(QMJournal& journal)
{
    // A journal without entries falls through to false and so counts as fully uploaded.
    for (QMEntry* entry : journal.entries()) {
        QMRemoteEntry* remote = entry->remoteEntry();
        // An entry last synced with change ID "a" and edited to "b" differs from its remote record
        // and keeps the whole journal.
        if (!remote || remote->changeID() != entry->changeID())
            return true;
    }
    return false;
}

QString journalWords(QMJournal& journal)
{
    // The two-argument arg fills both places in one pass, so a percent sign inside the first text
    // is not taken for a placeholder.
    return QStringLiteral("'%1' (sync journal %2)")
        .arg(
            journal.hashedName(), journal.syncJournalID().isEmpty() ? QStringLiteral("none") : journal.syncJournalID());
}

} // namespace

bool QMSharedJournalCleanupManager::shouldRemoveSharedJournals()
{
    bool orphaned = false;
    m_context.performAndWait([&] {
        // This return leaves only the block; the method then answers with the initial false.
        if (!sharedJournalsAreOrphaned(m_context))
            return;
        for (QMJournal* journal : QMJournal::allSharedJournals(m_context)) {
            // One removable journal is enough: with two journals, one of them held back, the
            // answer is still true.
            if (!holdsEntriesNotUploaded(*journal))
                orphaned = true;
        }
    });
    return orphaned;
}

void QMSharedJournalCleanupManager::removeSharedJournalsIfNeeded()
{
    m_context.performAndWait([&] {
        // Tested again instead of relying on an earlier shouldRemoveSharedJournals, since a user
        // may have signed in between the two calls.
        if (!sharedJournalsAreOrphaned(m_context))
            return;
        const QList<QMJournal*> journals = QMJournal::allSharedJournals(m_context);
        QMLogInfo("Shared Journal Cleanup: Found %i shared journals on logged out user.  Attempting to remove them",
            int(journals.size()));
        QStringList removed;
        for (QMJournal* journal : journals) {
            if (holdsEntriesNotUploaded(*journal)) {
                QMLogWarn("Shared Journal Cleanup: Kept shared journal %@: it holds entries not uploaded yet",
                    journalWords(*journal));
                continue;
            }
            // The words are read before the deletion, while the journal is still a live object.
            removed.append(journalWords(*journal));
            m_context.deleteObject(journal);
        }
        // When every journal was kept there is no save, so other pending changes of the context
        // are not written by this call.
        if (removed.isEmpty())
            return;
        if (QMStatus saved = m_context.save(); !saved) {
            QMLogWarn("Shared Journal Cleanup: Save failed");
            return;
        }
        QMLogInfo("Shared Journal Cleanup: Successfully removed %i shared journals on logged out user: %@",
            int(removed.size()), removed.join(QStringLiteral(", ")));
    });
}
