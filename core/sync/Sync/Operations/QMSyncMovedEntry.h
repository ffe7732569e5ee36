#pragma once
// Where an entry went that left its identity behind in a journal move: the
// tombstone of the identity it gave up names the one it took (as its change
// identifier), and a tombstone of that one names the next after a further
// move. A tombstone of a plain deletion names no entry.

#include "qmcoresync_export.h"
#include "core/sync/Sync/QMSyncIdentifiers.h"

#include <QList>

class QMEntry;
class QMEntryTombstone;

namespace platform {
class ManagedObjectContext;
}

// The live entry that carries on the entry `identifier` named before it was
// moved away; null when the identity was deleted, not moved, or its
// successor is gone too. Call on the context's queue.
QMCORESYNC_TESTING_EXPORT QMEntry* QMSyncMovedEntry(
    const QMSyncEntryIdentifier& identifier, platform::ManagedObjectContext& context);
// The same from the tombstones of `identifier` already looked up
// (QMEntryTombstone::tombstonesForUUID, as a sync operation's cache holds
// them).
QMCORESYNC_TESTING_EXPORT QMEntry* QMSyncMovedEntry(
    const QList<QMEntryTombstone*>& tombstones, platform::ManagedObjectContext& context);
