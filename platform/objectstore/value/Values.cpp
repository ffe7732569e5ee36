// The canonical in-memory form of attribute values, and converting values for attribute types.
#include "platform/objectstore/value/Values.h"

#include "platform/objectstore/ObjectStoreError.h"
#include "platform/objectstore/value/ManagedObjectID.h"
#include "platform/objectstore/value/TextFolding.h"

#include <QDateTime>
#include <QSequentialIterable>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <cmath>
#include <limits>

namespace platform {

namespace {

// Turns any attribute value into one canonical form and builds on that form to classify, convert
// and describe values. normalizedValue is the entry step: it folds the null spellings, integer
// widths, time zones and sequence types together, calling itself for collection members. valueKind
// then sorts the result into a kind, so it expects a value that has already been normalized.
// valueForAttributeType and describeValue both normalize their input first, then branch on the
// kind. The functions share no state and report a failed conversion through the returned result.
bool isCollectionType(const QVariant& value)
{
    const int type = value.typeId();
    // Text and bytes are ruled out before the sequence test, so they can't be split into a list of
    // characters.
    if (type == QMetaType::QString || type == QMetaType::QByteArray)
        return false;
    return type == QMetaType::QVariantList || type == QMetaType::QStringList || value.canConvert<QSequentialIterable>();
}

QString quoted(const QString& text)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '"':
            out += QStringLiteral("\\\"");
            break;
        case '\\':
            out += QStringLiteral("\\\\");
            break;
        case '\n':
            out += QStringLiteral("\\n");
            break;
        case '\t':
            out += QStringLiteral("\\t");
            break;
        case '\r':
            out += QStringLiteral("\\r");
            break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}

} // namespace

// Each cast below is valid only because the case has already matched the exact stored type. An
// empty but non-null string or byte array is a value, while an empty URL counts as null. The nil
// UUID falls to the default and is a value too.
bool isNullValue(const QVariant& value)
{
    // Read in place: these run for every value set, compared and stored.
    switch (value.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        return true;
    case QMetaType::QString:
        return static_cast<const QString*>(value.constData())->isNull();
    case QMetaType::QByteArray:
        return static_cast<const QByteArray*>(value.constData())->isNull();
    case QMetaType::QDateTime:
        return !static_cast<const QDateTime*>(value.constData())->isValid();
    case QMetaType::QUrl:
        return static_cast<const QUrl*>(value.constData())->isEmpty();
    case QMetaType::Double:
        return std::isnan(*static_cast<const double*>(value.constData()));
    case QMetaType::Float:
        return std::isnan(*static_cast<const float*>(value.constData()));
    default:
        return false;
    }
}

QVariant normalizedValue(const QVariant& value)
{
    // Nulls go first, so an invalid date or a NaN never reaches the cases below and every spelling
    // of null leaves as an invalid QVariant.
    if (isNullValue(value))
        return QVariant();
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::LongLong:
    case QMetaType::Double:
    case QMetaType::QByteArray:
    case QMetaType::QUuid:
    case QMetaType::QUrl:
        return value;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::UInt:
        return QVariant::fromValue<qint64>(value.toLongLong());
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong u = value.toULongLong();
        // The largest qint64 is 9223372036854775807. An unsigned 9223372036854775808 would turn
        // negative in the cast below, so it becomes a double instead, which may drop low digits.
        if (u > static_cast<qulonglong>(std::numeric_limits<qint64>::max()))
            return QVariant(static_cast<double>(u));
        return QVariant::fromValue<qint64>(static_cast<qint64>(u));
    }
    case QMetaType::Float:
        // Widening is exact but shows the float's own rounding: 0.1f becomes about 0.10000000149.
        return QVariant(static_cast<double>(value.toFloat()));
    case QMetaType::QString: {
        const QString& text = *static_cast<const QString*>(value.constData());
        QString sanitized = sanitizedText(text);
        // The same string shares its data: the value is already canonical.
        if (sanitized.constData() == text.constData())
            return value;
        return QVariant(std::move(sanitized));
    }
    case QMetaType::QDateTime: {
        const QDateTime& date = *static_cast<const QDateTime*>(value.constData());
        if (date.timeSpec() == Qt::UTC)
            return value;
        // The instant stays the same and only its expression changes: 12:00 at offset +02:00
        // becomes 10:00 UTC.
        return QVariant(date.toUTC());
    }
    default:
        break;
    }
    // A custom type gets its id at run time, so it can't be a case label and is compared by
    // metatype here.
    if (value.metaType() == QMetaType::fromType<ManagedObjectID>())
        return value;
    if (isCollectionType(value)) {
        QVariantList members;
        const QSequentialIterable iterable = value.value<QSequentialIterable>();
        // Members are normalized recursively, so nested sequences become QVariantLists as well. A
        // null member is kept as an invalid QVariant, which preserves the count and positions: an
        // int 1, a null and a float 2.5 give three members, qint64 1, null and double 2.5.
        for (const QVariant& member : iterable)
            members.append(normalizedValue(member));
        return members;
    }
    return value;
}

// Only canonical types are recognised. A plain int or a QStringList that was not normalized first
// lands in Other, and a NaN double would be called a Number.
ValueKind valueKind(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        return ValueKind::Null;
    case QMetaType::Bool:
    case QMetaType::LongLong:
    case QMetaType::Double:
        return ValueKind::Number;
    case QMetaType::QString:
        return ValueKind::String;
    case QMetaType::QDateTime:
        return ValueKind::Date;
    case QMetaType::QByteArray:
        return ValueKind::Data;
    case QMetaType::QUuid:
        return ValueKind::UUID;
    case QMetaType::QUrl:
        return ValueKind::URL;
    case QMetaType::QVariantList:
        return ValueKind::Collection;
    default:
        break;
    }
    if (v.metaType() == QMetaType::fromType<ManagedObjectID>())
        return ValueKind::Object;
    return ValueKind::Other;
}

// The switch has no default, so a compiler that checks enum switches can point out a type added
// without a kind. The final return serves only values outside the listed types.
ValueKind valueKindForAttributeType(AttributeType type)
{
    switch (type) {
    case AttributeType::String:
        return ValueKind::String;
    case AttributeType::Integer16:
    case AttributeType::Integer32:
    case AttributeType::Integer64:
    case AttributeType::Double:
    case AttributeType::Float:
    case AttributeType::Boolean:
        return ValueKind::Number;
    case AttributeType::Date:
        return ValueKind::Date;
    case AttributeType::URI:
        return ValueKind::URL;
    case AttributeType::Binary:
    case AttributeType::Transformable:
        return ValueKind::Data;
    case AttributeType::UUID:
        return ValueKind::UUID;
    }
    return ValueKind::Other;
}

QMResult<QVariant> valueForAttributeType(const QVariant& input, AttributeType type)
{
    const QVariant value = normalizedValue(input);
    // Null is accepted for every attribute type. Transformable skips the kind check but still gets
    // the normalized value, so a float input comes back as a double.
    if (!value.isValid() || type == AttributeType::Transformable)
        return value;
    const ValueKind kind = valueKind(value);
    auto mismatch = [&] {
        // Both arguments go into one arg call, so a "%2" inside the described value is not taken
        // for a placeholder.
        return objectStoreError(ValueConversionError,
            QStringLiteral("%1 is not a value for an attribute of type %2")
                .arg(describeValue(value), attributeTypeName(type)));
    };
    // Kinds are never converted into each other: the text "12" is refused for an integer attribute
    // rather than parsed. Past this line, the numeric cases can rely on having a qint64, a double
    // or a bool.
    if (valueKindForAttributeType(type) != kind)
        return mismatch();
    switch (type) {
    case AttributeType::Integer16:
    case AttributeType::Integer32:
    case AttributeType::Integer64: {
        if (value.typeId() == QMetaType::Double) {
            const double d = value.toDouble();
            // Only whole doubles within the qint64 range may go on: 3.0 becomes 3, while 3.5 is a
            // mismatch. The upper bound is exclusive because 2^63 is itself a double but one more
            // than the largest qint64. Infinity equals its own trunc and is caught by the range
            // tests.
            if (d != std::trunc(d) || d < -9.2233720368547758e18 || d >= 9.2233720368547758e18)
                return mismatch();
        }
        // A bool also arrives here as a Number, and true becomes 1.
        const qint64 n = value.typeId() == QMetaType::LongLong ? *static_cast<const qint64*>(value.constData())
                                                               : value.toLongLong();
        const qint64 limit = type == AttributeType::Integer16 ? std::numeric_limits<qint16>::max()
            : type == AttributeType::Integer32                ? std::numeric_limits<qint32>::max()
                                                              : std::numeric_limits<qint64>::max();
        // The lower bound is derived from the upper: for Integer16 the limit is 32767, so -32768
        // passes and 40000 is a mismatch. For Integer64, -limit - 1 is exactly the smallest qint64
        // and does not overflow.
        if (n > limit || n < -limit - 1)
            return mismatch();
        return QVariant::fromValue<qint64>(n);
    }
    case AttributeType::Double:
        if (value.typeId() == QMetaType::Double)
            return value;
        return QVariant(value.toDouble());
    case AttributeType::Float:
        // The trip through float drops the digits a float can't hold, while the result stays a
        // canonical double. For example, 16777217 comes back as 16777216.0.
        return QVariant(static_cast<double>(static_cast<float>(value.toDouble())));
    case AttributeType::Boolean:
        if (value.typeId() == QMetaType::Bool)
            return value;
        // Doubles are tested as doubles, so 0.25 is true; an integer step first would make it 0
        // and so false.
        if (value.typeId() == QMetaType::Double)
            return QVariant(value.toDouble() != 0.0);
        return QVariant(value.toLongLong() != 0);
    default:
        return value;
    }
}

// Normalizing first means an int and a qint64 of equal value read the same, and a NaN reads as
// nil.
QString describeValue(const QVariant& input)
{
    const QVariant v = normalizedValue(input);
    switch (valueKind(v)) {
    case ValueKind::Null:
        return QStringLiteral("nil");
    case ValueKind::Number:
        if (v.typeId() == QMetaType::Bool)
            return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        if (v.typeId() == QMetaType::Double) {
            // Keep doubles recognisable next to integers in logs.
            QString text = QString::number(v.toDouble(), 'g', 17);
            // Seventeen digits tell any two different doubles apart. 2.0 prints as "2" and gets
            // ".0" added, 1e+20 is left alone because of its "e", and "inf" because of its "n".
            if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e'))
                && !text.contains(QLatin1Char('n')))
                text += QStringLiteral(".0");
            return text;
        }
        return QString::number(v.toLongLong());
    case ValueKind::String:
        return quoted(v.toString());
    case ValueKind::Date:
        return QStringLiteral("date(%1)").arg(quoted(v.toDateTime().toString(Qt::ISODateWithMs)));
    case ValueKind::Data: {
        const QByteArray bytes = v.toByteArray();
        // At most 32 bytes are shown, as 64 hex digits, so a large blob can't flood a log; the
        // dots mark that more follow.
        QString hex = QString::fromLatin1(bytes.left(32).toHex());
        if (bytes.size() > 32)
            hex += QStringLiteral("...");
        return QStringLiteral("data(<%1>)").arg(hex);
    }
    case ValueKind::UUID:
        return QStringLiteral("uuid(\"%1\")").arg(v.toUuid().toString(QUuid::WithoutBraces));
    case ValueKind::URL:
        return QStringLiteral("url(%1)").arg(quoted(v.toUrl().toString(QUrl::FullyEncoded)));
    case ValueKind::Object:
        return QStringLiteral("object(%1)").arg(v.value<ManagedObjectID>().description());
    case ValueKind::Collection: {
        QStringList parts;
        // Each member is described by the same rules, so nested collections give nested braces,
        // null members read nil, and an empty collection gives {}.
        for (const QVariant& member : v.toList())
            parts.append(describeValue(member));
        return QStringLiteral("{") + parts.join(QStringLiteral(", ")) + QStringLiteral("}");
    }
    case ValueKind::Other:
        break;
    }
    // For other types only the type name is given, not the content.
    return QStringLiteral("<%1>").arg(QString::fromLatin1(v.metaType().name()));
}

} // namespace platform
