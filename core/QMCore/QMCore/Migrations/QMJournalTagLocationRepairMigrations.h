#pragma once
// The blocks of the core's version-based list that reorganise journals,
// tags and locations. Each takes the migration context and calls the
// completion exactly once.

#include "QMCore/Migrations/QMDataModelMigration.h"

#include <QStringList>

#include <optional>

void QMMigrationRestrictJournalsIfNeeded(QMManagedObjectContext& context, QMDataModelMigration::Completion completion);
// The same with the restricted entry IDs given; none stands for a missing
// or unreadable restriction resource.
void QMMigrationRestrictJournals(const std::optional<QStringList>& restrictedEntryIDs, QMManagedObjectContext& context,
    QMDataModelMigration::Completion completion);
void QMMigrationRemoveNullIslandLocations(QMManagedObjectContext& context, QMDataModelMigration::Completion completion);
void QMMigrationTrimAndMergeTags(QMManagedObjectContext& context, QMDataModelMigration::Completion completion);

// Whether both coordinates lie within 0.00001 degrees of 0, bounds included.
bool QMIsAtNullIsland(double latitude, double longitude);
