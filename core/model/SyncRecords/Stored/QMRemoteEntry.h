#pragma once
// The server's view of one entry ("RemoteEntry"): its revisions, the change
// identifier last uploaded or received, the users who own, created and last
// edited it, the key it was encrypted with, and the server's descriptions of
// its media. The entry sync writes these records; the entry only points at
// its own.

#include "qmcoremodel_export.h"
#include "_QMRemoteEntry.h"

#include <QString>

class QMEntry;
class QMRemoteMoment;

class QMCOREMODEL_EXPORT QMRemoteEntry : public _QMRemoteEntry {
public:
    // The remote entry of entry `uuid` in the remote journal whose
    // `journalID` is given. When the store holds several, every one but the
    // first the store returns is deleted from the context (not saved) and
    // the duplication is logged. Null when there is none, after logging a
    // failed fetch, or after reporting a missing (null) argument. Call on
    // the context's queue.
    static QMRemoteEntry* entryWithUUID(
        const QString& uuid, const QString& journalID, platform::ManagedObjectContext& context);
    // The remote entry of a local entry that has a context, a uuid and a
    // journal with a sync identifier; null otherwise
    // (Entries/Entry/QMRemoteEntryOfEntry.cpp).
    static QMRemoteEntry* existingRemoteEntryForEntry(QMEntry* entry);

    // The first of the entry's moments with that momentID; null for none.
    QMRemoteMoment* momentWithID(const QString& momentID);
};
