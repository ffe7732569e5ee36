#pragma once
// The texts excerpts are made from, read from the store: the index keeps
// none of its own (QMSearchIndex.h).

#include "qmcoreservices_export.h"
#include "core/services/Search/QMSearchIndex.h"

namespace platform {
class PersistentStoreCoordinator;
}

// The search texts (QMSearchMaintainer::searchTextForEntry) of the entries
// named, by identifier, read on a reading context of their own; entries
// not in the store are left out. Any thread but the store's own queues.
QMCORESERVICES_EXPORT QMSearchEntryTexts QMSearchEntryTextsFromStore(
    platform::PersistentStoreCoordinator& coordinator, const QStringList& entryIDs);
