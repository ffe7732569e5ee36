// The remote journal brought up to date from the journal's web record.
#include "core/model/SyncRecords/Stored/QMRemoteJournal.h"

#include "core/sync/WebRecords/Journals/QMWebJournal.h"

void QMRemoteJournal::updateWithWebJournal(const QMWebJournal& journal)
{
    const std::optional<QMWebFingerprint> fingerprint = journal.activeKeyFingerprint();
    setActiveKeyFingerprint(fingerprint ? fingerprint->string() : QString());
    setLastKnownHash(journal.journalHash.value_or(QString()));
}
