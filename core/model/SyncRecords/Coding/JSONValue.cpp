// JSON values: their kinds and typed accessors, conversion from platform values, comparison and
// coding.
#include "core/model/SyncRecords/Coding/JSONValue.h"

#include "core/model/SyncRecords/Coding/QMJSONDecoding.h"
#include "core/model/SyncRecords/Coding/QMJSONEncoding.h"
#include "platform/foundation/Archives/QMVariantJSON.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <limits>

// GCC 12 reports the variant's inactive members as maybe-uninitialized when
// values of several kinds are returned from one switch; they never are.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

QMError JSONValue::error(JSONError code, const QVariant& offendingValue)
{
    switch (code) {
    case JSONError::valueIsNotJSON:
        break;
    }
    QMError result = QMError::withDescription(JSONErrorDomain, code, QStringLiteral("The value is not JSON."));
    // Without an offending value the key is left out of the user info, so readers must expect it
    // to be missing.
    if (offendingValue.isValid())
        result.userInfo().insert(JSONErrorValueKey, offendingValue);
    return result;
}

JSONValue::Kind JSONValue::kind() const
{
    // The numbers are positions in the storage variant, and the typed accessors use the same ones.
    // Reordering the variant's alternatives means changing both places.
    switch (m_storage.index()) {
    case 1:
        return Kind::integer;
    case 2:
        return Kind::floatingPoint;
    case 3:
        return Kind::string;
    case 4:
        return Kind::boolean;
    case 5:
        return Kind::array;
    case 6:
        return Kind::object;
    default:
        return Kind::null;
    }
}

std::optional<qint64> JSONValue::integerValue() const
{
    // Accessors don't convert between kinds: a value holding the integer 3 answers here but gives
    // nothing from floatingPointValue, and 3.0 does the reverse.
    if (const qint64* value = std::get_if<1>(&m_storage))
        return *value;
    return std::nullopt;
}

std::optional<double> JSONValue::floatingPointValue() const
{
    if (const double* value = std::get_if<2>(&m_storage))
        return *value;
    return std::nullopt;
}

std::optional<QString> JSONValue::stringValue() const
{
    if (const QString* value = std::get_if<3>(&m_storage))
        return *value;
    return std::nullopt;
}

std::optional<bool> JSONValue::boolValue() const
{
    if (const bool* value = std::get_if<4>(&m_storage))
        return *value;
    return std::nullopt;
}

QVariant JSONValue::rawValue() const
{
    // The tree was bounded when it was read; one built in code is walked as
    // deep as it goes, as toJSON already did.
    QMResult<QVariant> plain = qm_VariantFromJSON(toJSON(), std::numeric_limits<int>::max());
    // A failed conversion gives a QVariant holding nullptr, which is still a valid QVariant,
    // unlike a default-constructed one.
    return plain ? *plain : QVariant::fromValue(nullptr);
}

QMResult<JSONValue> JSONValue::fromPlatformValue(const QVariant& value)
{
    const QMResult<nlohmann::json> json = qm_JSONFromVariant(value);
    // Passes on the inner value that the conversion refused, so the error points at the culprit
    // and not at the whole container.
    if (!json)
        return error(JSONError::valueIsNotJSON, json.error().userInfo().value(QMVariantJSONOffendingValueKey));
    // Unsigned values beyond qint64 become floating-point numbers.
    std::optional<JSONValue> converted = fromJSON(*json, 0, false);
    // Here no single part is known to be at fault, so the error carries the complete input.
    if (!converted)
        return error(JSONError::valueIsNotJSON, value);
    return std::move(*converted);
}

namespace {

// The platform parser's rules: the top level is an array or an object.
// Depth is judged by fromJSON, which refuses too deep a tree as not JSON.
QMResult<nlohmann::json> parseJSONContainer(const QByteArray& data)
{
    QMResult<nlohmann::json> json = qm_ParseJSON(data, std::numeric_limits<int>::max() - 1);
    if (!json)
        return json;
    // A lone scalar such as 42 parses as JSON but is refused here with the corrupt-data error.
    if (!json->is_array() && !json->is_object())
        return QMError::withDescription(QMCocoaErrorDomain, QMPropertyListReadCorruptError,
            QStringLiteral("JSON text did not start with array or object."));
    return json;
}

} // namespace

QMResult<JSONValue> JSONValue::fromData(const QByteArray& data)
{
    QMResult<nlohmann::json> json = parseJSONContainer(data);
    if (!json)
        return json.error();
    // The true flag turns whole-number floats into integers, so the text [1.0] reads as the
    // integer 1. The conversion from platform values passes false and keeps 1.0 as floating point.
    std::optional<JSONValue> value = fromJSON(*json, 0, true);
    if (!value)
        return error(JSONError::valueIsNotJSON);
    return *value;
}

std::optional<JSONValue> JSONValue::member(const QString& key) const
{
    // A value that isn't an object and a missing key both answer nothing. A key whose value is
    // JSON null answers a null JSONValue, so the two cases can be told apart.
    const Object* members = objectValue();
    if (!members)
        return std::nullopt;
    auto it = members->find(key);
    if (it == members->end())
        return std::nullopt;
    return it->second;
}

std::optional<JSONValue> JSONValue::at(qsizetype index) const
{
    const Array* elements = arrayValue();
    // With three elements, 0 to 2 are accepted; a negative index is refused and doesn't count from
    // the end.
    if (!elements || index < 0 || index >= static_cast<qsizetype>(elements->size()))
        return std::nullopt;
    return (*elements)[static_cast<size_t>(index)];
}

nlohmann::ordered_json JSONValue::toJSON() const
{
    // Each dereference below relies on kind(), which guarantees that the matching accessor has a
    // value. Nested values recurse without a depth limit.
    switch (kind()) {
    case Kind::integer:
        return *integerValue();
    case Kind::floatingPoint:
        return *floatingPointValue();
    case Kind::string:
        return stringValue()->toStdString();
    case Kind::boolean:
        return *boolValue();
    case Kind::array: {
        // Made as an array explicitly because a default ordered_json is null, and an empty array
        // would otherwise be written as null. The object case below needs the same.
        nlohmann::ordered_json elements = nlohmann::ordered_json::array();
        for (const JSONValue& element : *arrayValue())
            elements.push_back(element.toJSON());
        return elements;
    }
    case Kind::object: {
        nlohmann::ordered_json members = nlohmann::ordered_json::object();
        for (const auto& [key, element] : *objectValue())
            members[key.toStdString()] = element.toJSON();
        return members;
    }
    case Kind::null:
        break;
    }
    return nullptr;
}

std::optional<JSONValue> JSONValue::fromJSON(const nlohmann::json& json)
{
    return fromJSON(json, 0, false);
}

std::optional<JSONValue> JSONValue::fromJSON(const nlohmann::json& json, int depth, bool wireNumbers)
{
    // The top level is depth 0 and each nesting adds one, so a value at exactly maximumDepth is
    // still accepted. One refused value deeper down makes every enclosing call answer nothing, so
    // no partial tree comes out.
    if (depth > maximumDepth)
        return std::nullopt;
    switch (json.type()) {
    case nlohmann::json::value_t::null:
        return JSONValue();
    case nlohmann::json::value_t::boolean:
        return boolean(json.get<bool>());
    case nlohmann::json::value_t::number_integer:
        return integer(json.get<qint64>());
    case nlohmann::json::value_t::number_unsigned: {
        const auto unsignedValue = json.get<std::uint64_t>();
        // 9223372036854775807 still fits and stays an integer; 9223372036854775808 becomes a
        // double, which can lose low digits for values of this size.
        if (unsignedValue > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max()))
            return floatingPoint(static_cast<double>(unsignedValue));
        return integer(static_cast<qint64>(unsignedValue));
    }
    case nlohmann::json::value_t::number_float: {
        const double number = json.get<double>();
        // 2.0 becomes the integer 2, while 2.5 stays floating point. The lower bound is included
        // because -2^63 fits in qint64; the upper one is excluded because 2^63 doesn't, and
        // casting it would be undefined. Infinity passes the trunc test but fails the range, and
        // NaN fails the first comparison.
        if (wireNumbers && std::trunc(number) == number && number >= -9223372036854775808.0
            && number < 9223372036854775808.0)
            return integer(static_cast<qint64>(number));
        return floatingPoint(number);
    }
    case nlohmann::json::value_t::string:
        return string(QString::fromStdString(json.get_ref<const std::string&>()));
    case nlohmann::json::value_t::array: {
        Array elements;
        elements.reserve(json.size());
        for (const nlohmann::json& element : json) {
            // The number rule travels down with the depth, so nested numbers are treated like
            // those at the top.
            std::optional<JSONValue> converted = fromJSON(element, depth + 1, wireNumbers);
            if (!converted)
                return std::nullopt;
            elements.push_back(std::move(*converted));
        }
        return array(std::move(elements));
    }
    case nlohmann::json::value_t::object: {
        Object members;
        for (auto it = json.begin(); it != json.end(); ++it) {
            std::optional<JSONValue> converted = fromJSON(it.value(), depth + 1, wireNumbers);
            if (!converted)
                return std::nullopt;
            members.insert_or_assign(QString::fromStdString(it.key()), std::move(*converted));
        }
        return object(std::move(members));
    }
    default:
        // Binary values and discarded parses are not JSON text.
        return std::nullopt;
    }
}

QMResult<JSONObject> JSONObject::make(const QVariantMap& dictionary)
{
    QMResult<JSONValue> converted = JSONValue::fromPlatformValue(QVariant(dictionary));
    if (!converted)
        return converted.error();
    // The dereference relies on a QVariantMap converting to a JSON object, so objectValue() isn't
    // null after a successful conversion.
    return JSONObject(*converted->objectValue());
}

std::optional<JSONValue> JSONObject::value(const QString& key) const
{
    const auto it = m_values.find(key);
    if (it == m_values.end())
        return std::nullopt;
    return it->second;
}

QVariantMap JSONObject::rawValue() const
{
    // If the conversion fails, the null variant it answers turns into an empty map here.
    return JSONValue::object(m_values).rawValue().toMap();
}

nlohmann::ordered_json JSONObject::toJSON() const
{
    return JSONValue::object(m_values).toJSON();
}

std::optional<JSONObject> JSONObject::fromJSON(const nlohmann::json& json)
{
    if (!json.is_object())
        return std::nullopt;
    // Uses the overload that keeps whole-number floats: 1.0 stays floating point here, whereas
    // fromData gives the integer 1.
    std::optional<JSONValue> converted = JSONValue::fromJSON(json);
    if (!converted)
        return std::nullopt;
    return JSONObject(*converted->objectValue());
}

QMResult<JSONObject> JSONObject::fromData(const QByteArray& data)
{
    QMResult<nlohmann::json> json = parseJSONContainer(data);
    if (!json)
        return json.error();
    std::optional<JSONValue> value = JSONValue::fromJSON(*json, 0, true);
    // Too deep a tree carries no value: printing it back would recurse as
    // deep as the hostile input.
    if (!value || !value->objectValue())
        return JSONValue::error(JSONValue::JSONError::valueIsNotJSON, value ? value->rawValue() : QVariant());
    return JSONObject(*value->objectValue());
}

QMResult<JSONObject> JSONObject::fromText(const QString& text)
{
    return fromData(text.toUtf8());
}

void JSONObject::set(const QString& key, std::optional<JSONValue> value)
{
    // An absent optional removes the key, and does nothing if the key isn't there. To store a JSON
    // null, pass a JSONValue of kind null.
    if (value)
        m_values.insert_or_assign(key, std::move(*value));
    else
        m_values.erase(key);
}

QStringList JSONObject::keys() const
{
    // The keys come out in the map's order, not in the order they were set.
    QStringList keys;
    for (const auto& [key, value] : m_values)
        keys.append(key);
    return keys;
}

QString JSONObject::description() const
{
    return JSONValue::object(m_values).description();
}

// ---- Text form -------------------------------------------------------------------

namespace {

QString jsonDoubleText(double value)
{
    char buffer[64];
    // Without a precision, to_chars writes the shortest text that reads back as the same double,
    // so 0.1 gives 0.1 and not a long run of digits.
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (ec != std::errc())
        return QString::number(value, 'g', 17);
    QString text = QString::fromLatin1(buffer, end - buffer);
    // Keeps a floating-point number recognisable: 3.0 comes out of to_chars as 3 and gets .0
    // added. Text with an exponent, such as 1e+30, is left alone, and the test for n spares nan
    // and inf.
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')) && !text.contains(QLatin1String("n")))
        text += QStringLiteral(".0");
    return text;
}

} // namespace

QString JSONValue::description() const
{
    return description(0);
}

QString JSONValue::description(int indent) const
{
    switch (kind()) {
    case Kind::integer:
        return QString::number(*integerValue());
    case Kind::floatingPoint:
        return jsonDoubleText(*floatingPointValue());
    case Kind::string:
        return QLatin1Char('"') + *stringValue() + QLatin1Char('"');
    case Kind::boolean:
        return *boolValue() ? QStringLiteral("true") : QStringLiteral("false");
    case Kind::null:
        return QStringLiteral("null");
    case Kind::array: {
        QStringList elements;
        // An array stays on one line and adds no indent of its own, so an object inside it lines
        // up with whatever encloses the array.
        for (const JSONValue& element : *arrayValue())
            elements.append(element.description(indent));
        return QLatin1Char('[') + elements.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    case Kind::object: {
        QStringList entries;
        // The nested value is described two columns deeper, matching the padding its entry gets
        // below.
        for (const auto& [key, value] : *objectValue())
            entries.append(QLatin1Char('"') + key + QStringLiteral("\": ") + value.description(indent + 2));
        // One member gives { "a": 1 } on a single line; no members give two braces with two spaces
        // between them.
        if (entries.size() < 2)
            return QStringLiteral("{ ") + entries.join(QStringLiteral(", ")) + QStringLiteral(" }");
        const QString padding(indent + 2, QLatin1Char(' '));
        // Only the first line of an entry needs padding, because the later lines of a nested
        // object were already indented when it was described.
        for (QString& entry : entries)
            entry.prepend(padding);
        // Entries are compared as whole texts, closing quote included, so the order can differ
        // from the map's: "a b" comes before "a", since a space sorts before a quote.
        entries.sort();
        // At indent 0, members a and b give an opening brace, two lines indented by two spaces
        // with a comma after the first, and a closing brace in column 0.
        return QStringLiteral("{\n") + entries.join(QStringLiteral(",\n")) + QLatin1Char('\n')
            + QString(indent, QLatin1Char(' ')) + QLatin1Char('}');
    }
    }
    return QString();
}

// ---- Hash ------------------------------------------------------------------------

size_t qHash(const JSONValue& value, size_t seed)
{
    // The leading number differs by kind, so the integer 1, the double 1.0 and true don't feed the
    // same input to the hash.
    switch (value.kind()) {
    case JSONValue::Kind::integer:
        return qHashMulti(seed, 0, *value.integerValue());
    case JSONValue::Kind::floatingPoint: {
        double number = *value.floatingPointValue();
        // The comparison is true for -0.0 as well, and the assignment then drops its sign.
        if (number == 0)
            number = 0; // -0.0 hashes as 0.0
        return qHashMulti(seed, 1, number);
    }
    case JSONValue::Kind::string:
        return qHashMulti(seed, 2, *value.stringValue());
    case JSONValue::Kind::boolean:
        return qHashMulti(seed, 3, *value.boolValue());
    case JSONValue::Kind::null:
        return qHashMulti(seed, 4);
    case JSONValue::Kind::array: {
        // Each element's hash becomes the seed for the next, which makes the result depend on
        // order. Mixing in the size also sets an empty array apart from the bare seed.
        size_t hash = qHashMulti(seed, 5, value.arrayValue()->size());
        for (const JSONValue& element : *value.arrayValue())
            hash = qHash(element, hash);
        return hash;
    }
    case JSONValue::Kind::object: {
        // The map is ordered by key, so the order of insertion never shows.
        size_t hash = qHashMulti(seed, 6);
        // The key is hashed first and its result seeds the value's hash, which ties each value to
        // its own key.
        for (const auto& [key, element] : *value.objectValue())
            hash = qHash(element, qHash(key, hash));
        return hash;
    }
    }
    return seed;
}

size_t qHash(const JSONObject& object, size_t seed)
{
    // Wrapping the members gives an object the same hash as a JSONValue holding those members, for
    // the same seed.
    return qHash(JSONValue::object(object.values()), seed);
}

// ---- Coding ----------------------------------------------------------------------

void JSONValue::decodeJSON(QMJSONValueDecoder& decoder)
{
    // Applies the same whole-number rule as fromData, so 1.0 decodes to an integer here too.
    std::optional<JSONValue> value = fromJSON(decoder.json(), 0, true);
    // Too deep a tree ends here as well as a non-JSON type. The current value is replaced only
    // after this check, so a failed decode leaves it unchanged.
    if (!value) {
        decoder.fail(QMJSONCodingError::typeMismatch(
            QStringLiteral("JSONValue"), decoder.codingPath(), QStringLiteral("Value is not a JSON type")));
        return;
    }
    *this = std::move(*value);
}

void JSONValue::encodeJSON(QMJSONValueEncoder& encoder) const
{
    // JSON has no text for NaN or infinities: such a value fails like any
    // other non-finite number.
    std::function<bool(const JSONValue&)> finite = [&](const JSONValue& value) {
        if (const std::optional<double> number = value.floatingPointValue())
            return std::isfinite(*number);
        // The lambda calls itself through the captured std::function, so one non-finite number at
        // any level fails the whole tree.
        if (const Array* elements = value.arrayValue())
            return std::all_of(elements->begin(), elements->end(), finite);
        if (const Object* members = value.objectValue())
            return std::all_of(
                members->begin(), members->end(), [&](const auto& member) { return finite(member.second); });
        return true;
    };
    // The tree is checked before anything is encoded, so no partial value is written. Handing over
    // a NaN lets the encoder raise its own failure for non-finite numbers under the name
    // JSONValue.
    if (!finite(*this)) {
        encoder.encodeDouble(std::numeric_limits<double>::quiet_NaN(), QStringLiteral("JSONValue"));
        return;
    }
    encoder.encodeJSON(toJSON());
}

void JSONObject::decodeJSON(QMJSONValueDecoder& decoder)
{
    // Checked first so that an array or scalar is reported as a type mismatch; the failure further
    // down is then left for an object whose contents can't be converted, such as one nested too
    // deeply.
    if (!decoder.json().is_object()) {
        decoder.failTypeMismatch(QStringLiteral("JSONObject"));
        return;
    }
    std::optional<JSONValue> value = JSONValue::fromJSON(decoder.json(), 0, true);
    std::optional<JSONObject> object;
    if (value && value->objectValue())
        object = JSONObject(*value->objectValue());
    if (!object) {
        decoder.fail(QMJSONCodingError::typeMismatch(
            QStringLiteral("JSONObject"), decoder.codingPath(), QStringLiteral("Value is not a JSON type")));
        return;
    }
    *this = std::move(*object);
}

void JSONObject::encodeJSON(QMJSONValueEncoder& encoder) const
{
    // Going through JSONValue applies its non-finite check to the members as well.
    JSONValue::object(m_values).encodeJSON(encoder);
}
