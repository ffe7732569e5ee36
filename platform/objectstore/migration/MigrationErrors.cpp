// Making migration errors, including the inferred-mapping error naming both inheritance trees.
#include "platform/objectstore/migration/MigrationErrors.h"

#include "platform/objectstore/store/StoreConstants.h"

namespace platform {

// An empty entity or property adds no key to the user info, so a reader can tell "not concerned"
// from the key being absent.
QMError inferenceError(const QString& message, const QString& entity, const QString& property)
{
    QMError error = QMError::withDescription(QMCocoaErrorDomain, NSInferredMappingModelError, message);
    if (!entity.isEmpty())
        error.userInfo().insert(MigrationEntityKey, entity);
    if (!property.isEmpty())
        error.userInfo().insert(MigrationPropertyKey, property);
    return error;
}

// The cause is kept as the underlying error, apart from the message, so callers can still test its
// domain and code after it has been wrapped.
QMError migrationError(const QString& message, const QString& path, const QMError& underlying)
{
    QMError error = persistentStoreError(NSMigrationError, message, path);
    error.setUnderlyingError(underlying);
    return error;
}

QMError migrationError(const QString& message, const QString& path)
{
    return persistentStoreError(NSMigrationError, message, path);
}

} // namespace platform
