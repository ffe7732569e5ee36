// Whether a journal's content must travel encrypted: it wants encryption or has an active key.
#include "core/sync/Sync/Journals/QMSyncJournalEncryption.h"

#include "core/entities/Journals/QMJournal.h"

bool QMSyncJournalRequiresEncryption(QMJournal* journal)
{
    return journal && (journal->wantsEncryptionValue() || !journal->activeKeyFingerprint().isEmpty());
}

bool QMSyncJournalRequiresEncryption(const QString& journalID, platform::ManagedObjectContext& context)
{
    return QMSyncJournalRequiresEncryption(QMJournal::journalWithSyncJournalID(journalID, &context));
}
