#pragma once
// Stores an array or dictionary of JSON values (null, Booleans, numbers,
// strings, and arrays and dictionaries of these) as compact UTF-8 JSON text.
//
// Forward: no value gives no value; a value that cannot be written as JSON
// is logged ("Unable to transform array to JSON: %@") and gives no value.
// Reverse: anything but data holding a JSON array or object gives no value,
// silently. Nesting deeper than maximumDepth is refused both ways.
// Stateless; usable from any thread.

#include "qmcoremodel_export.h"
#include "core/model/Transformers/QMValueTransformer.h"
#include "platform/foundation/Archives/QMVariantJSON.h"

class QMCOREMODEL_TESTING_EXPORT QMJSONStringValueTransformer : public QMDataValueTransformer {
public:
    static constexpr int maximumDepth = QMVariantJSONMaximumDepth;

    static QString transformedValueClass() { return QStringLiteral("NSData"); }

    QVariant transformedObject(const QVariant& value) const override;
    QVariant reverseTransformedObject(const QVariant& value) const override;

    // The JSON text of `value`, or the reason it has none.
    static QMResult<QByteArray> dataWithJSONObject(const QVariant& value);
    // The array (QVariantList) or dictionary (QVariantMap) in `data`.
    static QMResult<QVariant> JSONObjectWithData(const QByteArray& data);
};
