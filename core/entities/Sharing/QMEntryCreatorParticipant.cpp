// The participant of a shared journal who created an entry.
#include "core/entities/Sharing/QMEntryCreatorParticipant.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/entities/Sharing/QMParticipant.h"
#include "core/entities/Sharing/QMSharedJournalInfo.h"
#include "core/model/SyncRecords/Stored/QMRemoteEntry.h"

// Follows the entry to its journal for the participants and to its remote record for the creator's
// user ID, then matches the two; a gap on either path gives null.
QMParticipant* QMEntryCreatorParticipant(QMEntry* entry)
{
    if (!entry)
        return nullptr;
    QMJournal* journal = entry->restorationJournal() ? entry->restorationJournal() : entry->journal();
    // An entry without a remote record has no known creator, even in a shared journal.
    if (!journal || !journal->sharedJournalInfo() || !entry->remoteEntry())
        return nullptr;
    const QString creatorUserID = entry->remoteEntry()->creatorUserID();
    // Covers both a null and an empty ID.
    if (creatorUserID.isEmpty())
        return nullptr;
    return QMParticipant::firstParticipant(journal->sharedJournalInfo()->participantSet(), creatorUserID);
}
