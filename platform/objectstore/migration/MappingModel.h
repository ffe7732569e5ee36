#pragma once
// An explicit mapping between two model versions, for changes lightweight
// migration cannot infer (such as objects moving into another inheritance
// tree): per entity mapping, which source objects become which destination
// objects and how each destination property gets its value.
//
// A MigrationManager applies it in three passes: every entity mapping
// creates destination objects for its source objects
// (EntityMigrationPolicy::createDestinationInstances), then every created
// object gets its relationships (createRelationships), then everything is
// written to the destination store in one transaction.

#include "platform_objectstore_export.h"
#include "platform/foundation/QMError.h"
#include "platform/objectstore/model/EntityDescription.h"
#include "platform/objectstore/value/ManagedObjectID.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

namespace platform {

class MigrationManager;
struct EntityMapping;

// A source object as a mapping reads it: its stored attributes and to-one
// relationships (ManagedObjectIDs of the source store) by name.
struct MigrationObject {
    ManagedObjectID objectID;
    const EntityDescription* entity = nullptr;
    QHash<QString, QVariant> values;
};

// How a destination property's value is computed from a source object.
class PLATFORM_OBJECTSTORE_EXPORT ValueExpression {
public:
    using Function = std::function<QMResult<QVariant>(const MigrationObject& source, MigrationManager& manager)>;

    // No value (null).
    ValueExpression() = default;
    // A key path of the source object: attributes, to-one relationships
    // (followed through "."), and as the last key a to-many relationship
    // (a QVariantList of source IDs).
    static ValueExpression keyPath(const QString& keyPath);
    static ValueExpression constant(const QVariant& value);
    static ValueExpression function(Function function);

    QMResult<QVariant> evaluate(const MigrationObject& source, MigrationManager& manager) const;

private:
    enum class Kind { None, KeyPath, Constant, Function };
    Kind m_kind = Kind::None;
    QString m_keyPath;
    QVariant m_constant;
    Function m_function;
};

// One destination property and the expression giving its value. For a
// relationship the expression yields source objects (IDs, or a list of
// them); the destination objects made from them become the value.
struct PropertyMapping {
    QString name;
    ValueExpression value;
};

// The hooks of an entity mapping. The default creates one destination
// object per source object and fills it from the mapping.
class PLATFORM_OBJECTSTORE_EXPORT EntityMigrationPolicy {
public:
    virtual ~EntityMigrationPolicy();

    // Creates the destination objects for `source` and associates them with
    // it (MigrationManager::associate).
    virtual QMStatus createDestinationInstances(
        const MigrationObject& source, const EntityMapping& mapping, MigrationManager& manager);
    // Sets the relationships of one destination object this mapping created.
    virtual QMStatus createRelationships(
        const ManagedObjectID& destination, const EntityMapping& mapping, MigrationManager& manager);
};

struct EntityMapping {
    // Unique within the mapping model; names the mapping in
    // MigrationManager::destinationInstances.
    QString name;
    // Objects of exactly this entity (not its sub-entities) are mapped;
    // empty for a mapping that only adds objects from its policy.
    QString sourceEntityName;
    QString destinationEntityName;
    // The destination object keeps its source object's primary key, so its
    // URI stays the same. Two objects keeping the same key in one table fail
    // the migration.
    bool keepsSourcePrimaryKey = false;
    QList<PropertyMapping> attributeMappings;
    QList<PropertyMapping> relationshipMappings;
    // Null: the default policy.
    std::shared_ptr<EntityMigrationPolicy> policy;
};

struct MappingModel {
    // Applied in this order in each pass.
    QList<EntityMapping> entityMappings;
};

} // namespace platform
