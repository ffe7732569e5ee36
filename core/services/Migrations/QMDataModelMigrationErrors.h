#pragma once
// The errors of the data-model migrations. Codes follow the case order of
// each enumeration, from 0.

#include "qmcoreservices_export.h"
#include "platform/foundation/QMError.h"

#include <QList>
#include <QString>

enum class QMDataModelMigrationError : int;
inline const QMErrorDomainOf<QMDataModelMigrationError> QMDataModelMigrationErrorDomain
    = QStringLiteral("QMCore.QMDataModelMigrationError");
enum class QMDataModelMigrationError : int {
    // The context given to the version-based scheduler has no coordinator.
    noCoordinator = 0,
    // Declared; nothing reports it.
    invalidVersion = 1,
};
QMCORESERVICES_TESTING_EXPORT QMError QMDataModelMigrationErrorMake(QMDataModelMigrationError code);

// QMDataModelMigrationManager.MigrationError
enum class QMDataModelMigrationManagerMigrationError : int;
inline const QMErrorDomainOf<QMDataModelMigrationManagerMigrationError> QMDataModelMigrationManagerMigrationErrorDomain
    = QStringLiteral("QMCore.QMDataModelMigrationManager.MigrationError");
enum class QMDataModelMigrationManagerMigrationError : int {
    // One or more collected failures, in the order met, under
    // QMMigrationFailuresKey (a QVariantList of QMError).
    failed = 0,
};
inline const QString QMMigrationFailuresKey = QStringLiteral("QMMigrationFailures");
QMCORESERVICES_TESTING_EXPORT QMError QMDataModelMigrationFailedError(const QList<QMError>& errors);
// The collected failures of a `failed` error; empty for any other error.
QMCORESERVICES_TESTING_EXPORT QList<QMError> QMDataModelMigrationFailures(const QMError& error);

enum class QMMigrationRecordError : int;
inline const QMErrorDomainOf<QMMigrationRecordError> QMMigrationRecordErrorDomain
    = QStringLiteral("QMCore.MigrationRecordError");
enum class QMMigrationRecordError : int {
    emptyName = 0,
};
QMCORESERVICES_TESTING_EXPORT QMError QMMigrationRecordErrorMake(QMMigrationRecordError code);
