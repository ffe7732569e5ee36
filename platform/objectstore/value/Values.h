#pragma once
// Attribute values in memory.
//
// A value is a QVariant in one canonical form per kind:
//   null       an invalid QVariant ("absent"). Also read as null on input:
//              std::nullptr_t, a null QString, a null QByteArray, an invalid
//              QDateTime, an empty QUrl and a NaN double.
//   Number     qint64 (every integer type; unsigned values beyond the qint64
//              range become double), double (float widens), bool.
//   String     QString; unpaired UTF-16 surrogates become U+FFFD, exactly as
//              the store's UTF-8 encoding would make them.
//   Date       QDateTime in UTC (millisecond precision).
//   Data       QByteArray.
//   UUID       QUuid (the nil UUID is a value, not null).
//   URL        QUrl.
//   Object     ManagedObjectID.
//   Collection QVariantList of canonical values (from any Qt sequence).
//   Other      anything else, such as the in-memory value of a transformable
//              attribute; kept as given.

#include "platform_objectstore_export.h"
#include "platform/foundation/QMError.h"
#include "platform/objectstore/value/AttributeType.h"

#include <QVariant>

namespace platform {

enum class ValueKind { Null, Number, String, Date, Data, UUID, URL, Object, Collection, Other };

PLATFORM_OBJECTSTORE_EXPORT bool isNullValue(const QVariant& value);

// The canonical form of `value` (see above).
PLATFORM_OBJECTSTORE_EXPORT QVariant normalizedValue(const QVariant& value);

// The kind of a canonical value.
PLATFORM_OBJECTSTORE_EXPORT ValueKind valueKind(const QVariant& normalized);

// The kind that values of an attribute type have. Boolean is a Number;
// Transformable values are compared in their stored (Data) form.
PLATFORM_OBJECTSTORE_EXPORT ValueKind valueKindForAttributeType(AttributeType type);

// Converts `value` into the canonical value an attribute of `type` holds:
// integers are range-checked for the 16 and 32-bit types, numbers become
// bool for Boolean, integers become double for Double and Float; other kinds
// must already match. Null stays null; transformable values pass unchanged.
PLATFORM_OBJECTSTORE_EXPORT QMResult<QVariant> valueForAttributeType(const QVariant& value, AttributeType type);

// A readable rendering for logs and predicate formats: strings quoted,
// dates as date("ISO-8601"), collections in braces.
PLATFORM_OBJECTSTORE_EXPORT QString describeValue(const QVariant& value);

} // namespace platform
