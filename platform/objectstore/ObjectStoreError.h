#pragma once
// Errors of the object store. Model files, model validation, predicates and
// SQLite failures all report through this domain; the user information names
// the entity and property concerned where there is one.

#include "platform_objectstore_export.h"
#include "platform/foundation/QMError.h"

namespace platform {

enum ObjectStoreErrorCode : int;
inline const QMErrorDomainOf<ObjectStoreErrorCode> ObjectStoreErrorDomain = QStringLiteral("QMObjectStoreErrorDomain");

// User-information keys.
inline const QString ObjectStoreEntityNameKey = QStringLiteral("entity");
inline const QString ObjectStorePropertyNameKey = QStringLiteral("property");
inline const QString ObjectStoreSQLiteCodeKey = QStringLiteral("sqliteCode");

enum ObjectStoreErrorCode : int {
    // The model file could not be read at all.
    ModelFileReadError = 1,
    // The model file is not valid JSON or does not follow the model format.
    ModelFileFormatError = 2,
    // The model is well formed but inconsistent (unknown destination, inverse
    // mismatch, duplicate names...).
    ModelValidationError = 3,
    // A predicate cannot be applied to the entity it was given.
    PredicateInvalidError = 4,
    // A value cannot be converted for storage (for example no transformer).
    ValueConversionError = 5,
    // SQLite reported a failure.
    SQLiteError = 6,
};

PLATFORM_OBJECTSTORE_EXPORT QMError objectStoreError(
    ObjectStoreErrorCode code, const QString& message, const QString& entity = {}, const QString& property = {});

// SQLite's primary result code (sqlite3.h: 5 busy, 6 locked, 11 damaged,
// 26 not a database) behind `error`, its own or that of an error it wraps;
// 0 when no SQLite failure is behind it.
PLATFORM_OBJECTSTORE_EXPORT int sqlitePrimaryResultCode(const QMError& error);

} // namespace platform
