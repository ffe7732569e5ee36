#pragma once
// Version hashes identify what a store's layout depends on, so a store can
// tell whether it was written with the model at hand.
//
// An entity's hash is SHA-256 over a canonical, length-prefixed description
// of: its name, its parent's name, its version-hash modifier, and every
// property it has (inherited ones included) sorted by name - for attributes
// the name, type, optionality, transience, value-transformer name and
// modifier; for relationships the name, destination, inverse name, to-many,
// ordered, optionality and modifier. Defaults, user information, indexes,
// delete rules, class names and the abstract flag do not change the hash.
// A model's hash is SHA-256 over its entities' names and hashes in name order.

#include "platform_objectstore_export.h"
#include <QByteArray>
#include <QList>
#include <QString>

namespace platform {

// Store metadata keys of the hashes, which the store maintains itself.
// Entity name -> version hash (data).
inline const QString NSStoreModelVersionHashesKey = QStringLiteral("NSStoreModelVersionHashes");
// The whole model's version hash (data).
inline const QString QMStoreModelVersionHashKey = QStringLiteral("QMStoreModelVersionHash");

class EntityDescription;

PLATFORM_OBJECTSTORE_EXPORT QByteArray entityVersionHash(const EntityDescription& entity);
PLATFORM_OBJECTSTORE_EXPORT QByteArray modelVersionHash(const QList<const EntityDescription*>& entities);

} // namespace platform
