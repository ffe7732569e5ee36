// Storing JSON arrays and dictionaries as compact UTF-8 text and reading them back.
#include "core/model/Transformers/QMJSONStringValueTransformer.h"

#include "core/foundation/Logging/QMLog.h"
#include "platform/foundation/Archives/QMVariantJSON.h"

#include <nlohmann/json.hpp>

using nlohmann::json;

QMResult<QByteArray> QMJSONStringValueTransformer::dataWithJSONObject(const QVariant& value)
{
    const int type = value.metaType().id();
    // Checked before converting because JSONObjectWithData() accepts only an array or object at
    // the top level; a bare number or string written here could not be read back.
    if (type != QMetaType::QVariantList && type != QMetaType::QStringList && type != QMetaType::QVariantMap
        && type != QMetaType::QVariantHash)
        return QMError::withDescription(QMCocoaErrorDomain, QMPropertyListWriteInvalidError,
            QStringLiteral("Invalid top-level type in JSON write"));
    // The container type alone is not enough: an element inside it may have no JSON form, and that
    // error is passed on unchanged.
    QMResult<json> converted = qm_JSONFromVariant(value);
    if (!converted)
        return converted.error();
    return qm_CompactJSONText(*converted);
}

QMResult<QVariant> QMJSONStringValueTransformer::JSONObjectWithData(const QByteArray& data)
{
    const QMResult<json> parsed = qm_ParseJSON(data, maximumDepth);
    if (!parsed)
        return parsed.error();
    // A text such as 42 parses as valid JSON yet is refused here.
    if (!parsed->is_array() && !parsed->is_object())
        return QMError::withDescription(QMCocoaErrorDomain, QMPropertyListReadCorruptError,
            QStringLiteral("JSON text did not start with array or object"));
    return qm_VariantFromJSON(*parsed, maximumDepth);
}

QVariant QMJSONStringValueTransformer::transformedObject(const QVariant& value) const
{
    // A variant holding nullptr counts as valid in Qt, so it needs its own test to be treated as
    // no value and not logged as a failure.
    if (!value.isValid() || value.metaType() == QMetaType::fromType<std::nullptr_t>())
        return QVariant();
    QMResult<QByteArray> data = dataWithJSONObject(value);
    if (!data) {
        // The reason ends up only in the log; a caller that needs it uses dataWithJSONObject().
        QMLogError("Unable to transform array to JSON: %@", data.error().localizedDescription());
        return QVariant();
    }
    return QVariant(*data);
}

QVariant QMJSONStringValueTransformer::reverseTransformedObject(const QVariant& value) const
{
    // The type must match exactly, so JSON text held in a QString gives no value instead of being
    // converted.
    if (value.metaType() != QMetaType::fromType<QByteArray>())
        return QVariant();
    QMResult<QVariant> object = JSONObjectWithData(value.toByteArray());
    return object ? *object : QVariant();
}
