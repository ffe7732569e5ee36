#pragma once
// Errors of model migration. Every failure of a migration is an
// NSMigrationError (134110) in QMCocoaErrorDomain; its underlying error says
// what could not be done. When a mapping cannot be inferred because an
// entity's objects would have to move into another inheritance tree (another
// table), the underlying error is NSInferredMappingModelError and names the
// trees under DestinationRootEntityKey and SourceRootEntityKey, so a caller
// can recognise that case and run an explicit migration instead.

#include "platform_objectstore_export.h"
#include "platform/foundation/QMError.h"

#include <QString>

namespace platform {

enum MigrationErrorCode : int {
    // Migrated rows would leave a non-optional attribute without a value.
    NSValidationMissingMandatoryPropertyError = 1570,
    // A migrated number does not fit its new type.
    NSValidationNumberTooLargeError = 1610,
    // No mapping between the two models could be inferred.
    NSInferredMappingModelError = 134190,
};

// Root entity of the destination tree the objects would move into.
inline const QString DestinationRootEntityKey = QStringLiteral("destinationRootEntity");
// Root entity of the source tree they come from.
inline const QString SourceRootEntityKey = QStringLiteral("sourceRootEntity");
// Entity and property a failure concerns.
inline const QString MigrationEntityKey = QStringLiteral("entity");
inline const QString MigrationPropertyKey = QStringLiteral("property");

// NSInferredMappingModelError with a message and the entity and property
// concerned (either may be empty).
PLATFORM_OBJECTSTORE_EXPORT QMError inferenceError(
    const QString& message, const QString& entity = {}, const QString& property = {});

// NSMigrationError for the store at `path`, wrapping `underlying`.
PLATFORM_OBJECTSTORE_EXPORT QMError migrationError(
    const QString& message, const QString& path, const QMError& underlying);
PLATFORM_OBJECTSTORE_EXPORT QMError migrationError(const QString& message, const QString& path = {});

} // namespace platform

// The migration's codes are codes of QMCocoaErrorDomain.
template <> inline constexpr bool QMErrorCodeBelongsTo<platform::MigrationErrorCode, QMCocoaErrorCode> = true;
