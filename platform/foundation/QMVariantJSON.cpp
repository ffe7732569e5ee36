/*
 * Turns a QVariant tree into a JSON tree by recursive descent, starting at depth 0 and adding one
 * for each container entered. Scalars become JSON scalars at once; a list or map converts its
 * children one by one and moves each result into the new array or object. The first child that
 * fails ends the whole conversion, and its error passes up unchanged through the enclosing
 * containers, so a caller gets a complete tree or an error, never a partial tree.
 */
#include "platform/foundation/QMVariantJSON.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace {

QMError variantJSONWriteError(const QString& reason)
{
    return QMError::withDescription(QMCocoaErrorDomain, QMPropertyListWriteInvalidError, reason);
}

QMResult<nlohmann::json> variantJSON(const QVariant& value, int depth)
{
    // The limit is inclusive: a value inside 512 nested lists has depth 512 and still converts,
    // one inside 513 is refused, even if it is null.
    if (depth > QMVariantJSONMaximumDepth)
        return variantJSONWriteError(QStringLiteral("JSON nesting is too deep"));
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
    // Kept apart from the signed types because 18446744073709551615 does not fit a signed 64-bit
    // integer.
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return nlohmann::json(value.toULongLong());
    case QMetaType::Float:
    // A float is widened, so 0.1f is written as the double nearest to it, about 0.10000000149.
    case QMetaType::Double: {
        // JSON has no spelling for NaN or infinities.
        const double number = value.toDouble();
        if (!std::isfinite(number))
            return variantJSONWriteError(QStringLiteral("Invalid number value (%1) in JSON write").arg(number));
        return nlohmann::json(number);
    }
    case QMetaType::QString:
        return nlohmann::json(value.toString().toStdString());
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        nlohmann::json array = nlohmann::json::array();
        for (const QVariant& element : value.toList()) {
            QMResult<nlohmann::json> converted = variantJSON(element, depth + 1);
            if (!converted)
                return converted.error();
            array.push_back(std::move(*converted));
        }
        return array;
    }
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        nlohmann::json object = nlohmann::json::object();
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            QMResult<nlohmann::json> converted = variantJSON(it.value(), depth + 1);
            if (!converted)
                return converted.error();
            object[it.key().toStdString()] = std::move(*converted);
        }
        return object;
    }
    default:
        return variantJSONWriteError(
            QStringLiteral("Invalid type in JSON write (%1)").arg(QString::fromLatin1(value.metaType().name())));
    }
}

} // namespace

QMResult<nlohmann::json> qm_JSONFromVariant(const QVariant& value)
{
    return variantJSON(value, 0);
}
