#pragma once
// The resets of the two sync protocols' local state. After a reset the next
// full sync rebuilds the records from the server. Each deletes through the
// context (delete rules apply, other contexts learn of it by the save),
// sets the reset date in the sync globals to the clock's now (the system
// clock unless a test gives its own) and saves. Call on the context's queue.

#include "qmcoresync_export.h"
#include "core/foundation/Scheduling/QMClock.h"

#include "platform/objectstore/context/ManagedObjectContext.h"

#include <QDateTime>

class QMCORESYNC_TESTING_EXPORT QMSyncStateReset {
public:
    // Basalt (entries): deletes every EntrySyncState, RemoteMoment,
    // RemoteEntry, RemoteJournal, EntryTombstone, JournalTombstone and
    // EntryDownloadRequest; lastBasaltResetDate := now.
    static void resetBasaltSyncState(
        platform::ManagedObjectContext& context, const QMClock& clock = *QMClock::system());
    // Juniper (records): deletes every RemoteRecord, SyncCursor and
    // SyncTombstone; lastJuniperResetDate := now.
    static void resetJuniperSyncState(
        platform::ManagedObjectContext& context, const QMClock& clock = *QMClock::system());
    // Discards the record sync state as a whole: the juniper records above
    // and every SyncGlobals object are deleted, and one new SyncGlobals with
    // both reset dates now takes their place.
    static void discardRecordSyncState(
        platform::ManagedObjectContext& context, const QMClock& clock = *QMClock::system());
};
