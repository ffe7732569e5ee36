#pragma once
// Migrates a store file of one model version into a new store file of
// another, through a MappingModel.
//
// The source store is opened read-only and its file is never changed. The
// destination file must not exist yet (or be empty); it gets the source
// store's UUID and caller metadata, so object URIs of objects that keep
// their primary key stay valid once the new file replaces the old one
// (PersistentStoreCoordinator::replacePersistentStore). On failure the
// destination file is removed again.
//
// Not thread-safe: one migrateStore at a time per manager; the policy
// operations below are for EntityMigrationPolicy code running inside it.

#include "platform_objectstore_export.h"
#include "platform/foundation/QMError.h"
#include "platform/objectstore/migration/MappingModel.h"
#include "platform/objectstore/model/ManagedObjectModel.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <memory>

namespace platform {

class PersistentStoreCoordinator;

class PLATFORM_OBJECTSTORE_EXPORT MigrationManager {
public:
    MigrationManager(ManagedObjectModel sourceModel, ManagedObjectModel destinationModel);
    ~MigrationManager();
    MigrationManager(const MigrationManager&) = delete;
    MigrationManager& operator=(const MigrationManager&) = delete;

    const ManagedObjectModel& sourceModel() const { return m_sourceModel; }
    const ManagedObjectModel& destinationModel() const { return m_destinationModel; }

    // Fails with NSMigrationError (134110) wrapping the cause; a source store
    // that is not of the source model fails with
    // NSPersistentStoreIncompatibleVersionHashError (134100).
    QMStatus migrateStore(const QString& sourcePath, const QString& sourceType, const QVariantMap& sourceOptions,
        const MappingModel& mapping, const QString& destinationPath, const QString& destinationType,
        const QVariantMap& destinationOptions);

    // --- For entity migration policies, during migrateStore. ---

    // The source object with this ID; fails when there is none.
    QMResult<MigrationObject> sourceObject(const ManagedObjectID& id);
    // The members of a source object's to-many relationship, in order for
    // ordered relationships.
    QMResult<QList<ManagedObjectID>> sourceRelationship(const ManagedObjectID& source, const QString& name);

    // A new destination object of a concrete entity; with `keepingKeyOf`,
    // it takes that source object's primary key.
    QMResult<ManagedObjectID> createDestinationInstance(
        const QString& entityName, const ManagedObjectID& keepingKeyOf = {});
    // Sets a stored attribute (a canonical value) or a relationship (a
    // destination ID, none, or a list of destination IDs for a to-many) of a
    // destination object; inverses are kept in step.
    QMStatus setDestinationValue(const ManagedObjectID& destination, const QString& key, const QVariant& value);
    QVariant destinationValue(const ManagedObjectID& destination, const QString& key) const;

    // Records that `destination` was made from `source` by the mapping.
    void associate(const ManagedObjectID& source, const ManagedObjectID& destination, const QString& mappingName);
    // The destination objects made from `sources`, by the named mapping or,
    // with an empty name, by any mapping; in the order of `sources`.
    QList<ManagedObjectID> destinationInstances(
        const QString& mappingName, const QList<ManagedObjectID>& sources) const;
    // The source objects `destination` was made from.
    QList<ManagedObjectID> sourceInstances(const QString& mappingName, const ManagedObjectID& destination) const;

private:
    struct Run;
    QMStatus runMigration(const QString& sourcePath, const QVariantMap& sourceOptions, const MappingModel& mapping,
        const QString& destinationPath, const QVariantMap& destinationOptions);
    QMStatus writeDestination(
        const MappingModel& mapping, const QString& destinationPath, const QVariantMap& destinationOptions);

    ManagedObjectModel m_sourceModel;
    ManagedObjectModel m_destinationModel;
    std::unique_ptr<Run> m_run;
};

} // namespace platform
