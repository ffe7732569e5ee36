#pragma once
// The blocks of the core's built-in named migrations (after the first,
// which schedules the version-based list). Each takes the migration context
// and calls the completion exactly once.

#include "QMCore/Migrations/QMDataModelMigration.h"

using QMNamedMigrationCompletion = QMDataModelMigration::Completion;

void QMMigrationFixPhotosWithNilMD5(QMManagedObjectContext& context, QMNamedMigrationCompletion completion);
void QMMigrationDistinctIDFromUserID(QMManagedObjectContext& context, QMNamedMigrationCompletion completion);
void QMMigrationShrinkOversizedThumbnails(QMManagedObjectContext& context, QMNamedMigrationCompletion completion);
void QMMigrationRemoveStaleRemoteMoments(QMManagedObjectContext& context, QMNamedMigrationCompletion completion);
void QMMigrationRebuildSearchIndex(QMManagedObjectContext& context, QMNamedMigrationCompletion completion);
void QMMigrationRecalculateDerivedDates(QMManagedObjectContext& context, QMNamedMigrationCompletion completion);
void QMMigrationPopulateFileSize(QMManagedObjectContext& context, QMNamedMigrationCompletion completion);
void QMMigrationMigrateToSyncSettings(QMManagedObjectContext& context, QMNamedMigrationCompletion completion);
void QMMigrationUsageTrackingPrefToCore(QMManagedObjectContext& context, QMNamedMigrationCompletion completion);
void QMMigrationReDownloadEntriesWithMissingMD5s(
    QMManagedObjectContext& context, QMNamedMigrationCompletion completion);
void QMMigrationAddEntryToRemoteEntryRelationship(
    QMManagedObjectContext& context, QMNamedMigrationCompletion completion);
void QMMigrationRemoveEntrySyncState(QMManagedObjectContext& context, QMNamedMigrationCompletion completion);
void QMMigrationEnrolledExperiments(QMManagedObjectContext& context, QMNamedMigrationCompletion completion);
void QMMigrationWelcomeEntry(QMManagedObjectContext& context, QMNamedMigrationCompletion completion);
void QMMigrationClearJournalSyncCursor(QMManagedObjectContext& context, QMNamedMigrationCompletion completion);
void QMMigrationMakeKeysAccessibleToAccessGroup(QMManagedObjectContext& context, QMNamedMigrationCompletion completion);

// The standard-defaults key the experiment-assignment service reads.
inline const QString QMEnrolledExperimentsDefaultsKey = QStringLiteral("ab-testing-enrolled-experiments");
