// The remote journal brought up to date from the journal's web record.
#include "QMCore/SyncRecords/Stored/QMRemoteJournal.h"

#include "QMCore/WebRecords/Journals/QMWebJournal.h"

void QMRemoteJournal::updateWithWebJournal(const QMWebJournal& journal)
{
    const std::optional<QMWebFingerprint> fingerprint = journal.activeKeyFingerprint();
    setActiveKeyFingerprint(fingerprint ? fingerprint->string() : QString());
    setLastKnownHash(journal.journalHash.value_or(QString()));
}
