/*
 * Declares the jobs that bring an existing store, its settings and its keys into the form the
 * current code expects. Some rewrite records in place, some copy old preferences to a new home,
 * and others only prepare later work by inserting download requests, dropping a sync cursor or
 * queuing an index rebuild. The completion gets no error on success, or the error that stopped the
 * job. Most jobs queue their work on the context, so a call can return before its completion runs,
 * and the context must stay alive until then.
 */
#pragma once
// The blocks of the core's built-in named migrations (after the first,
// which schedules the version-based list). Each takes the migration context
// and calls the completion exactly once.

#include "qmcoreservices_export.h"
#include "core/services/Migrations/QMDataModelMigration.h"

using QMNamedMigrationCompletion = QMDataModelMigration::Completion;

QMCORESERVICES_TESTING_EXPORT void QMMigrationFixPhotosWithNilMD5(
    QMManagedObjectContext& context, QMNamedMigrationCompletion completion);
QMCORESERVICES_TESTING_EXPORT void QMMigrationDistinctIDFromUserID(
    QMManagedObjectContext& context, QMNamedMigrationCompletion completion);
QMCORESERVICES_TESTING_EXPORT void QMMigrationShrinkOversizedThumbnails(
    QMManagedObjectContext& context, QMNamedMigrationCompletion completion);
QMCORESERVICES_TESTING_EXPORT void QMMigrationRemoveStaleRemoteMoments(
    QMManagedObjectContext& context, QMNamedMigrationCompletion completion);
// Completes as soon as the rebuild is queued; success here does not mean that the index is ready.
QMCORESERVICES_TESTING_EXPORT void QMMigrationRebuildSearchIndex(
    QMManagedObjectContext& context, QMNamedMigrationCompletion completion);
QMCORESERVICES_TESTING_EXPORT void QMMigrationRecalculateDerivedDates(
    QMManagedObjectContext& context, QMNamedMigrationCompletion completion);
// Saves as it goes, so a failure late in the run leaves the sizes from earlier saves in the store.
QMCORESERVICES_TESTING_EXPORT void QMMigrationPopulateFileSize(
    QMManagedObjectContext& context, QMNamedMigrationCompletion completion);
QMCORESERVICES_TESTING_EXPORT void QMMigrationMigrateToSyncSettings(
    QMManagedObjectContext& context, QMNamedMigrationCompletion completion);
QMCORESERVICES_TESTING_EXPORT void QMMigrationUsageTrackingPrefToCore(
    QMManagedObjectContext& context, QMNamedMigrationCompletion completion);
QMCORESERVICES_TESTING_EXPORT void QMMigrationReDownloadEntriesWithMissingMD5s(
    QMManagedObjectContext& context, QMNamedMigrationCompletion completion);
QMCORESERVICES_TESTING_EXPORT void QMMigrationAddEntryToRemoteEntryRelationship(
    QMManagedObjectContext& context, QMNamedMigrationCompletion completion);
QMCORESERVICES_TESTING_EXPORT void QMMigrationRemoveEntrySyncState(
    QMManagedObjectContext& context, QMNamedMigrationCompletion completion);
QMCORESERVICES_TESTING_EXPORT void QMMigrationEnrolledExperiments(
    QMManagedObjectContext& context, QMNamedMigrationCompletion completion);
QMCORESERVICES_TESTING_EXPORT void QMMigrationWelcomeEntry(
    QMManagedObjectContext& context, QMNamedMigrationCompletion completion);
QMCORESERVICES_TESTING_EXPORT void QMMigrationClearJournalSyncCursor(
    QMManagedObjectContext& context, QMNamedMigrationCompletion completion);
// Resaves the vault key first and drops the journal sync cursor only if that worked.
QMCORESERVICES_TESTING_EXPORT void QMMigrationMakeKeysAccessibleToAccessGroup(
    QMManagedObjectContext& context, QMNamedMigrationCompletion completion);

// The standard-defaults key the experiment-assignment service reads.
inline const QString QMEnrolledExperimentsDefaultsKey = QStringLiteral("ab-testing-enrolled-experiments");
