#include "QMCore/Sync/QMSyncJournalEncryption.h"

#include "QMCore/Journals/QMJournal.h"

bool QMSyncJournalRequiresEncryption(const QString& journalID, platform::ManagedObjectContext& context)
{
    QMJournal* journal = QMJournal::journalWithSyncJournalID(journalID, &context);
    return journal && (journal->wantsEncryptionValue() || !journal->activeKeyFingerprint().isEmpty());
}
