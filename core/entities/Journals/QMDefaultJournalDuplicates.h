#pragma once
// Processes sharing one store may each find no default journal and each
// save one. The journal saved first (the lowest primary key) is the one
// every process keeps; a later one is folded into it by its own creator.

#include "qmcoreentities_export.h"
#include "platform/objectstore/store/PersistentStoreCoordinator.h"
#include "platform/objectstore/value/ManagedObjectID.h"

// To be called by the creator of the default journal `created`, right after
// saving it, with the coordinator that saved it. When an earlier default
// journal is in the store, moves what `created` holds (entries, trashed
// entries' restoration, entry tombstones) to that one, deletes `created`
// and answers the earlier one's ID; otherwise answers `created`. A failed
// fold is logged and answers `created`.
QMCOREENTITIES_TESTING_EXPORT platform::ManagedObjectID QMSettleDuplicateDefaultJournal(
    platform::PersistentStoreCoordinator& coordinator, const platform::ManagedObjectID& created);
