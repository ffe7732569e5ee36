#include "QMCore/WebRecords/JSONValue.h"

#include "QMCore/Product/QMVariantJSON.h"

#include <nlohmann/json.hpp>

#include <limits>

// GCC 12 reports the variant's inactive members as maybe-uninitialized when
// values of several kinds are returned from one switch; they never are.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

QMError JSONValue::error(JSONError code)
{
    switch (code) {
    case JSONError::valueIsNotJSON:
        break;
    }
    return QMError::withDescription(JSONErrorDomain, static_cast<int>(code), QStringLiteral("The value is not JSON."));
}

JSONValue::Kind JSONValue::kind() const
{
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
    switch (kind()) {
    case Kind::integer:
        return QVariant::fromValue(*integerValue());
    case Kind::floatingPoint:
        return QVariant(*floatingPointValue());
    case Kind::string:
        return QVariant(*stringValue());
    case Kind::boolean:
        return QVariant(*boolValue());
    case Kind::array: {
        QVariantList list;
        for (const JSONValue& element : *arrayValue())
            list.append(element.rawValue());
        return list;
    }
    case Kind::object: {
        QVariantMap map;
        for (const auto& [key, element] : *objectValue())
            map.insert(key, element.rawValue());
        return map;
    }
    case Kind::null:
        break;
    }
    return QVariant::fromValue(nullptr);
}

QMResult<JSONValue> JSONValue::fromPlatformValue(const QVariant& value)
{
    // Unsigned values beyond qint64 come back from fromJSON() as
    // floating-point numbers.
    const QMResult<nlohmann::json> json = qm_JSONFromVariant(value);
    if (!json)
        return error(JSONError::valueIsNotJSON);
    std::optional<JSONValue> converted = fromJSON(*json);
    if (!converted)
        return error(JSONError::valueIsNotJSON);
    return *converted;
}

nlohmann::ordered_json JSONValue::toJSON() const
{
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

std::optional<JSONValue> JSONValue::fromJSON(const nlohmann::json& json) { return fromJSON(json, 0); }

std::optional<JSONValue> JSONValue::fromJSON(const nlohmann::json& json, int depth)
{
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
        if (unsignedValue > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max()))
            return floatingPoint(static_cast<double>(unsignedValue));
        return integer(static_cast<qint64>(unsignedValue));
    }
    case nlohmann::json::value_t::number_float:
        return floatingPoint(json.get<double>());
    case nlohmann::json::value_t::string:
        return string(QString::fromStdString(json.get_ref<const std::string&>()));
    case nlohmann::json::value_t::array: {
        Array elements;
        elements.reserve(json.size());
        for (const nlohmann::json& element : json) {
            std::optional<JSONValue> converted = fromJSON(element, depth + 1);
            if (!converted)
                return std::nullopt;
            elements.push_back(std::move(*converted));
        }
        return array(std::move(elements));
    }
    case nlohmann::json::value_t::object: {
        Object members;
        for (auto it = json.begin(); it != json.end(); ++it) {
            std::optional<JSONValue> converted = fromJSON(it.value(), depth + 1);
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
    return JSONObject(*converted->objectValue());
}

std::optional<JSONValue> JSONObject::value(const QString& key) const
{
    const auto it = m_values.find(key);
    if (it == m_values.end())
        return std::nullopt;
    return it->second;
}

QVariantMap JSONObject::rawValue() const { return JSONValue::object(m_values).rawValue().toMap(); }

nlohmann::ordered_json JSONObject::toJSON() const { return JSONValue::object(m_values).toJSON(); }

std::optional<JSONObject> JSONObject::fromJSON(const nlohmann::json& json)
{
    if (!json.is_object())
        return std::nullopt;
    std::optional<JSONValue> converted = JSONValue::fromJSON(json);
    if (!converted)
        return std::nullopt;
    return JSONObject(*converted->objectValue());
}
