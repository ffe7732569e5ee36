#include "QMCore/Transformers/QMJSONStringValueTransformer.h"

#include "QMCore/Logging/QMLog.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <optional>

using nlohmann::json;

namespace {

QMError invalid(const QString& reason)
{
    return QMError::withDescription(QMCocoaErrorDomain, QMPropertyListWriteInvalidError, reason);
}

QMError corrupt(const QString& reason)
{
    return QMError::withDescription(QMCocoaErrorDomain, QMPropertyListReadCorruptError, reason);
}

QMResult<json> toJSON(const QVariant& value, int depth)
{
    if (depth > QMJSONStringValueTransformer::maximumDepth)
        return invalid(QStringLiteral("JSON nesting is too deep"));
    if (!value.isValid() || value.metaType() == QMetaType::fromType<std::nullptr_t>())
        return json(nullptr);
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return json(value.toBool());
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return json(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return json(value.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        if (!std::isfinite(d))
            return invalid(QStringLiteral("Invalid number value (NaN or infinity) in JSON write"));
        return json(d);
    }
    case QMetaType::QString:
        return json(value.toString().toStdString());
    case QMetaType::QStringList: {
        json array = json::array();
        for (const QString& s : value.toStringList())
            array.push_back(s.toStdString());
        return array;
    }
    case QMetaType::QVariantList: {
        json array = json::array();
        for (const QVariant& element : value.toList()) {
            QMResult<json> converted = toJSON(element, depth + 1);
            if (!converted)
                return converted.error();
            array.push_back(std::move(*converted));
        }
        return array;
    }
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        json object = json::object();
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it) {
            QMResult<json> converted = toJSON(it.value(), depth + 1);
            if (!converted)
                return converted.error();
            object[it.key().toStdString()] = std::move(*converted);
        }
        return object;
    }
    default:
        return invalid(QStringLiteral("Invalid type in JSON write (%1)").arg(QString::fromLatin1(value.typeName())));
    }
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
        return invalid(QStringLiteral("Invalid top-level type in JSON write"));
    QMResult<json> converted = toJSON(value, 0);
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
