#pragma once
// The record of a synced non-entry record deleted on this device
// ("SyncTombstone"): its client and server identifiers, kind and the time
// of the deletion, made by QMSyncableManagedObject when a synced object is
// deleted (one per client identifier) and kept until the record syncer has
// told the server. Lookups run on the context's queue; a failed fetch gives
// nothing.

#include "qmcoremodel_export.h"
#include "_QMSyncTombstone.h"

#include <QList>
#include <QSet>
#include <QString>

class QMCOREMODEL_EXPORT QMSyncTombstone : public _QMSyncTombstone {
public:
    // Every tombstone of the context.
    static QList<QMSyncTombstone*> tombstonesInContext(platform::ManagedObjectContext& context);
    // The tombstone whose uuid is `uuid` (fetch limit 1); null when none.
    static QMSyncTombstone* tombstoneWithUUID(const QString& uuid, platform::ManagedObjectContext& context);
    // The tombstones among changed objects (inserted, updated, deleted and
    // refreshed by one change), in no particular order. Looks only at each
    // object's class, so any thread may call it.
    static QList<QMSyncTombstone*> tombstonesAmong(const QSet<platform::ManagedObject*>& objects);
};
