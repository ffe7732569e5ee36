#pragma once
// One entity of a model: its attributes and relationships, its place in the
// inheritance tree, and its version hash.
//
// An EntityDescription is filled in with the setters and handed to
// ManagedObjectModel::make(), which copies, validates and links it. Entities
// read from a model are immutable; their links (super- and sub-entities,
// inherited properties, relationship destinations) point into that model and
// stay valid for as long as any copy of the model exists.

#include "platform_objectstore_export.h"
#include "platform/objectstore/model/AttributeDescription.h"
#include "platform/objectstore/model/RelationshipDescription.h"
#include "platform/objectstore/value/PropertyKeys.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <vector>

namespace platform {

class PLATFORM_OBJECTSTORE_EXPORT EntityDescription {
public:
    EntityDescription() = default;
    explicit EntityDescription(const QString& name)
        : m_name(name)
    {
    }

    const QString& name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }

    // The class that implements objects of this entity (for the code
    // generator); empty means the generic managed object.
    const QString& managedObjectClassName() const { return m_className; }
    void setManagedObjectClassName(const QString& name) { m_className = name; }

    // Abstract entities have no instances of their own; fetching one returns
    // objects of its concrete sub-entities.
    bool isAbstract() const { return m_abstract; }
    void setAbstract(bool abstract) { m_abstract = abstract; }

    // Name of the parent entity; empty for a root.
    const QString& superentityName() const { return m_superentityName; }
    void setSuperentityName(const QString& name) { m_superentityName = name; }

    const QVariantMap& userInfo() const { return m_userInfo; }
    void setUserInfo(const QVariantMap& info) { m_userInfo = info; }

    const QString& versionHashModifier() const { return m_versionHashModifier; }
    void setVersionHashModifier(const QString& modifier) { m_versionHashModifier = modifier; }

    // An index over several stored attributes or to-one relationships of
    // the entity's own, and the primary key, in order, each ascending or
    // descending: it lets the store read a long list in a sort order it is
    // often asked for without sorting it, and, when it holds every column
    // such a read needs, without visiting the rows.
    struct IndexElement {
        QString attribute; // an attribute or to-one relationship; empty for the primary key
        bool descending = false;
        bool primaryKey = false;
        bool operator==(const IndexElement&) const = default;
    };
    using CompoundIndex = QList<IndexElement>;
    const QList<CompoundIndex>& compoundIndexes() const { return m_compoundIndexes; }
    void addCompoundIndex(const CompoundIndex& index) { m_compoundIndexes.append(index); }

    void addAttribute(const AttributeDescription& attribute) { m_ownAttributes.push_back(attribute); }
    void addRelationship(const RelationshipDescription& relationship) { m_ownRelationships.push_back(relationship); }

    // The properties this entity declares itself, in declaration order.
    const std::vector<AttributeDescription>& ownAttributes() const { return m_ownAttributes; }
    const std::vector<RelationshipDescription>& ownRelationships() const { return m_ownRelationships; }

    // --- Available once the entity is part of a model. ---

    const EntityDescription* superentity() const { return m_superentity; }
    // Direct sub-entities, ordered by name.
    const QList<const EntityDescription*>& subentities() const { return m_subentities; }
    // The top of this entity's inheritance tree (itself for a root).
    const EntityDescription* rootEntity() const;

    // All attributes and relationships including inherited ones; inherited
    // first, each level in declaration order.
    const QList<const AttributeDescription*>& attributes() const { return m_attributes; }
    const QList<const RelationshipDescription*>& relationships() const { return m_relationships; }

    // Null when the entity has no such property (inherited ones included).
    const AttributeDescription* attributeNamed(const QString& name) const { return m_attributesByName.value(name); }
    const RelationshipDescription* relationshipNamed(const QString& name) const
    {
        return m_relationshipsByName.value(name);
    }

    // Every property name (attributes, then relationships, as listed
    // above), shared by the rows and objects of this entity.
    const std::shared_ptr<const PropertyKeys>& propertyKeys() const { return m_propertyKeys; }

    // True when this entity is `other` or one of its descendants.
    bool isKindOfEntity(const EntityDescription* other) const;

    // SHA-256 over everything that affects how objects of this entity are
    // stored (see VersionHash.h); empty until part of a model.
    const QByteArray& versionHash() const { return m_versionHash; }

private:
    friend class ManagedObjectModel;

    QString m_name;
    QString m_className;
    bool m_abstract = false;
    QString m_superentityName;
    QVariantMap m_userInfo;
    QString m_versionHashModifier;
    std::vector<AttributeDescription> m_ownAttributes;
    std::vector<RelationshipDescription> m_ownRelationships;
    QList<CompoundIndex> m_compoundIndexes;

    const EntityDescription* m_superentity = nullptr;
    QList<const EntityDescription*> m_subentities;
    QList<const AttributeDescription*> m_attributes;
    QList<const RelationshipDescription*> m_relationships;
    QHash<QString, const AttributeDescription*> m_attributesByName;
    QHash<QString, const RelationshipDescription*> m_relationshipsByName;
    std::shared_ptr<const PropertyKeys> m_propertyKeys;
    QByteArray m_versionHash;
};

} // namespace platform
