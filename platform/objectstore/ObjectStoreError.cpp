#include "platform/objectstore/ObjectStoreError.h"

namespace platform {

QMError objectStoreError(ObjectStoreErrorCode code, const QString& message, const QString& entity,
                         const QString& property)
{
    QVariantMap info{{QMLocalizedDescriptionKey, message}};
    if (!entity.isEmpty())
        info.insert(ObjectStoreEntityNameKey, entity);
    if (!property.isEmpty())
        info.insert(ObjectStorePropertyNameKey, property);
    return QMError(ObjectStoreErrorDomain, code, info);
}

} // namespace platform
