// QVariant trees to and from JSON values, with one rule each for null, large integers, non-finite
// numbers and depth.
#include "platform/foundation/Archives/QMVariantJSON.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace {

// The innermost failure travels up unchanged through the enclosing containers, so the attached
// value is the exact element that failed and not the root that was passed in.
QMError variantJSONWriteError(const QString& reason, const QVariant& offendingValue)
{
    QMError error = QMError::withDescription(QMCocoaErrorDomain, QMPropertyListWriteInvalidError, reason);
    error.userInfo().insert(QMVariantJSONOffendingValueKey, offendingValue);
    return error;
}

QMError jsonReadError(const QString& reason)
{
    return QMError::withDescription(QMCocoaErrorDomain, QMPropertyListReadCorruptError, reason);
}

// Walks the tree recursively and stops at the first failure, dropping what was built so far. The
// depth is the number of containers around a value, 0 for the root: a number inside 512 nested
// lists sits at depth 512 and passes, one list more puts it at 513 and fails, in lenient mode too.
QMResult<nlohmann::json> variantJSON(const QVariant& value, int depth, bool lenient)
{
    if (depth > QMVariantJSONMaximumDepth)
        return variantJSONWriteError(QStringLiteral("JSON nesting is too deep"), value);
    if (!value.isValid())
        return nlohmann::json(nullptr);
    switch (value.metaType().id()) {
    case QMetaType::Nullptr:
        return nlohmann::json(nullptr);
    case QMetaType::Bool:
        return nlohmann::json(value.toBool());
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return nlohmann::json(value.toLongLong());
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return nlohmann::json(value.toULongLong());
    case QMetaType::Float:
    case QMetaType::Double: {
        // JSON has no spelling for NaN or infinities.
        const double number = value.toDouble();
        // This test has to come before the strict one below, which would otherwise turn a lenient
        // NaN into an error and lose the whole tree.
        if (!std::isfinite(number) && lenient)
            return nlohmann::json(nullptr);
        if (!std::isfinite(number))
            return variantJSONWriteError(QStringLiteral("Invalid number value (%1) in JSON write").arg(number), value);
        return nlohmann::json(number);
    }
    case QMetaType::QString:
        return nlohmann::json(value.toString().toStdString());
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        nlohmann::json array = nlohmann::json::array();
        for (const QVariant& element : value.toList()) {
            QMResult<nlohmann::json> converted = variantJSON(element, depth + 1, lenient);
            if (!converted)
                return converted.error();
            array.push_back(std::move(*converted));
        }
        return array;
    }
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        nlohmann::json object = nlohmann::json::object();
        // A hash is converted to a map here, so one loop serves both types.
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            QMResult<nlohmann::json> converted = variantJSON(it.value(), depth + 1, lenient);
            if (!converted)
                return converted.error();
            object[it.key().toStdString()] = std::move(*converted);
        }
        return object;
    }
    default:
        // A type that QVariant cannot turn into text gives an empty string here, not a failure.
        if (lenient)
            return nlohmann::json(value.toString().toStdString());
        return variantJSONWriteError(
            QStringLiteral("Invalid type in JSON write (%1)").arg(QString::fromLatin1(value.metaType().name())), value);
    }
}

// One body for both the sorted and the insertion-ordered JSON type; they share the same value_t
// enumeration, so the case labels fit either. Depth counts as in variantJSON, from 0 at the root.
template <typename Json> QMResult<QVariant> jsonVariant(const Json& json, int depth, int maximumDepth)
{
    if (depth > maximumDepth)
        return jsonReadError(QStringLiteral("JSON nesting is too deep"));
    switch (json.type()) {
    case nlohmann::json::value_t::null:
        return QVariant::fromValue(nullptr);
    case nlohmann::json::value_t::boolean:
        return QVariant(json.template get<bool>());
    case nlohmann::json::value_t::number_integer:
        return QVariant::fromValue<qint64>(json.template get<qint64>());
    // The parser stores every non-negative integer as unsigned, so a plain 5 read from text
    // arrives here and is narrowed to qint64. 9223372036854775807 still narrows;
    // 9223372036854775808 stays quint64.
    case nlohmann::json::value_t::number_unsigned: {
        const auto number = json.template get<quint64>();
        if (number > static_cast<quint64>(std::numeric_limits<qint64>::max()))
            return QVariant::fromValue<quint64>(number);
        return QVariant::fromValue<qint64>(static_cast<qint64>(number));
    }
    case nlohmann::json::value_t::number_float:
        return QVariant(json.template get<double>());
    case nlohmann::json::value_t::string:
        return QVariant(QString::fromStdString(json.template get_ref<const std::string&>()));
    case nlohmann::json::value_t::array: {
        QVariantList list;
        list.reserve(static_cast<qsizetype>(json.size()));
        for (const Json& element : json) {
            QMResult<QVariant> converted = jsonVariant(element, depth + 1, maximumDepth);
            if (!converted)
                return converted.error();
            list.append(std::move(*converted));
        }
        return QVariant(list);
    }
    case nlohmann::json::value_t::object: {
        // QVariantMap sorts by key, so the insertion order of an ordered_json object does not
        // survive the conversion.
        QVariantMap map;
        for (auto it = json.begin(); it != json.end(); ++it) {
            QMResult<QVariant> converted = jsonVariant(it.value(), depth + 1, maximumDepth);
            if (!converted)
                return converted.error();
            map.insert(QString::fromStdString(it.key()), std::move(*converted));
        }
        return QVariant(map);
    }
    default:
        // Binary values and discarded parses are no JSON text.
        return jsonReadError(QStringLiteral("The value is not JSON"));
    }
}

} // namespace

QMResult<nlohmann::json> qm_JSONFromVariant(const QVariant& value)
{
    return variantJSON(value, 0, false);
}

QMResult<nlohmann::json> qm_LenientJSONFromVariant(const QVariant& value)
{
    return variantJSON(value, 0, true);
}

QMResult<QVariant> qm_VariantFromJSON(const nlohmann::json& json, int maximumDepth)
{
    return jsonVariant(json, 0, maximumDepth);
}

QMResult<QVariant> qm_VariantFromJSON(const nlohmann::ordered_json& json, int maximumDepth)
{
    return jsonVariant(json, 0, maximumDepth);
}

QMResult<nlohmann::json> qm_ParseJSON(const QByteArray& text, int maximumDepth)
{
    // Counting brackets outside strings first keeps hostile nesting away
    // from the parser and from everything that walks the result.
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            // The character after a backslash is passed over whatever it is, so an escaped quote
            // does not end the string and a bracket following it is still text, not nesting.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // Brackets count containers from 1 while the converters count depth from 0, hence the
            // extra one. With a maximum of 0, "[]" passes both; "[1]" passes here, but
            // qm_VariantFromJSON refuses it because the 1 sits at depth 1.
            if (++depth > maximumDepth + 1)
                return jsonReadError(QStringLiteral("JSON nesting is too deep"));
        } else if (c == ']' || c == '}') {
            // A stray closing bracket, as in "][", takes the count below zero. The parser refuses
            // such text at that bracket, before it reaches what follows.
            --depth;
        }
    }
    // The final false turns exceptions off: a syntax error, empty text included, gives a discarded
    // value, which must be tested for before the result is used.
    nlohmann::json json = nlohmann::json::parse(text.cbegin(), text.cend(), nullptr, false);
    if (json.is_discarded())
        return jsonReadError(QStringLiteral("The data couldn't be read because it isn't in the correct format."));
    return json;
}

QMResult<QVariant> qm_VariantFromJSONText(const QByteArray& text, int maximumDepth)
{
    const QMResult<nlohmann::json> json = qm_ParseJSON(text, maximumDepth);
    if (!json)
        return json.error();
    return qm_VariantFromJSON(*json, maximumDepth);
}

QByteArray qm_CompactJSONText(const nlohmann::json& json)
{
    return QByteArray::fromStdString(json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

QByteArray qm_CompactJSONText(const nlohmann::ordered_json& json)
{
    return QByteArray::fromStdString(json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

bool qm_JSONEqual(const nlohmann::json& a, const nlohmann::json& b)
{
    // is_number_integer() is true for signed and unsigned storage alike, so this picks pairs
    // stored differently. A 5 built from an int is signed and a parsed 5 is unsigned: they are
    // equal, since the signed one is not negative and the cast is then exact.
    if (a.is_number_integer() && b.is_number_integer() && a.is_number_unsigned() != b.is_number_unsigned()) {
        const qint64 signedValue = a.is_number_unsigned() ? b.get<qint64>() : a.get<qint64>();
        const quint64 unsignedValue = a.is_number_unsigned() ? a.get<quint64>() : b.get<quint64>();
        return signedValue >= 0 && static_cast<quint64>(signedValue) == unsignedValue;
    }
    // Containers are walked here and not left to ==, which would compare the integers nested in
    // them by nlohmann's own cast.
    if (a.is_array() && b.is_array()) {
        if (a.size() != b.size())
            return false;
        for (size_t index = 0; index < a.size(); ++index) {
            if (!qm_JSONEqual(a[index], b[index]))
                return false;
        }
        return true;
    }
    if (a.is_object() && b.is_object()) {
        if (a.size() != b.size())
            return false;
        // Keys are unique and the sizes match, so finding every key of a in b is enough; b needs
        // no second pass.
        for (auto it = a.begin(); it != a.end(); ++it) {
            const auto other = b.find(it.key());
            if (other == b.end() || !qm_JSONEqual(it.value(), *other))
                return false;
        }
        return true;
    }
    // Reached by scalars and by values of different kinds. An integer against a floating-point
    // number is compared as double.
    return a == b;
}
