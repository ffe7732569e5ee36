// The data-model migration errors: their codes in case order from 0 and their descriptions.
#include "core/services/Migrations/QMDataModelMigrationErrors.h"

#include <QVariantList>

// Turns a code into an error with a readable description. The switch has no default, so a compiler
// can warn when a new code lacks a case; a value outside the enum falls through to the plain error
// at the end.
QMError QMDataModelMigrationErrorMake(QMDataModelMigrationError code)
{
    switch (code) {
    case QMDataModelMigrationError::noCoordinator:
        return QMError::withDescription(
            QMDataModelMigrationErrorDomain, code, QStringLiteral("The migration context has no store coordinator."));
    case QMDataModelMigrationError::invalidVersion:
        return QMError::withDescription(QMDataModelMigrationErrorDomain, code,
            QStringLiteral("The migration version is not a valid build number."));
    }
    return QMError(QMDataModelMigrationErrorDomain, code);
}

// Bundles several failures into one error. Failures "A" and "B" give "Migration failed: A; B", and
// the errors themselves are kept in the same order in userInfo under QMMigrationFailuresKey.
QMError QMDataModelMigrationFailedError(const QList<QMError>& errors)
{
    QVariantList list;
    QStringList descriptions;
    for (const QMError& error : errors) {
        list.append(QVariant::fromValue(error));
        descriptions.append(error.description());
    }
    QMError error = QMError::withDescription(QMDataModelMigrationManagerMigrationErrorDomain,
        QMDataModelMigrationManagerMigrationError::failed,
        QStringLiteral("Migration failed: %1").arg(descriptions.join(QStringLiteral("; "))));
    error.userInfo().insert(QMMigrationFailuresKey, list);
    return error;
}

// The reverse of QMDataModelMigrationFailedError: returns the bundled errors in their order.
QList<QMError> QMDataModelMigrationFailures(const QMError& error)
{
    QList<QMError> errors;
    // Any other error gives an empty list, so a caller must not take an empty result for success.
    if (!error.is(QMDataModelMigrationManagerMigrationErrorDomain, QMDataModelMigrationManagerMigrationError::failed))
        return errors;
    for (const QVariant& value : error.userInfo().value(QMMigrationFailuresKey).toList())
        errors.append(value.value<QMError>());
    return errors;
}

// The description is the same for every code; only the code itself differs.
QMError QMMigrationRecordErrorMake(QMMigrationRecordError code)
{
    return QMError::withDescription(
        QMMigrationRecordErrorDomain, code, QStringLiteral("A migration record needs a name."));
}
