#pragma once
// The move of photo files from identifier-named to digest-named files.
//
// Stand-in until the media subsystem is built: it completes without moving
// anything and without marking the store as migrated, so the real move
// still runs once it exists.

#include "platform/foundation/QMError.h"
#include "platform/objectstore/store/PersistentStoreCoordinator.h"

#include <functional>
#include <optional>

// Store metadata key: the photo files use digest names.
inline const QString QMPhotosUseHashedStorageKey = QStringLiteral("PhotosUseHashedStorage");

// Calls `completion` exactly once, on a background queue: with none at once
// when the first store's metadata says the photos already use hashed
// storage, else when the move is done (or with the error of a failed fetch).
void migrateAllPhotosToHashedStorageWithStoreCoordinator(platform::PersistentStoreCoordinator& coordinator,
                                                         std::function<void(std::optional<QMError>)> completion);
