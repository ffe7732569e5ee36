#pragma once
// JSON values of web records and of the attribute dictionaries that embedded
// objects carry: a value is an integer, a floating-point number, a string, a
// bool, an array, an object or null, and is written and read as that plain
// JSON value. Values compare by value (an integer never equals a
// floating-point number; object key order carries no meaning).

#include "qmcoremodel_export.h"
#include "core/model/SyncRecords/Coding/QMJSONCoding.h"
#include "platform/foundation/QMError.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <nlohmann/json_fwd.hpp>

#include <map>
#include <optional>
#include <variant>
#include <vector>

inline const QString JSONErrorValueKey = QStringLiteral("JSONValueOffendingValue");

class QMCOREMODEL_EXPORT JSONValue {
public:
    enum class Kind { integer, floatingPoint, string, boolean, array, object, null };

    // The error of turning platform values into JSON values; the value that
    // failed is under JSONErrorValueKey.
    enum class JSONError : int { valueIsNotJSON = 0 };
    static QMError error(JSONError code, const QVariant& offendingValue = QVariant());

    using Array = std::vector<JSONValue>;
    using Object = std::map<QString, JSONValue>;

    JSONValue() = default; // null
    static JSONValue integer(qint64 value) { return JSONValue(Storage(std::in_place_index<1>, value)); }
    static JSONValue floatingPoint(double value) { return JSONValue(Storage(std::in_place_index<2>, value)); }
    static JSONValue string(const QString& value) { return JSONValue(Storage(std::in_place_index<3>, value)); }
    static JSONValue boolean(bool value) { return JSONValue(Storage(std::in_place_index<4>, value)); }
    static JSONValue array(Array value) { return JSONValue(Storage(std::in_place_index<5>, std::move(value))); }
    static JSONValue object(Object value) { return JSONValue(Storage(std::in_place_index<6>, std::move(value))); }
    static JSONValue null() { return JSONValue(); }

    Kind kind() const;

    // The payloads; each is absent for a value of another kind.
    std::optional<qint64> integerValue() const;
    std::optional<double> floatingPointValue() const;
    std::optional<QString> stringValue() const;
    std::optional<bool> boolValue() const;
    const Array* arrayValue() const { return std::get_if<5>(&m_storage); }
    const Object* objectValue() const { return std::get_if<6>(&m_storage); }

    // The plain value: qint64, double, QString, bool, QVariantList,
    // QVariantMap, or a null QVariant (std::nullptr_t) for null.
    QVariant rawValue() const;

    // A platform value as JSON: numbers (integers stay integers), strings,
    // booleans, null (an invalid or null QVariant), lists and string-keyed
    // maps, recursively. Anything else fails with JSONError::valueIsNotJSON.
    static QMResult<JSONValue> fromPlatformValue(const QVariant& value);

    // JSON text whose top level is an array or an object (the parser's
    // error otherwise). A number with an exact integral value (12, 12.0) is
    // an integer, any other number floating-point, true/false booleans.
    static QMResult<JSONValue> fromData(const QByteArray& data);

    // On an object, the value under `key`; absent on any other kind or for
    // a missing key.
    std::optional<JSONValue> member(const QString& key) const;
    // On an array, the element at `index`; absent on any other kind or out
    // of bounds.
    std::optional<JSONValue> at(qsizetype index) const;

    // The text form: strings quoted without escaping, doubles in their
    // shortest form (1.0, 0.1), arrays "[a, b]", objects of two or more
    // entries one sorted entry a line, indented by two per level.
    QString description() const;
    QString debugDescription() const { return description(); }

    // The value as parsed JSON, and back. Reading fails for nesting deeper
    // than `maximumDepth`, so hostile input cannot exhaust the stack.
    nlohmann::ordered_json toJSON() const;
    static std::optional<JSONValue> fromJSON(const nlohmann::json& json);
    static constexpr int maximumDepth = 512;

    bool operator==(const JSONValue& other) const { return m_storage == other.m_storage; }

    // As one value of a wire record, by the same number rule as fromData.
    // Nesting deeper than `maximumDepth` is a type mismatch.
    static constexpr const char* jsonTypeName = "JSONValue";
    void decodeJSON(QMJSONValueDecoder& decoder);
    void encodeJSON(QMJSONValueEncoder& encoder) const;

private:
    using Storage = std::variant<std::monostate, qint64, double, QString, bool, Array, Object>;
    explicit JSONValue(Storage storage)
        : m_storage(std::move(storage))
    {
    }
    // `wireNumbers`: a floating-point number with an exact integral value
    // (12.0) reads as an integer, as wire records and parsed bytes read it.
    static std::optional<JSONValue> fromJSON(const nlohmann::json& json, int depth, bool wireNumbers);
    friend class JSONObject;
    QString description(int indent) const;

    Storage m_storage;
};

inline const QMErrorDomainOf<JSONValue::JSONError> JSONErrorDomain = QStringLiteral("JSONValue.JSONError");

// A JSON object: a string-keyed dictionary of JSON values.
class QMCOREMODEL_EXPORT JSONObject {
public:
    JSONObject() = default;
    explicit JSONObject(JSONValue::Object values)
        : m_values(std::move(values))
    {
    }

    // Fails with JSONValue::JSONError::valueIsNotJSON when any value (at any
    // depth) is not a JSON value.
    static QMResult<JSONObject> make(const QVariantMap& dictionary);

    // An object from JSON text (the parser's error; valueIsNotJSON when the
    // top level is not an object).
    static QMResult<JSONObject> fromData(const QByteArray& data);
    static QMResult<JSONObject> fromText(const QString& text);

    const JSONValue::Object& values() const { return m_values; }
    bool isEmpty() const { return m_values.empty(); }
    std::optional<JSONValue> value(const QString& key) const;
    std::optional<JSONValue> operator[](const QString& key) const { return value(key); }
    // Inserts or replaces the value; absent removes the key.
    void set(const QString& key, std::optional<JSONValue> value);
    // In ascending order.
    QStringList keys() const;

    QString description() const;
    QString debugDescription() const { return description(); }

    // The dictionary of plain values (see JSONValue::rawValue).
    QVariantMap rawValue() const;

    nlohmann::ordered_json toJSON() const;
    // Absent unless `json` is an object whose values all read.
    static std::optional<JSONObject> fromJSON(const nlohmann::json& json);

    bool operator==(const JSONObject& other) const = default;

    // As one value of a wire record: a JSON object of JSON values.
    static constexpr const char* jsonTypeName = "JSONObject";
    void decodeJSON(QMJSONValueDecoder& decoder);
    void encodeJSON(QMJSONValueEncoder& encoder) const;

private:
    JSONValue::Object m_values;
};

// Case number, then payload: int 0, double 1 (0.0 and -0.0 alike), string 2,
// bool 3, null 4, array 5 with its count, object 6 (independent of the
// order of insertion).
QMCOREMODEL_EXPORT size_t qHash(const JSONValue& value, size_t seed = 0);
QMCOREMODEL_EXPORT size_t qHash(const JSONObject& object, size_t seed = 0);
