// Migrating a store file in place to the coordinator's model before it is added, when the options
// ask.
#include "platform/objectstore/migration/AutomaticMigration.h"

#include "platform/objectstore/migration/InferredMapping.h"
#include "platform/objectstore/migration/LightweightMigration.h"
#include "platform/objectstore/migration/MigrationErrors.h"
#include "platform/objectstore/model/VersionedModel.h"
#include "platform/objectstore/store/PersistentStore.h"
#include "platform/objectstore/store/StoreConstants.h"

#include <QFileInfo>

namespace platform {

// Works as a chain of early exits that runs from cheap tests to costly ones. The options and the
// file are looked at first, then the metadata, then the known models, and only the last line opens
// the file for writing.
QMStatus migrateStoreIfNeeded(const QString& path, const ManagedObjectModel& destination,
    const std::function<QList<ManagedObjectModel>()>& sourceModels, const QVariantMap& options)
{
    if (path.startsWith(InMemoryStorePathPrefix) || options.value(NSReadOnlyPersistentStoreOption).toBool()
        || !options.value(NSMigratePersistentStoresAutomaticallyOption).toBool())
        return {};
    const QFileInfo info(path);
    if (!info.isFile() || info.size() == 0)
        return {};
    QMResult<QVariantMap> metadata = PersistentStore::metadataForStoreAtPath(path);
    // A store another program keeps locked is reported at once rather than
    // waited for a second time when it opens.
    if (!metadata && metadata.error().is(QMCocoaErrorDomain, NSPersistentStoreTimeoutError))
        return metadata.error();
    // A failed read has to be tested first, because the compatibility check dereferences the
    // metadata.
    if (!metadata || isConfigurationCompatibleWithStoreMetadata(destination, *metadata))
        return {};

    // An empty std::function throws when called, so a coordinator without source models passes an
    // empty list and ends in the incompatible version error below.
    const std::optional<ManagedObjectModel> source
        = modelForStoreMetadata(sourceModels ? sourceModels() : QList<ManagedObjectModel>(), *metadata);
    if (!source)
        return persistentStoreError(NSPersistentStoreIncompatibleVersionHashError,
            QStringLiteral("The model used to open the store is incompatible with the one "
                           "used to create the store, and no known model version matches "
                           "the store."),
            path);
    if (!options.value(NSInferMappingModelAutomaticallyOption).toBool())
        return migrationError(QStringLiteral("The store needs a migration, and inferring its mapping was not "
                                             "allowed."),
            path);
    // Inference works on the two models alone, so a refused mapping is reported before the store
    // file is opened for writing.
    QMResult<InferredMapping> mapping = inferMappingModel(*source, destination);
    if (!mapping)
        return migrationError(
            QStringLiteral("Cannot migrate the store: %1").arg(mapping.error().localizedDescription()), path,
            mapping.error());
    // The metadata was read without holding a lock on the store, so the migration reads it again
    // inside its own transaction.
    return migrateStoreInPlace(path, *mapping);
}

} // namespace platform
