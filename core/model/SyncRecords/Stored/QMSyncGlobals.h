#pragma once
// The one record of sync-wide values of a store ("SyncGlobals"): the server
// last synced with, and when the entry (basalt) and record (juniper) sync
// states were last reset and the server's deleted-media list last fetched.

#include "qmcoremodel_export.h"
#include "_QMSyncGlobals.h"

#include "core/foundation/Scheduling/QMClock.h"

class QMCOREMODEL_EXPORT QMSyncGlobals : public _QMSyncGlobals {
public:
    // The first record the store gives; null when there is none, or after
    // logging a failed fetch.
    static QMSyncGlobals* existingGlobalsInContext(platform::ManagedObjectContext& context);
    // The existing record, else a new one inserted and saved at once (a
    // failed save is only logged; the record then waits for the caller's
    // next save). Call on the context's queue.
    static QMSyncGlobals* globalsInContext(platform::ManagedObjectContext& context);
    // Replaces every SyncGlobals object of the context by one new record
    // whose juniper and basalt reset dates are both the clock's one now,
    // every other value at its default. Not saved. Call on the context's
    // queue.
    static void resetSyncState(platform::ManagedObjectContext& context, const QMClock& clock = *QMClock::system());
};
