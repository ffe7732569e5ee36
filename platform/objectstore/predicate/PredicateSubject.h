#pragma once
// What the in-memory evaluator needs from an object: its entity, its ID and
// its values by key. Managed objects implement it; so can test doubles and
// any other graph that should be filtered with predicates.

#include "platform_objectstore_export.h"
#include "platform/objectstore/value/ManagedObjectID.h"

#include <QList>
#include <QVariant>

#include <variant>

namespace platform {

class EntityDescription;
class PredicateSubject;

// The value of one key: an attribute value (in any form Values.h accepts;
// transformable attributes in their in-memory form, not as bytes; null when
// absent), the object of a to-one relationship (null when none), or the
// objects of a to-many relationship.
using SubjectValue = std::variant<QVariant, const PredicateSubject*, QList<const PredicateSubject*>>;

class PLATFORM_OBJECTSTORE_EXPORT PredicateSubject {
public:
    virtual ~PredicateSubject() = default;

    // The object's concrete entity; may be null for objects outside a model
    // (then transformable attributes are compared as given and a missing
    // to-one simply yields null).
    virtual const EntityDescription* entity() const = 0;
    virtual ManagedObjectID objectID() const = 0;
    // Pointers returned must stay valid until the evaluation that asked for
    // them returns. An unknown key yields a null attribute value.
    virtual SubjectValue valueForKey(const QString& key) const = 0;
};

} // namespace platform
