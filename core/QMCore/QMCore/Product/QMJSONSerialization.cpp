/*
 * Converts a QVariant tree into a JSON tree and writes that as ASCII text. The conversion recurses
 * through lists and dictionaries, and the first value it cannot represent ends the whole call with
 * an error; no partial text is returned.
 */
#include "QMCore/Product/QMJSONSerialization.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <optional>

namespace {

// The JSON value of `value`, or the reason it has none.
std::optional<nlohmann::json> toJSON(const QVariant& value, QString& failure)
{
    if (!value.isValid() || value.metaType().id() == QMetaType::Nullptr)
        return nlohmann::json(nullptr);
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return nlohmann::json(value.toBool());
    // The character types count as integers here: a char 'A' is written as 65, not as a string.
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return nlohmann::json(value.toLongLong());
    // Kept apart from the signed types so that values above the signed 64-bit maximum are not
    // turned negative.
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return nlohmann::json(value.toULongLong());
    case QMetaType::Float:
    case QMetaType::Double: {
        const double number = value.toDouble();
        // JSON has no NaN or infinity, and the library would write null for them without
        // complaint, so they are refused here.
        if (!std::isfinite(number)) {
            failure = QStringLiteral("Invalid number value (%1) in JSON write").arg(number);
            return std::nullopt;
        }
        return nlohmann::json(number);
    }
    case QMetaType::QString:
        // The library expects UTF-8, which is what toStdString gives.
        return nlohmann::json(value.toString().toStdString());
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        nlohmann::json array = nlohmann::json::array();
        for (const QVariant& item : value.toList()) {
            auto converted = toJSON(item, failure);
            // `failure` was filled in by the nested call and goes up unchanged, so the error
            // describes the innermost offending value.
            if (!converted)
                return std::nullopt;
            array.push_back(std::move(*converted));
        }
        return array;
    }
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        nlohmann::json object = nlohmann::json::object();
        // A hash is brought into a map first, so both kinds share one loop. The order of a hash
        // does not reach the output, as the JSON object keeps its keys sorted.
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            auto converted = toJSON(it.value(), failure);
            if (!converted)
                return std::nullopt;
            object[it.key().toStdString()] = std::move(*converted);
        }
        return object;
    }
    default:
        failure = QStringLiteral("Invalid type in JSON write (%1)").arg(QString::fromLatin1(value.metaType().name()));
        return std::nullopt;
    }
}

} // namespace

QMResult<QByteArray> ASCIIDataWithJSONObject(const QVariant& object, unsigned options)
{
    QString failure;
    const std::optional<nlohmann::json> json = toJSON(object, failure);
    if (!json)
        return QMError::withDescription(QMCocoaErrorDomain, QMPropertyListWriteInvalidError, failure);
    // An indent of -1 is the library's compact form on a single line. The other two option bits
    // change nothing here.
    const int indent = (options & QMJSONWritingPrettyPrinted) ? 2 : -1;
    // ensure_ascii writes \uXXXX (surrogate pairs beyond the BMP); text that is
    // not valid UTF-8 cannot occur, since it comes from QString.
    const std::string text = json->dump(indent, ' ', true, nlohmann::json::error_handler_t::replace);
    return QByteArray::fromStdString(text);
}
