#pragma once
// The one-time move of photo files from identifier names to digest names.

#include "qmcoreentities_export.h"
#include "platform/foundation/QMError.h"
#include "platform/objectstore/store/PersistentStoreCoordinator.h"

#include <functional>
#include <optional>

// Store metadata key: the photo files use digest names.
inline const QString QMPhotosUseHashedStorageKey = QStringLiteral("PhotosUseHashedStorage");

// When the first store's metadata says the photos use digest names already,
// calls `completion` with none at once and returns false. Otherwise returns
// true and, on a private context of its own, moves the file of every photo
// with data from "<identifier>.<ext>" to "<md5>.<ext>" (an existing
// digest-named file wins and the old one is removed; a failed move is
// logged), marks the store and calls `completion` on that context's queue:
// with none, or with the error of a failed fetch (the store then stays
// unmarked). The end of the process's store work (QMStoreWork.h) stops the
// moves between two photos: the store stays unmarked, the next opening
// moves the rest, and `completion` is called with none.
QMCOREENTITIES_EXPORT bool migrateAllPhotosToHashedStorageWithStoreCoordinator(
    platform::PersistentStoreCoordinator& coordinator, std::function<void(std::optional<QMError>)> completion);
