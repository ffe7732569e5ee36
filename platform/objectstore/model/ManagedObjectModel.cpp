// Making a model: validating and linking its entities, and its name, version and entity look-ups.
#include "platform/objectstore/model/ManagedObjectModel.h"

#include "platform/objectstore/ObjectStoreError.h"
#include "platform/objectstore/model/ModelValidation.h"
#include "platform/objectstore/model/VersionHash.h"
#include "platform/objectstore/value/Values.h"

#include <QHash>

#include <algorithm>
#include <mutex>
#include <vector>

namespace platform {

// Builds a model in passes over private copies of the given entities, then serves look-ups from
// the result. make() checks the declarations, copies and resets the entities, links parents and
// destinations, collects inherited properties parents first, validates the links, resolves
// inverses and finally computes hashes. The order matters, because each pass reads pointers or
// lists filled by an earlier one. Copies of a model share this one Data, which is const once
// make() returns; only the derived list still changes, under its mutex. The raw pointers in
// entities and byName point into storage, which owns the descriptions.
struct ManagedObjectModel::Data {
    QString name;
    QString versionIdentifier;
    std::vector<std::unique_ptr<EntityDescription>> storage;
    QList<const EntityDescription*> entities;
    QHash<QString, const EntityDescription*> byName;
    QByteArray versionHash;
    // derivedData(); a model has one or two, so a list is enough.
    mutable std::mutex derivedMutex;
    mutable std::vector<std::pair<const void*, std::shared_ptr<const void>>> derived;
};

// Allocates an empty Data so that the accessors have something to read; versionHash stays empty
// here, because only make() computes it.
ManagedObjectModel::ManagedObjectModel()
    : m_data(std::make_shared<Data>())
{
}

ManagedObjectModel::ManagedObjectModel(std::shared_ptr<const Data> data)
    : m_data(std::move(data))
{
}

QMResult<ManagedObjectModel> ManagedObjectModel::make(
    const QList<EntityDescription>& input, const QString& name, const QString& versionIdentifier)
{
    if (QMStatus status = validateEntityDeclarations(input); !status)
        return status.error();

    auto data = std::make_shared<Data>();
    data->name = name;
    data->versionIdentifier = versionIdentifier;
    QHash<QString, EntityDescription*> mutableByName;
    // The unique_ptr keeps a description at one address while storage grows and while Data is
    // moved into the model, so the raw pointers taken here stay valid.
    for (const EntityDescription& e : input) {
        auto copy = std::make_unique<EntityDescription>(e);
        // Entities taken from another model arrive linked into it; start clean.
        copy->m_superentity = nullptr;
        copy->m_subentities.clear();
        copy->m_attributes.clear();
        copy->m_relationships.clear();
        copy->m_attributesByName.clear();
        copy->m_relationshipsByName.clear();
        copy->m_propertyKeys.reset();
        copy->m_versionHash.clear();
        for (RelationshipDescription& r : copy->m_ownRelationships)
            r.m_inverse = nullptr;
        mutableByName.insert(copy->name(), copy.get());
        data->byName.insert(copy->name(), copy.get());
        data->entities.append(copy.get());
        data->storage.push_back(std::move(copy));
    }

    // Declaring entities, canonical defaults, destinations.
    for (auto& entity : data->storage) {
        for (AttributeDescription& a : entity->m_ownAttributes) {
            a.m_entity = entity.get();
            // value() is taken unchecked, so a default that cannot be converted has to be refused
            // by the declaration check above.
            if (a.defaultValue().isValid())
                a.setDefaultValue(valueForAttributeType(a.defaultValue(), a.attributeType()).value());
        }
        for (RelationshipDescription& r : entity->m_ownRelationships) {
            r.m_entity = entity.get();
            r.m_destination = data->byName.value(r.destinationEntityName());
        }
        if (!entity->superentityName().isEmpty()) {
            // A parent may come later in the input than its child, which is why the name tables
            // are filled in a separate loop first. The pointer is used unchecked, so the parent
            // name must exist.
            EntityDescription* parent = mutableByName.value(entity->superentityName());
            entity->m_superentity = parent;
            parent->m_subentities.append(entity.get());
        }
    }

    // Inherited properties: parents before children.
    std::vector<EntityDescription*> order;
    for (auto& entity : data->storage)
        order.push_back(entity.get());
    // Counts the steps up to the root. The walk ends only if the parent chain has no cycle.
    auto depth = [](const EntityDescription* e) {
        int d = 0;
        for (; e->superentity(); e = e->superentity())
            ++d;
        return d;
    };
    // If Entry (parent Item, depth 1) is listed before Item (depth 0), Item moves ahead, so its
    // lists are complete when Entry copies them. Entities of equal depth keep their input order.
    std::stable_sort(order.begin(), order.end(), [&](auto* a, auto* b) { return depth(a) < depth(b); });
    for (EntityDescription* entity : order) {
        std::sort(entity->m_subentities.begin(), entity->m_subentities.end(),
            [](const auto* a, const auto* b) { return a->name() < b->name(); });
        if (const EntityDescription* parent = entity->superentity()) {
            entity->m_attributes = parent->attributes();
            entity->m_relationships = parent->relationships();
        }
        // Stores addresses of elements, so the own lists must not grow or be replaced from here
        // on.
        for (const AttributeDescription& a : entity->m_ownAttributes)
            entity->m_attributes.append(&a);
        for (const RelationshipDescription& r : entity->m_ownRelationships)
            entity->m_relationships.append(&r);
        for (const AttributeDescription* a : entity->m_attributes)
            entity->m_attributesByName.insert(a->name(), a);
        for (const RelationshipDescription* r : entity->m_relationships)
            entity->m_relationshipsByName.insert(r->name(), r);
        QStringList names;
        for (const AttributeDescription* a : entity->m_attributes)
            names.append(a->name());
        for (const RelationshipDescription* r : entity->m_relationships)
            names.append(r->name());
        // Keys run attributes first, then relationships, inherited before own in both. With uuid
        // and journal on Item, title and tags on Entry, Entry gets uuid, title, journal, tags.
        entity->m_propertyKeys = std::make_shared<const PropertyKeys>(names);
    }

    if (QMStatus status = validateLinkedEntities(data->entities); !status)
        return status.error();

    for (auto& entity : data->storage) {
        for (RelationshipDescription& r : entity->m_ownRelationships) {
            // Dereferences the destination, so this must wait until validation has passed and
            // destinations are set.
            if (!r.inverseName().isEmpty())
                r.m_inverse = r.destinationEntity()->relationshipNamed(r.inverseName());
        }
    }
    // Hashing waits for the inverses and goes parents first; the model hash follows once the
    // entities have theirs.
    for (EntityDescription* entity : order)
        entity->m_versionHash = entityVersionHash(*entity);
    data->versionHash = modelVersionHash(data->entities);
    return ManagedObjectModel(std::move(data));
}

const QString& ManagedObjectModel::name() const
{
    return m_data->name;
}

const QString& ManagedObjectModel::versionIdentifier() const
{
    return m_data->versionIdentifier;
}

const QList<const EntityDescription*>& ManagedObjectModel::entities() const
{
    return m_data->entities;
}

// Returns null for an unknown name; the match is case-sensitive.
const EntityDescription* ManagedObjectModel::entityNamed(const QString& name) const
{
    return m_data->byName.value(name);
}

const QByteArray& ManagedObjectModel::versionHash() const
{
    return m_data->versionHash;
}

// The map is sorted by entity name, so the order given to make() is lost here.
QMap<QString, QByteArray> ManagedObjectModel::entityVersionHashesByName() const
{
    QMap<QString, QByteArray> hashes;
    for (const EntityDescription* e : m_data->entities)
        hashes.insert(e->name(), e->versionHash());
    return hashes;
}

QVariantMap ManagedObjectModel::entityVersionHashesMetadata() const
{
    QVariantMap hashes;
    for (const EntityDescription* e : m_data->entities)
        hashes.insert(e->name(), e->versionHash());
    return hashes;
}

// Keys are compared by address, not by content, so callers must pass the same pointer again. The
// mutex is held while make runs: two threads cannot build the same value twice, but make must not
// call derivedData on this model. A null result is stored too and is not retried; if make throws,
// nothing is stored.
std::shared_ptr<const void> ManagedObjectModel::derivedData(
    const void* key, const std::function<std::shared_ptr<const void>()>& make) const
{
    std::lock_guard lock(m_data->derivedMutex);
    for (const auto& [k, value] : m_data->derived) {
        if (k == key)
            return value;
    }
    std::shared_ptr<const void> made = make();
    m_data->derived.emplace_back(key, made);
    return made;
}

} // namespace platform
