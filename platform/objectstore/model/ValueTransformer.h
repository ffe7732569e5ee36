#pragma once
// Named value transformers: how a transformable attribute's in-memory value
// becomes the bytes the store keeps, and back. Transformers are registered
// once per process under the name the model file gives.

#include "platform_objectstore_export.h"
#include "platform/foundation/QMError.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <memory>

namespace platform {

class PLATFORM_OBJECTSTORE_EXPORT ValueTransformer {
public:
    virtual ~ValueTransformer() = default;

    // Value to stored bytes. Called with non-null values only. Must be
    // deterministic: equal values give equal bytes, since predicates compare
    // transformable attributes by their bytes.
    virtual QMResult<QByteArray> transformedValue(const QVariant& value) const = 0;
    // Stored bytes to value.
    virtual QMResult<QVariant> reverseTransformedValue(const QByteArray& data) const = 0;

    // Registers (or with null, removes) the transformer for `name`. Thread-safe.
    static void setValueTransformer(std::shared_ptr<const ValueTransformer> transformer, const QString& name);
    // Null when none is registered under `name`.
    static std::shared_ptr<const ValueTransformer> valueTransformerForName(const QString& name);
};

} // namespace platform
