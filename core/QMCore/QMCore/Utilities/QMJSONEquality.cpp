/*
 * Compares JSON-like values by content rather than by C++ type. Each QVariant is sorted into a
 * kind; numbers compare across their kinds, other values need the same kind, and lists and maps
 * recurse through JSONValuesAreEqual. Comparing JSON text is a separate path that parses both
 * strings with nlohmann::json and relies on that library's equality.
 */
#include "QMCore/Utilities/QMJSONEquality.h"

#include <QVariantHash>
#include <QVariantList>

#include <nlohmann/json.hpp>

namespace {

// Signed and unsigned integers are kept apart because neither 64-bit type can hold the other's
// whole range.
enum class Kind { null, boolean, integer, unsignedInteger, floating, string, list, map, other };

Kind kindOf(const QVariant& value)
{
    // A null QString counts as a string, so it equals "" and differs from JSON null.
    if (!value.isValid() || value.isNull())
        return value.typeId() == QMetaType::QString ? Kind::string : Kind::null;
    switch (value.typeId()) {
    case QMetaType::Nullptr:
        return Kind::null;
    case QMetaType::Bool:
        return Kind::boolean;
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::SChar:
        return Kind::integer;
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar:
        return Kind::unsignedInteger;
    case QMetaType::Double:
    case QMetaType::Float:
        return Kind::floating;
    case QMetaType::QString:
        return Kind::string;
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
        return Kind::list;
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash:
        return Kind::map;
    default:
        return Kind::other;
    }
}

bool isNumber(Kind kind)
{
    return kind == Kind::integer || kind == Kind::unsignedInteger || kind == Kind::floating;
}

bool numbersAreEqual(const QVariant& a, Kind ka, const QVariant& b, Kind kb)
{
    // One floating operand is enough to compare both as doubles, so integer 3 equals 3.0.
    if (ka == Kind::floating || kb == Kind::floating)
        return a.toDouble() == b.toDouble();
    if (ka == kb)
        return ka == Kind::integer ? a.toLongLong() == b.toLongLong() : a.toULongLong() == b.toULongLong();
    const qlonglong signedValue = ka == Kind::integer ? a.toLongLong() : b.toLongLong();
    const qulonglong unsignedValue = ka == Kind::integer ? b.toULongLong() : a.toULongLong();
    // The sign is checked before the cast: -1 would otherwise become 18446744073709551615 and
    // equal the largest unsigned value.
    return signedValue >= 0 && qulonglong(signedValue) == unsignedValue;
}

template <typename Map>
bool mapsAreEqual(const Map& a, const Map& b)
{
    // With equal sizes and unique keys, finding each key of `a` in `b` is enough; `b` cannot hold
    // an extra one.
    if (a.size() != b.size())
        return false;
    for (auto it = a.constBegin(); it != a.constEnd(); ++it) {
        const auto other = b.constFind(it.key());
        // The end check tells a missing key from a key that holds null.
        if (other == b.constEnd() || !JSONValuesAreEqual(it.value(), other.value()))
            return false;
    }
    return true;
}

} // namespace

bool JSONValuesAreEqual(const QVariant& a, const QVariant& b)
{
    const Kind ka = kindOf(a);
    const Kind kb = kindOf(b);
    // Numbers must be handled before the kinds are compared, since a signed 1 and an unsigned 1
    // differ in kind. Booleans are not numbers here, so true does not equal 1.
    if (isNumber(ka) && isNumber(kb))
        return numbersAreEqual(a, ka, b, kb);
    if (ka != kb)
        return false;
    switch (ka) {
    case Kind::null:
        return true;
    case Kind::boolean:
        return a.toBool() == b.toBool();
    case Kind::string:
        return a.toString() == b.toString();
    case Kind::list: {
        // toList() brings QStringList and QVariantList to one type, so they can be equal; element
        // order counts.
        const QVariantList la = a.toList();
        const QVariantList lb = b.toList();
        if (la.size() != lb.size())
            return false;
        for (qsizetype i = 0; i < la.size(); ++i) {
            if (!JSONValuesAreEqual(la[i], lb[i]))
                return false;
        }
        return true;
    }
    case Kind::map:
        if (a.typeId() == QMetaType::QVariantHash && b.typeId() == QMetaType::QVariantHash)
            return mapsAreEqual(a.toHash(), b.toHash());
        // A mixed pair is converted to sorted maps, so a hash and a map with the same entries are
        // equal.
        return mapsAreEqual(a.toMap(), b.toMap());
    default:
        return a == b;
    }
}

bool JSONDictsAreEqual(const std::optional<QVariantMap>& a, const std::optional<QVariantMap>& b)
{
    // Two absent dictionaries are equal, but an absent one differs from an empty one.
    if (!a && !b)
        return true;
    if (!a || !b)
        return false;
    return mapsAreEqual(*a, *b);
}

bool isEqualToJSON(const QString& text, const std::optional<QString>& other)
{
    if (!other)
        return false;
    // Identical text is equal even when it is not valid JSON; different texts must both parse.
    if (text == *other)
        return true;
    // The last argument turns exceptions off, so bad input yields a discarded value, tested below.
    // Parsing removes differences in spacing and key order: {"a":1,"b":2} equals {"b":2, "a":1}.
    const nlohmann::json left = nlohmann::json::parse(text.toStdString(), nullptr, false);
    const nlohmann::json right = nlohmann::json::parse(other->toStdString(), nullptr, false);
    if (left.is_discarded() || right.is_discarded())
        return false;
    // nlohmann compares integers and floating-point numbers by value.
    return left == right;
}
