#pragma once
// The scans that find what a journal still has to upload.

#include "platform/objectstore/context/ManagedObjectContext.h"

#include <QList>
#include <QString>

class QMEntry;
class QMEntryTombstone;

class QMSyncDirtyScanOperation {
public:
    QMSyncDirtyScanOperation() = delete;

    // The entries of the journal with syncJournalID `journalID`, drafts
    // excluded, whose changeID differs from the one last synced (their
    // remote entry's changeID; an entry never synced is dirty). Empty when
    // the fetch fails (logged). Call on the context's queue.
    static QList<QMEntry*> dirtyEntries(const QString& journalID, platform::ManagedObjectContext& context);
    // The entry tombstones of that journal: each is kept until its deletion
    // reached the server. Empty when the fetch fails (logged).
    static QList<QMEntryTombstone*> dirtyTombstones(const QString& journalID,
                                                    platform::ManagedObjectContext& context);
};
