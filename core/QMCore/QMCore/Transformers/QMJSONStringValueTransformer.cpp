#include "QMCore/Transformers/QMJSONStringValueTransformer.h"

#include "QMCore/Logging/QMLog.h"
#include "platform/foundation/QMVariantJSON.h"

#include <nlohmann/json.hpp>

#include <optional>

using nlohmann::json;

namespace {

QMError corrupt(const QString& reason)
{
    return QMError::withDescription(QMCocoaErrorDomain, QMPropertyListReadCorruptError, reason);
}

std::optional<QVariant> fromJSON(const json& value, int depth)
{
    if (depth > QMJSONStringValueTransformer::maximumDepth)
        return std::nullopt;
    switch (value.type()) {
    case json::value_t::null:
        return QVariant::fromValue(nullptr);
    case json::value_t::boolean:
        return QVariant(value.get<bool>());
    case json::value_t::number_integer:
        return QVariant(value.get<qint64>());
    case json::value_t::number_unsigned: {
        const auto u = value.get<quint64>();
        if (u <= quint64(std::numeric_limits<qint64>::max()))
            return QVariant(qint64(u));
        return QVariant(u);
    }
    case json::value_t::number_float:
        return QVariant(value.get<double>());
    case json::value_t::string:
        return QVariant(QString::fromStdString(value.get<std::string>()));
    case json::value_t::array: {
        QVariantList list;
        list.reserve(qsizetype(value.size()));
        for (const json& element : value) {
            std::optional<QVariant> converted = fromJSON(element, depth + 1);
            if (!converted)
                return std::nullopt;
            list.append(*converted);
        }
        return QVariant(list);
    }
    case json::value_t::object: {
        QVariantMap map;
        for (auto it = value.begin(); it != value.end(); ++it) {
            std::optional<QVariant> converted = fromJSON(it.value(), depth + 1);
            if (!converted)
                return std::nullopt;
            map.insert(QString::fromStdString(it.key()), *converted);
        }
        return QVariant(map);
    }
    default:
        return std::nullopt;
    }
}

} // namespace

QMResult<QByteArray> QMJSONStringValueTransformer::dataWithJSONObject(const QVariant& value)
{
    const int type = value.metaType().id();
    if (type != QMetaType::QVariantList && type != QMetaType::QStringList && type != QMetaType::QVariantMap
        && type != QMetaType::QVariantHash)
        return QMError::withDescription(QMCocoaErrorDomain, QMPropertyListWriteInvalidError,
                                        QStringLiteral("Invalid top-level type in JSON write"));
    QMResult<json> converted = qm_JSONFromVariant(value);
    if (!converted)
        return converted.error();
    const std::string text = converted->dump(-1, ' ', false, json::error_handler_t::strict);
    return QByteArray(text.data(), qsizetype(text.size()));
}

QMResult<QVariant> QMJSONStringValueTransformer::JSONObjectWithData(const QByteArray& data)
{
    // Counting brackets first keeps hostile nesting away from the parser.
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (char c : data) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maximumDepth)
                return corrupt(QStringLiteral("JSON nesting is too deep"));
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    const json parsed = json::parse(data.cbegin(), data.cend(), nullptr, false);
    if (parsed.is_discarded())
        return corrupt(QStringLiteral("The data is not valid JSON"));
    if (!parsed.is_array() && !parsed.is_object())
        return corrupt(QStringLiteral("JSON text did not start with array or object"));
    std::optional<QVariant> converted = fromJSON(parsed, 0);
    if (!converted)
        return corrupt(QStringLiteral("JSON nesting is too deep"));
    return *converted;
}

QVariant QMJSONStringValueTransformer::transformedObject(const QVariant& value) const
{
    if (!value.isValid() || value.metaType() == QMetaType::fromType<std::nullptr_t>())
        return QVariant();
    QMResult<QByteArray> data = dataWithJSONObject(value);
    if (!data) {
        QMLogError("Unable to transform array to JSON: %@", data.error().localizedDescription());
        return QVariant();
    }
    return QVariant(*data);
}

QVariant QMJSONStringValueTransformer::reverseTransformedObject(const QVariant& value) const
{
    if (value.metaType() != QMetaType::fromType<QByteArray>())
        return QVariant();
    QMResult<QVariant> object = JSONObjectWithData(value.toByteArray());
    return object ? *object : QVariant();
}
