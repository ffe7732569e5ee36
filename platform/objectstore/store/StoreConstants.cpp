#include "platform/objectstore/store/StoreConstants.h"

namespace platform {

QMError persistentStoreError(int code, const QString& message, const QString& path)
{
    QVariantMap info{{QMLocalizedDescriptionKey, message}};
    if (!path.isEmpty())
        info.insert(QMFilePathErrorKey, path);
    return QMError(QMCocoaErrorDomain, code, info);
}

} // namespace platform
