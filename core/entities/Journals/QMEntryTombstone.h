#pragma once
// The record of an entry deleted on this device ("EntryTombstone"), kept
// until the deletion has reached the server: the entry's uuid, its
// effective journal at deletion, the deletion date and a fresh changeID.
// The entry makes it when it is deleted; the sync reads and settles it.

#include "qmcoreentities_export.h"
#include "_QMEntryTombstone.h"

#include <QList>
#include <QString>

class QMCOREENTITIES_EXPORT QMEntryTombstone : public _QMEntryTombstone {
public:
    // The tombstone (at most one) of entry `uuid` whose journal has that
    // syncJournalID; empty when none or the fetch fails. Call on the
    // context's queue.
    static QList<QMEntryTombstone*> tombstonesForUUID(
        const QString& uuid, const QString& syncJournalID, platform::ManagedObjectContext& context);
};
