// Removing the shared journals left in a store when nobody is signed in.
#include "core/sync/NetServices/QMSharedJournalCleanupManager.h"

#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/entities/Users/QMUser.h"

namespace {

bool sharedJournalsAreOrphaned(platform::ManagedObjectContext& context)
{
    return !QMUser::currentUserInContext(context) && !QMJournal::allSharedJournals(context).isEmpty();
}

} // namespace

bool QMSharedJournalCleanupManager::shouldRemoveSharedJournals()
{
    bool orphaned = false;
    m_context.performAndWait([&] { orphaned = sharedJournalsAreOrphaned(m_context); });
    return orphaned;
}

void QMSharedJournalCleanupManager::removeSharedJournalsIfNeeded()
{
    m_context.performAndWait([&] {
        if (!sharedJournalsAreOrphaned(m_context))
            return;
        const QList<QMJournal*> journals = QMJournal::allSharedJournals(m_context);
        const int count = int(journals.size());
        QMLogInfo(
            "Shared Journal Cleanup: Found %i shared journals on logged out user.  Attempting to remove them", count);
        for (QMJournal* journal : journals)
            m_context.deleteObject(journal);
        if (QMStatus saved = m_context.save(); !saved) {
            QMLogWarn("Shared Journal Cleanup: Save failed");
            return;
        }
        QMLogInfo("Shared Journal Cleanup: Successfully removed %i shared journals on logged out user", count);
    });
}
