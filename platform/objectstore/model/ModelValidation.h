#pragma once
// The checks ManagedObjectModel::make() runs; each failure is a QMError of
// ObjectStoreErrorDomain / ModelValidationError naming the entity and
// property concerned.

#include "platform/foundation/QMError.h"
#include "platform/objectstore/model/EntityDescription.h"

#include <QList>

namespace platform {

// Before linking: names, duplicate entities, parents and inheritance cycles,
// attribute types, transformers and defaults, relationship destinations.
QMStatus validateEntityDeclarations(const QList<EntityDescription>& entities);

// After linking: property names unique per entity (inherited included) and
// inverse relationships that name each other and lead back.
QMStatus validateLinkedEntities(const QList<const EntityDescription*>& entities);

bool isValidEntityName(const QString& name);
bool isValidPropertyName(const QString& name);
// ASCII letters, digits and '_', not starting with a digit (class names,
// SQL table aliases).
bool isASCIIIdentifier(const QString& name);

} // namespace platform
