#pragma once
// One stored row as the layers above see it.

#include "platform/objectstore/value/KeyedValues.h"
#include "platform/objectstore/value/ManagedObjectID.h"

#include <QHash>
#include <QMetaType>
#include <QVariant>

namespace platform {

struct RowSnapshot {
    ManagedObjectID objectID;
    // The row's Z_OPT: raised by one on every save that changes the row.
    qint64 version = 0;
    // Stored attributes (canonical values, Values.h; null as an invalid
    // QVariant) and to-one relationships (a ManagedObjectID of the
    // destination's concrete entity, or an invalid QVariant for none), by
    // property name. Every stored property of the entity is present. Rows
    // read from a store are laid out by their entity's propertyKeys().
    PropertyValues values;

    bool operator==(const RowSnapshot& other) const = default;
};

} // namespace platform

// Its members are all relocatable (QString, shared pointers, QList), so
// lists of rows grow by moving memory.
Q_DECLARE_TYPEINFO(platform::RowSnapshot, Q_RELOCATABLE_TYPE);
Q_DECLARE_METATYPE(platform::RowSnapshot)
