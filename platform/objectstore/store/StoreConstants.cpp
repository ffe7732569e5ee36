// The store type, option and metadata keys, and the error codes callers test for.
#include "platform/objectstore/store/StoreConstants.h"

#include "platform/objectstore/ObjectStoreError.h"
#include "platform/objectstore/store/StoreConnection.h"

namespace platform {

QMError persistentStoreError(int code, const QString& message, const QString& path)
{
    QVariantMap info { { QMLocalizedDescriptionKey, message } };
    if (!path.isEmpty())
        info.insert(QMFilePathErrorKey, path);
    return QMError(QMCocoaErrorDomain, QMCocoaErrorCode(code), info);
}

QMError busyStoreErrorOr(const QMError& underlying, const QString& path)
{
    constexpr int sqliteBusy = 5;
    constexpr int sqliteLocked = 6;
    // An error that already carries the timeout code passes through unchanged, so calling this at
    // two levels does not wrap it twice.
    if (underlying.is(QMCocoaErrorDomain, NSPersistentStoreTimeoutError))
        return underlying;
    const int code = sqlitePrimaryResultCode(underlying);
    if (code != sqliteBusy && code != sqliteLocked)
        return underlying;
    // Whole seconds for the message: 10000 / 1000 gives 10. A timeout of 10500 would also read as
    // 10.
    const int seconds = StoreConnection::kBusyTimeoutMilliseconds / 1000;
    QMError busy = persistentStoreError(NSPersistentStoreTimeoutError,
        QStringLiteral("The store is in use by another program, which kept it locked for more than %1 seconds.")
            .arg(seconds),
        path);
    // Callers can test for the timeout code while the SQLite failure stays attached for diagnosis.
    busy.setUnderlyingError(underlying);
    return busy;
}

} // namespace platform
