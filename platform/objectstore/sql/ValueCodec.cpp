// Converting canonical in-memory values to and from the null, integer, real, text and blob values
// SQLite stores.
#include "platform/objectstore/sql/ValueCodec.h"

#include "platform/objectstore/ObjectStoreError.h"
#include "platform/objectstore/model/EntityDescription.h"
#include "platform/objectstore/model/ValueTransformer.h"
#include "platform/objectstore/value/ManagedObjectID.h"
#include "platform/objectstore/value/PackedText.h"
#include "platform/objectstore/value/Values.h"

#include <QDateTime>
#include <QUrl>
#include <QUuid>

namespace platform {

namespace {

// Encodes attribute values into the forms a SQLite column can hold and decodes them again. Writing
// goes through storageValueForAttribute, which first converts the value to the attribute's
// canonical type, or through storageValueForCheckedAttribute, which trusts the caller to have done
// so; both then share the same encoding step. Reading goes through attributeValueFromColumn, which
// takes the usual column forms directly and hands the rest to attributeValueFromStorage.
// Transformable attributes skip the canonical step both ways and rely on a transformer looked up
// by name. Most failures come back as a conversion error naming the attribute and its entity.
QMError conversionError(const AttributeDescription& a, const QString& why)
{
    return objectStoreError(ValueConversionError, QStringLiteral("attribute \"%1\": %2").arg(a.name(), why),
        a.entity() ? a.entity()->name() : QString(), a.name());
}

} // namespace

// Works from the value's kind alone, with no attribute at hand, so it neither packs text nor runs
// a transformer.
QVariant storageValueForKind(const QVariant& v)
{
    switch (valueKind(v)) {
    case ValueKind::Null:
        return QVariant();
    case ValueKind::Number:
        // Booleans are of the Number kind, but storage has no boolean form, so they are singled
        // out here; other numbers pass unchanged.
        if (v.typeId() == QMetaType::Bool)
            return QVariant::fromValue<qint64>(v.toBool() ? 1 : 0);
        return v;
    case ValueKind::String:
        return v;
    case ValueKind::Date:
        // The count is from the epoch in UTC, whatever time zone the QDateTime carries:
        // 1970-01-02T00:00:00Z gives 86400000.
        return QVariant::fromValue<qint64>(v.toDateTime().toMSecsSinceEpoch());
    case ValueKind::Data:
        return v;
    case ValueKind::UUID:
        return QVariant(v.toUuid().toRfc4122());
    case ValueKind::URL:
        return QVariant(v.toUrl().toString(QUrl::FullyEncoded));
    case ValueKind::Object:
        // Only the primary key is kept; the object's entity and store cannot be recovered from
        // this number.
        return QVariant::fromValue<qint64>(v.value<ManagedObjectID>().primaryKey());
    default:
        return v;
    }
}

namespace {

QMResult<QVariant> transformedStorageValue(const QVariant& value, const AttributeDescription& attribute)
{
    // A null never reaches the transformer: it is stored as NULL, and attributeValueFromStorage
    // likewise answers NULL before looking a transformer up.
    if (isNullValue(value))
        return QVariant();
    const auto transformer = ValueTransformer::valueTransformerForName(attribute.valueTransformerName());
    if (!transformer)
        return conversionError(attribute,
            QStringLiteral("no value transformer named \"%1\" is registered").arg(attribute.valueTransformerName()));
    // The transformer's own error is wrapped so that it names the attribute being saved.
    const QMResult<QByteArray> bytes = transformer->transformedValue(value);
    if (!bytes)
        return conversionError(attribute, bytes.error().localizedDescription());
    return QVariant(*bytes);
}

// Expects a value already canonical for the attribute and cannot fail. One compressed text column
// may hold both TEXT and BLOB rows, and the type of the stored value is what tells the reader
// which it has.
QVariant encodedCanonicalValue(const QVariant& canonical, const AttributeDescription& attribute)
{
    if (attribute.storesCompressed() && canonical.typeId() == QMetaType::QString) {
        // The type check just above makes this cast valid; it reads the string in place without
        // copying it out of the QVariant. A null result from packedText means there is no packed
        // form to store, and the text is then written plainly as TEXT.
        if (QByteArray packed = packedText(*static_cast<const QString*>(canonical.constData())); !packed.isNull())
            return QVariant(std::move(packed));
    }
    return storageValueForKind(canonical);
}

} // namespace

QMResult<QVariant> storageValueForCheckedAttribute(const QVariant& canonical, const AttributeDescription& attribute)
{
    if (attribute.attributeType() == AttributeType::Transformable)
        return transformedStorageValue(canonical, attribute);
    // Answered before encoding, so that a null in a compressed text column becomes NULL and not
    // packed text.
    if (isNullValue(canonical))
        return QVariant();
    return encodedCanonicalValue(canonical, attribute);
}

QMResult<QVariant> storageValueForAttribute(const QVariant& value, const AttributeDescription& attribute)
{
    // Tested first because a transformable value has no canonical type to convert to: it goes to
    // the transformer just as it was given.
    if (attribute.attributeType() == AttributeType::Transformable)
        return transformedStorageValue(value, attribute);
    const QMResult<QVariant> canonical = valueForAttributeType(value, attribute.attributeType());
    if (!canonical)
        return conversionError(attribute, canonical.error().localizedDescription());
    return encodedCanonicalValue(*canonical, attribute);
}

QMResult<QVariant> attributeValueFromStorage(const QVariant& stored, const AttributeDescription& attribute)
{
    // Every attribute type reads NULL as an invalid QVariant, so the cases below can assume a
    // value is present.
    if (!stored.isValid() || stored.isNull())
        return QVariant();
    switch (attribute.attributeType()) {
    case AttributeType::String:
        // A BLOB in a compressed text column is a packed text.
        if (attribute.storesCompressed() && stored.typeId() == QMetaType::QByteArray) {
            std::optional<QString> text = unpackedText(stored.toByteArray());
            if (!text)
                return conversionError(attribute, QStringLiteral("stored packed text is damaged"));
            return QVariant(std::move(*text));
        }
        return QVariant(stored.toString());
    case AttributeType::Integer16:
    case AttributeType::Integer32:
    case AttributeType::Integer64:
        return QVariant::fromValue<qint64>(stored.toLongLong());
    case AttributeType::Double:
    case AttributeType::Float:
        return QVariant(stored.toDouble());
    case AttributeType::Boolean:
        // Any nonzero integer reads as true, so a stored 2 gives true although the encoder writes
        // only 0 and 1.
        return QVariant(stored.toLongLong() != 0);
    case AttributeType::Date:
        return QVariant(QDateTime::fromMSecsSinceEpoch(stored.toLongLong(), Qt::UTC));
    case AttributeType::URI:
        return QVariant(QUrl(stored.toString(), QUrl::TolerantMode));
    case AttributeType::Binary:
        return QVariant(stored.toByteArray());
    case AttributeType::UUID: {
        const QByteArray bytes = stored.toByteArray();
        // Checked here because QUuid::fromRfc4122 answers a null UUID for a wrong length, which
        // would pass for a real value.
        if (bytes.size() != 16)
            return conversionError(attribute, QStringLiteral("stored UUID is not 16 bytes"));
        return QVariant(QUuid::fromRfc4122(bytes));
    }
    case AttributeType::Transformable: {
        const auto transformer = ValueTransformer::valueTransformerForName(attribute.valueTransformerName());
        if (!transformer)
            return conversionError(attribute,
                QStringLiteral("no value transformer named \"%1\" is registered")
                    .arg(attribute.valueTransformerName()));
        return transformer->reverseTransformedValue(stored.toByteArray());
    }
    }
    return QVariant();
}

// Each case accepts only the column type it can read in one step. A mismatch breaks out of the
// switch to the general conversion at the end, so a fast path added here must give the same result
// as attributeValueFromStorage.
QMResult<QVariant> attributeValueFromColumn(
    const SQLiteStatement& statement, int column, const AttributeDescription& attribute)
{
    using Type = SQLiteStatement::ColumnType;
    const Type type = statement.columnType(column);
    if (type == Type::Null)
        return QVariant();
    switch (attribute.attributeType()) {
    case AttributeType::String:
        // A packed text arrives as a Blob, fails this test and is unpacked by the general
        // conversion.
        if (type == Type::Text)
            return QVariant(statement.columnText(column));
        break;
    case AttributeType::Integer16:
    case AttributeType::Integer32:
    case AttributeType::Integer64:
        if (type == Type::Integer)
            return QVariant::fromValue<qint64>(statement.columnInt64(column));
        break;
    case AttributeType::Double:
    case AttributeType::Float:
        if (type == Type::Float)
            return QVariant(statement.columnDouble(column));
        // A whole number may be held as INTEGER in a floating-point attribute's column: 3 reads
        // back as 3.0.
        if (type == Type::Integer)
            return QVariant(double(statement.columnInt64(column)));
        break;
    case AttributeType::Boolean:
        if (type == Type::Integer)
            return QVariant(statement.columnInt64(column) != 0);
        break;
    case AttributeType::Date:
        if (type == Type::Integer)
            return QVariant(QDateTime::fromMSecsSinceEpoch(statement.columnInt64(column), Qt::UTC));
        break;
    case AttributeType::Binary:
        if (type == Type::Blob)
            return QVariant(statement.columnBlob(column));
        break;
    default:
        break;
    }
    // Unusual forms (and the kinds needing more than one step) convert as
    // any stored value does.
    return attributeValueFromStorage(statement.column(column), attribute);
}

} // namespace platform
