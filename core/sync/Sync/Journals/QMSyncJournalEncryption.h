#pragma once
// Whether content of a journal must travel encrypted: the journal wants
// encryption or already has an active key. Content arriving plain for such
// a journal is refused, so nobody can slip plain entries into it.

#include "platform/objectstore/context/ManagedObjectContext.h"

#include <QString>

class QMJournal;

// False for no journal.
bool QMSyncJournalRequiresEncryption(QMJournal* journal);
// False when no local journal has `journalID` as its sync identifier. Call on
// the context's queue.
bool QMSyncJournalRequiresEncryption(const QString& journalID, platform::ManagedObjectContext& context);
