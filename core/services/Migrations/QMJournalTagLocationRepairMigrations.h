#pragma once
// The blocks of the core's version-based list that reorganise journals,
// tags and locations. Each takes the migration context and calls the
// completion exactly once.

#include "qmcoreservices_export.h"
#include "core/services/Migrations/QMDataModelMigration.h"

#include <QStringList>

#include <optional>

QMCORESERVICES_TESTING_EXPORT void QMMigrationRestrictJournalsIfNeeded(
    QMManagedObjectContext& context, QMDataModelMigration::Completion completion);
// The same with the restricted entry IDs given; none stands for a missing
// or unreadable restriction resource.
QMCORESERVICES_TESTING_EXPORT void QMMigrationRestrictJournals(const std::optional<QStringList>& restrictedEntryIDs,
    QMManagedObjectContext& context, QMDataModelMigration::Completion completion);
QMCORESERVICES_TESTING_EXPORT void QMMigrationRemoveNullIslandLocations(
    QMManagedObjectContext& context, QMDataModelMigration::Completion completion);
QMCORESERVICES_TESTING_EXPORT void QMMigrationTrimAndMergeTags(
    QMManagedObjectContext& context, QMDataModelMigration::Completion completion);

// Whether both coordinates lie within 0.00001 degrees of 0, bounds included.
QMCORESERVICES_TESTING_EXPORT bool QMIsAtNullIsland(double latitude, double longitude);
