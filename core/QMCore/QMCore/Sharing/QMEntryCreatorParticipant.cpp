// The participant of a shared journal who created an entry.
#include "QMCore/Sharing/QMEntryCreatorParticipant.h"

#include "QMCore/Entries/Entry/QMEntry.h"
#include "QMCore/Journals/QMJournal.h"
#include "QMCore/Sharing/QMParticipant.h"
#include "QMCore/Sharing/QMSharedJournalInfo.h"
#include "QMCore/SyncRecords/Stored/QMRemoteEntry.h"

QMParticipant* QMEntryCreatorParticipant(QMEntry* entry)
{
    if (!entry)
        return nullptr;
    // A restoration journal, when set, takes precedence over the entry's current journal.
    QMJournal* journal = entry->restorationJournal() ? entry->restorationJournal() : entry->journal();
    if (!journal || !journal->sharedJournalInfo() || !entry->remoteEntry())
        return nullptr;
    const QString creatorUserID = entry->remoteEntry()->creatorUserID();
    // Needed before the search: QString compares null and empty as equal, so an empty ID would
    // match a participant without a userID.
    if (creatorUserID.isEmpty())
        return nullptr;
    return QMParticipant::firstParticipant(journal->sharedJournalInfo()->participantSet(), creatorUserID);
}
