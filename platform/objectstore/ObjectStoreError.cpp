// Making the object store's errors, naming the entity and property concerned.
#include "platform/objectstore/ObjectStoreError.h"

namespace platform {

// Builds errors in the object store's domain, leaving out empty entity and property names, and
// digs the SQLite code back out of an error chain.
QMError objectStoreError(
    ObjectStoreErrorCode code, const QString& message, const QString& entity, const QString& property)
{
    QVariantMap info { { QMLocalizedDescriptionKey, message } };
    if (!entity.isEmpty())
        info.insert(ObjectStoreEntityNameKey, entity);
    if (!property.isEmpty())
        info.insert(ObjectStorePropertyNameKey, property);
    return QMError(ObjectStoreErrorDomain, code, info);
}

int sqlitePrimaryResultCode(const QMError& error)
{
    // The low byte is the primary code: extended code 517 gives 5. An error without the code key
    // falls through to the one it wraps.
    if (error.domain() == ObjectStoreErrorDomain && error.code() == SQLiteError
        && error.userInfo().contains(ObjectStoreSQLiteCodeKey))
        return error.userInfo().value(ObjectStoreSQLiteCodeKey).toInt() & 0xff;
    const std::optional<QMError> underlying = error.underlyingError();
    return underlying ? sqlitePrimaryResultCode(*underlying) : 0;
}

} // namespace platform
