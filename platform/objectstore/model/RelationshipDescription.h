#pragma once
// One relationship of an entity: its destination, cardinality, order, inverse
// and delete rule.

#include "platform_objectstore_export.h"
#include "platform/objectstore/model/PropertyDescription.h"

#include <optional>

namespace platform {

enum class DeleteRule {
    // Clear the inverse on the related objects.
    Nullify,
    // Delete the related objects too.
    Cascade,
    // Refuse to delete while related objects exist.
    Deny,
    // Leave the related objects untouched (their inverse dangles).
    NoAction,
};

// "nullify", "cascade", "deny", "noAction".
PLATFORM_OBJECTSTORE_EXPORT QString deleteRuleName(DeleteRule rule);
PLATFORM_OBJECTSTORE_EXPORT std::optional<DeleteRule> deleteRuleFromName(const QString& name);

class PLATFORM_OBJECTSTORE_EXPORT RelationshipDescription : public PropertyDescription {
public:
    RelationshipDescription() = default;
    RelationshipDescription(const QString& name, const QString& destination, bool toMany = false)
        : m_destinationEntityName(destination)
        , m_toMany(toMany)
    {
        setName(name);
    }

    const QString& destinationEntityName() const { return m_destinationEntityName; }
    void setDestinationEntityName(const QString& name) { m_destinationEntityName = name; }

    // Empty for a one-way relationship.
    const QString& inverseName() const { return m_inverseName; }
    void setInverseName(const QString& name) { m_inverseName = name; }

    bool isToMany() const { return m_toMany; }
    void setToMany(bool toMany) { m_toMany = toMany; }

    // Only meaningful for to-many relationships.
    bool isOrdered() const { return m_ordered; }
    void setOrdered(bool ordered) { m_ordered = ordered; }

    DeleteRule deleteRule() const { return m_deleteRule; }
    void setDeleteRule(DeleteRule rule) { m_deleteRule = rule; }

    // Resolved when the relationship is part of a model; null before.
    const class EntityDescription* destinationEntity() const { return m_destination; }
    const RelationshipDescription* inverseRelationship() const { return m_inverse; }

private:
    friend class ManagedObjectModel;

    QString m_destinationEntityName;
    QString m_inverseName;
    bool m_toMany = false;
    bool m_ordered = false;
    DeleteRule m_deleteRule = DeleteRule::Nullify;
    const EntityDescription* m_destination = nullptr;
    const RelationshipDescription* m_inverse = nullptr;
};

} // namespace platform
