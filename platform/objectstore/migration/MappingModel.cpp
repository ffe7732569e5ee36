// The explicit mapping's value expressions and the default migration policy's creation of objects
// and relationships.
#include "platform/objectstore/migration/MappingModel.h"

#include "platform/objectstore/ObjectStoreError.h"
#include "platform/objectstore/migration/MigrationManager.h"

namespace platform {

// Keeps the path as text. Splitting it and checking its keys against the model happen in evaluate,
// so a misspelled key surfaces as an error while an object is being migrated, not here.
ValueExpression ValueExpression::keyPath(const QString& keyPath)
{
    ValueExpression e;
    e.m_kind = Kind::KeyPath;
    e.m_keyPath = keyPath;
    return e;
}

ValueExpression ValueExpression::constant(const QVariant& value)
{
    ValueExpression e;
    e.m_kind = Kind::Constant;
    e.m_constant = value;
    return e;
}

// An empty std::function is accepted; evaluate tests for it and yields null instead of calling it.
ValueExpression ValueExpression::function(Function function)
{
    ValueExpression e;
    e.m_kind = Kind::Function;
    e.m_function = std::move(function);
    return e;
}

// Walks the key path one key at a time, replacing `current` with the object a to-one relationship
// refers to. For "department.name", the first round loads the department through
// manager.sourceObject and the second reads "name" from it.
QMResult<QVariant> ValueExpression::evaluate(const MigrationObject& source, MigrationManager& manager) const
{
    switch (m_kind) {
    case Kind::None:
        return QVariant();
    case Kind::Constant:
        return m_constant;
    case Kind::Function:
        return m_function ? m_function(source, manager) : QMResult<QVariant>(QVariant());
    case Kind::KeyPath:
        break;
    }
    const QStringList keys = m_keyPath.split(QLatin1Char('.'));
    MigrationObject current = source;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const QString& key = keys.at(i);
        const bool last = i == keys.size() - 1;
        const EntityDescription* entity = current.entity;
        // An object without an entity ends the walk with null, not with an error.
        if (!entity)
            return QVariant();
        // An attribute can end a path but not continue it. Met before the last key, it is not
        // taken here and, unless a relationship has the same name, is rejected below as an invalid
        // key path.
        if (const AttributeDescription* a = entity->attributeNamed(key); a && last)
            return current.values.value(a->name());
        const RelationshipDescription* r = entity->relationshipNamed(key);
        // To-many members are not among the object's stored values, so they are asked from the
        // manager, which returns the IDs without a store identifier.
        if (r && r->isToMany() && last) {
            QMResult<QList<ManagedObjectID>> members = manager.sourceRelationship(current.objectID, key);
            if (!members)
                return members.error();
            QVariantList list;
            for (const ManagedObjectID& id : *members)
                list.append(QVariant::fromValue(id));
            return QVariant(list);
        }
        if (!r || r->isToMany())
            return objectStoreError(PredicateInvalidError,
                QStringLiteral("\"%1\" is not a key path of %2")
                    .arg(m_keyPath, source.entity ? source.entity->name() : QString()),
                source.entity ? source.entity->name() : QString(), key);
        const QVariant next = current.values.value(key);
        // The last key yields the ID itself. A null to-one relationship in the middle of a path
        // makes the whole path null, so optional links need no special handling in a mapping.
        if (last || !next.canConvert<ManagedObjectID>() || !next.value<ManagedObjectID>().isValid())
            return last ? next : QVariant();
        QMResult<MigrationObject> object = manager.sourceObject(next.value<ManagedObjectID>());
        if (!object)
            return object.error();
        current = *object;
    }
    // Splitting yields at least one key, even for an empty path, and the last key returns inside
    // the loop.
    return QVariant();
}

EntityMigrationPolicy::~EntityMigrationPolicy() = default;

QMStatus EntityMigrationPolicy::createDestinationInstances(
    const MigrationObject& source, const EntityMapping& mapping, MigrationManager& manager)
{
    // An invalid ID means there is no key to keep; the save then allocates one.
    QMResult<ManagedObjectID> destination = manager.createDestinationInstance(
        mapping.destinationEntityName, mapping.keepsSourcePrimaryKey ? source.objectID : ManagedObjectID());
    if (!destination)
        return destination.error();
    for (const PropertyMapping& property : mapping.attributeMappings) {
        QMResult<QVariant> value = property.value.evaluate(source, manager);
        if (!value)
            return value.error();
        if (QMStatus s = manager.setDestinationValue(*destination, property.name, *value); !s)
            return s;
    }
    // Pass 2 and destinationInstances find the object through this association. Without it the
    // object would still be written, but this mapping would set no relationships on it.
    manager.associate(source.objectID, *destination, mapping.name);
    return {};
}

// Relies on pass 1 being complete for the whole mapping model, since the targets may come from
// mappings later in the list.
QMStatus EntityMigrationPolicy::createRelationships(
    const ManagedObjectID& destination, const EntityMapping& mapping, MigrationManager& manager)
{
    const QList<ManagedObjectID> sources = manager.sourceInstances(mapping.name, destination);
    if (sources.isEmpty() || mapping.relationshipMappings.isEmpty())
        return {};
    // Of several sources merged into one destination object, the one associated first supplies the
    // relationships.
    QMResult<MigrationObject> source = manager.sourceObject(sources.first());
    if (!source)
        return source.error();
    const EntityDescription* entity = manager.destinationModel().entityNamed(destination.entityName());
    for (const PropertyMapping& property : mapping.relationshipMappings) {
        const RelationshipDescription* r = entity ? entity->relationshipNamed(property.name) : nullptr;
        if (!r)
            return objectStoreError(PredicateInvalidError,
                QStringLiteral("\"%1\" is not a relationship of %2").arg(property.name, destination.entityName()),
                destination.entityName(), property.name);
        QMResult<QVariant> value = property.value.evaluate(*source, manager);
        if (!value)
            return value.error();
        // Brings both forms an expression may yield, a list or a single ID, to one list. Null
        // leaves it empty, which clears the relationship below.
        QList<ManagedObjectID> sourceTargets;
        if (value->typeId() == QMetaType::QVariantList) {
            for (const QVariant& v : value->toList())
                sourceTargets.append(v.value<ManagedObjectID>());
        } else if (value->canConvert<ManagedObjectID>() && value->value<ManagedObjectID>().isValid()) {
            sourceTargets.append(value->value<ManagedObjectID>());
        }
        // The empty mapping name searches across mappings. Sources that produced no destination
        // object drop out: three source IDs, one of them unmapped, give two targets if the others
        // have one each.
        const QList<ManagedObjectID> targets = manager.destinationInstances({}, sourceTargets);
        QVariant destinationValue;
        // To-many receives a list even when it is empty; to-one takes the first target, or stays
        // null.
        if (r->isToMany()) {
            QVariantList list;
            for (const ManagedObjectID& id : targets)
                list.append(QVariant::fromValue(id));
            destinationValue = list;
        } else if (!targets.isEmpty()) {
            destinationValue = QVariant::fromValue(targets.first());
        }
        if (QMStatus s = manager.setDestinationValue(destination, property.name, destinationValue); !s)
            return s;
    }
    return {};
}

} // namespace platform
