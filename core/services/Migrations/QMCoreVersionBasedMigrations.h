#pragma once
// The core's list of 28 version-based migrations, one-time repairs tied to
// build numbers of the core framework, and the block of the named migration
// "migrationToMoveMigrationsToNames" that schedules them.

#include "qmcoreservices_export.h"
#include "core/services/Migrations/QMDataModelMigration.h"
#include "core/services/Migrations/QMVersionBasedDataModelMigration.h"

#include <optional>

// The named migration whose block runs the list; while it has no record on
// a store, the list has not completed there.
inline const QString QMVersionBasedMigrationsRunnerName = QStringLiteral("migrationToMoveMigrationsToNames");

// The 28 elements in the order they are built (that order decides between
// equal versions).
QMCORESERVICES_TESTING_EXPORT QMVersionBasedDataModelMigrationList QMCoreVersionBasedMigrations();

// The build that last prepared a store: the core preference
// previousCoreBundleVersion, or `currentBuild` when unset.
QMCORESERVICES_TESTING_EXPORT QString QMCorePreviousBuild(const QString& currentBuild);
// "CFBundleVersion" of the core framework's bundle.
QMCORESERVICES_TESTING_EXPORT QString QMCoreCurrentBuild();

// Hands the list to the version-based scheduler with the previous and the
// running core build, `context` and `completion` unchanged.
QMCORESERVICES_TESTING_EXPORT void scheduleCoreVersionBasedMigrations(
    QMManagedObjectContext& context, QMDataModelMigration::Completion completion);
