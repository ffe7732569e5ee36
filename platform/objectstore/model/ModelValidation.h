#pragma once
// The checks ManagedObjectModel::make() runs; each failure is a QMError of
// ObjectStoreErrorDomain / ModelValidationError naming the entity and
// property concerned.

#include "platform_objectstore_export.h"
#include "platform/foundation/QMError.h"
#include "platform/objectstore/model/EntityDescription.h"

#include <QList>

namespace platform {

// Before linking: names, duplicate entities, parents and inheritance cycles,
// attribute types, transformers and defaults, relationship destinations.
PLATFORM_OBJECTSTORE_TESTING_EXPORT QMStatus validateEntityDeclarations(const QList<EntityDescription>& entities);

// After linking: property names unique per entity (inherited included) and
// inverse relationships that name each other and lead back.
PLATFORM_OBJECTSTORE_TESTING_EXPORT QMStatus validateLinkedEntities(const QList<const EntityDescription*>& entities);

PLATFORM_OBJECTSTORE_TESTING_EXPORT bool isValidEntityName(const QString& name);
PLATFORM_OBJECTSTORE_TESTING_EXPORT bool isValidPropertyName(const QString& name);
// ASCII letters, digits and '_', not starting with a digit (class names,
// SQL table aliases).
PLATFORM_OBJECTSTORE_TESTING_EXPORT bool isASCIIIdentifier(const QString& name);

} // namespace platform
