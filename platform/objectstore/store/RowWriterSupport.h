#pragma once
// What the row writer's files share: quoted identifiers and the error of a
// save or batch request the store cannot apply.

#include "platform/foundation/QMError.h"
#include "platform/objectstore/ObjectStoreError.h"
#include "platform/objectstore/sql/SchemaMapping.h"

namespace platform::rowwriter {

inline QString q(const QString& identifier)
{
    return SchemaMapping::quoted(identifier);
}

inline QMError invalidSave(const QString& message, const QString& entity = {})
{
    return objectStoreError(ValueConversionError, message, entity);
}

} // namespace platform::rowwriter
