#pragma once
// Detached objects (of an entity, in no context) and attribute copies.
// Detached objects hold attribute values only; they travel with shared
// ownership and may be used on any one thread at a time.

#include "qmcoremodel_export.h"
#include "platform/objectstore/context/ManagedObject.h"
#include "platform/objectstore/model/ManagedObjectModel.h"

#include <QString>

#include <memory>

// A detached object of the named entity of `model`, of the entity's
// registered class. A model without that entity is a caller error,
// reported ("Model does not contain an entity named %@"); null then.
QMCOREMODEL_EXPORT std::shared_ptr<platform::ManagedObject> newDetachedInstanceWithEntityName(
    const QString& entityName, const platform::ManagedObjectModel& model);
// The same in the process-wide model.
QMCOREMODEL_EXPORT std::shared_ptr<platform::ManagedObject> newDetachedInstance(const QString& entityName);

// A detached object of `object`'s entity with its attribute values.
QMCOREMODEL_EXPORT std::shared_ptr<platform::ManagedObject> detachedCopy(platform::ManagedObject& object);
// A new object of `object`'s entity inserted into `object`'s context with
// its attribute values and no relationships; null when `object` is in no
// context. Call on the context's queue.
QMCOREMODEL_EXPORT platform::ManagedObject* attachedCopy(platform::ManagedObject& object);
// Copies `source`'s values for every attribute name of `target`'s entity.
QMCOREMODEL_EXPORT void copyAttributesFromObject(platform::ManagedObject& target, platform::ManagedObject& source);
// Whether both objects' values for their own entity's attribute names are
// equal; a null `other` compares unequal.
QMCOREMODEL_EXPORT bool isEqualAttributes(platform::ManagedObject& object, platform::ManagedObject* other);
