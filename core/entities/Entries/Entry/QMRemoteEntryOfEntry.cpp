// The remote entry of a local entry; with the entries, which it reads.
#include "core/model/SyncRecords/Stored/QMRemoteEntry.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"

QMRemoteEntry* QMRemoteEntry::existingRemoteEntryForEntry(QMEntry* entry)
{
    if (!entry || !entry->managedObjectContext() || entry->uuid().isEmpty())
        return nullptr;
    QMJournal* journal = entry->journal();
    if (!journal || journal->syncJournalID().isEmpty())
        return nullptr;
    return entryWithUUID(entry->uuid(), journal->syncJournalID(), *entry->managedObjectContext());
}
