#pragma once
// Finding no default (or Trash) journal and saving one must be one decision
// across the processes that share a store, or each saves its own. The check
// and the save run under an exclusive lock on a file next to the store.

#include "platform/foundation/Files/FileLock.h"
#include "platform/objectstore/store/PersistentStoreCoordinator.h"

// Takes the journal-creation lock of the first on-disk store of
// `coordinator`. Answers a lock that holds nothing for in-memory stores, and
// when the lock cannot be taken in time (logged): the caller then goes on
// alone, and a duplicate default journal is still folded after its save.
platform::FileLock QMLockJournalCreation(platform::PersistentStoreCoordinator& coordinator);
