#pragma once
// Conversion between canonical in-memory values (value/Values.h) and the
// values SQLite stores (SchemaMapping.h lists the column forms). Storage
// values are QVariants holding null, qint64, double, QString (TEXT) or
// QByteArray (BLOB).

#include "platform_objectstore_export.h"
#include "platform/foundation/QMError.h"
#include "platform/objectstore/model/AttributeDescription.h"
#include "platform/objectstore/sql/SQLiteConnection.h"

#include <QVariant>

namespace platform {

// The column value for `value` in an attribute's column. Fails when the value
// does not fit the attribute's type or a transformer is missing or fails.
PLATFORM_OBJECTSTORE_TESTING_EXPORT QMResult<QVariant> storageValueForAttribute(
    const QVariant& value, const AttributeDescription& attribute);

// The same for a value already in the attribute's canonical form (what
// valueForAttributeType answers, as managed objects hold their values):
// only encoded, not checked or converted again.
PLATFORM_OBJECTSTORE_TESTING_EXPORT QMResult<QVariant> storageValueForCheckedAttribute(
    const QVariant& canonical, const AttributeDescription& attribute);

// The canonical value of an attribute read back from its column.
PLATFORM_OBJECTSTORE_TESTING_EXPORT QMResult<QVariant> attributeValueFromStorage(
    const QVariant& stored, const AttributeDescription& attribute);

// The same for column `column` of `statement`'s current row, read without
// an intermediate storage value where the column holds the usual form.
PLATFORM_OBJECTSTORE_TESTING_EXPORT QMResult<QVariant> attributeValueFromColumn(
    const SQLiteStatement& statement, int column, const AttributeDescription& attribute);

// The storage form of a canonical value by its kind alone (what predicate
// constants are bound as): Booleans as 0/1, dates as milliseconds, UUIDs as
// their 16 bytes, URLs as encoded text, object IDs as their primary key.
PLATFORM_OBJECTSTORE_TESTING_EXPORT QVariant storageValueForKind(const QVariant& canonical);

} // namespace platform
