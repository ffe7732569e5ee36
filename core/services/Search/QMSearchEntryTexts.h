#pragma once
// The texts excerpts and pages found among the newest rows are made from,
// read from the store: the index keeps none of its own (QMSearchIndex.h).

#include "qmcoreservices_export.h"
#include "core/services/Search/QMSearchIndex.h"

#include "platform/objectstore/value/ManagedObjectID.h"

#include <optional>

namespace platform {
class PersistentStoreCoordinator;
}

// The search texts (QMSearchMaintainer::searchTextForEntry) of the entries
// named, by identifier, read on a reading context of their own; entries
// not in the store are left out. Any thread but the store's own queues.
QMCORESERVICES_EXPORT QMSearchEntryTexts QMSearchEntryTextsFromStore(
    platform::PersistentStoreCoordinator& coordinator, const QStringList& entryIDs);

// One entry read for its search text, with what a page of results needs of it.
struct QMSearchStoredEntry {
    platform::ManagedObjectID id;
    std::optional<platform::ManagedObjectID> journal;
    QString text;
};
// The entries named, by identifier, read as QMSearchEntryTextsFromStore
// reads them (one fetch).
QMCORESERVICES_EXPORT QHash<QString, QMSearchStoredEntry> QMSearchStoredEntriesFromStore(
    platform::PersistentStoreCoordinator& coordinator, const QStringList& entryIDs);
