#pragma once
// The migration a coordinator runs before it adds a store: when the options
// ask for automatic migration and the file was written with another version
// of the model, the file is brought to the coordinator's model in place.

#include "platform/foundation/QMError.h"
#include "platform/objectstore/model/ManagedObjectModel.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>

namespace platform {

// Does nothing (and succeeds) for memory and read-only stores, without
// NSMigratePersistentStoresAutomaticallyOption, for a missing or empty file,
// for a file that is not a store (opening it reports that) and for a store
// already in `destination`. Otherwise the store's model is looked up among
// the models `sourceModels` gives (asked only then, so a store already in
// `destination` reads no earlier model): none matching fails with
// NSPersistentStoreIncompatibleVersionHashError (134100). Without
// NSInferMappingModelAutomaticallyOption, or when the mapping cannot be
// inferred or applied, fails with NSMigrationError (134110) whose underlying
// error says why (see MigrationErrors.h). On failure the file is unchanged.
QMStatus migrateStoreIfNeeded(const QString& path, const ManagedObjectModel& destination,
    const std::function<QList<ManagedObjectModel>()>& sourceModels, const QVariantMap& options);

} // namespace platform
