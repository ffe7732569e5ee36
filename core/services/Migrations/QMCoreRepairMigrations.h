/*
 * Declares migration blocks that QMCoreVersionBasedMigrations() pairs with a build number and a
 * name. Their signature matches QMDataModelMigration::Block, so the functions are passed to the
 * list directly. Passing no error to the completion marks a block as done for good, while an error
 * makes it run again at a later launch. The definitions are split: blocks that only change records
 * are in QMCoreRepairMigrations.cpp, those that lean on other subsystems in
 * QMCoreServiceMigrations.cpp.
 */
#pragma once
// The blocks of the core's version-based list that are a single
// fetch-change-save pass (each named after its migration). Each takes the
// migration context and calls the completion exactly once.

#include "qmcoreservices_export.h"
#include "core/services/Migrations/QMDataModelMigration.h"

using QMMigrationBlockCompletion = QMDataModelMigration::Completion;

QMCORESERVICES_TESTING_EXPORT void QMMigrationDestroyJournalAuxiliarySyncUUIDs(
    QMManagedObjectContext& context, QMMigrationBlockCompletion completion);
QMCORESERVICES_TESTING_EXPORT void QMMigrationVisitPhotoCount(
    QMManagedObjectContext& context, QMMigrationBlockCompletion completion);
// Walks through all entries and saves at intervals, not in one final save.
QMCORESERVICES_TESTING_EXPORT void QMMigrationAddChecklistCounts(
    QMManagedObjectContext& context, QMMigrationBlockCompletion completion);
QMCORESERVICES_TESTING_EXPORT void QMMigrationResetIsSketchValue(
    QMManagedObjectContext& context, QMMigrationBlockCompletion completion);
// Works on the key store and leaves the context unused.
QMCORESERVICES_TESTING_EXPORT void QMMigrationMarkMasterKeySynchronizable(
    QMManagedObjectContext& context, QMMigrationBlockCompletion completion);
QMCORESERVICES_TESTING_EXPORT void QMMigrationAddEntityNameToDatabase(
    QMManagedObjectContext& context, QMMigrationBlockCompletion completion);
// Completes when the rebuild has been queued, without waiting for its result.
QMCORESERVICES_TESTING_EXPORT void QMMigrationRebuildSearchIndexCore(
    QMManagedObjectContext& context, QMMigrationBlockCompletion completion);
QMCORESERVICES_TESTING_EXPORT void QMMigrationFixTemplatesMissingUUIDs(
    QMManagedObjectContext& context, QMMigrationBlockCompletion completion);
QMCORESERVICES_TESTING_EXPORT void QMMigrationClearJournalHash(
    QMManagedObjectContext& context, QMMigrationBlockCompletion completion);
QMCORESERVICES_TESTING_EXPORT void QMMigrationAddDeviceToVisit(
    QMManagedObjectContext& context, QMMigrationBlockCompletion completion);
QMCORESERVICES_TESTING_EXPORT void QMMigrationEncryptionKeysToHostIndependent(
    QMManagedObjectContext& context, QMMigrationBlockCompletion completion);
// Depends on the device identifiers written by QMMigrationAddDeviceToVisit.
QMCORESERVICES_TESTING_EXPORT void QMMigrationPushMissingVisitData(
    QMManagedObjectContext& context, QMMigrationBlockCompletion completion);
QMCORESERVICES_TESTING_EXPORT void QMMigrationEncryptNonSyncedJournals(
    QMManagedObjectContext& context, QMMigrationBlockCompletion completion);
QMCORESERVICES_TESTING_EXPORT void QMMigrationEnsureVisitsHaveUUIDs(
    QMManagedObjectContext& context, QMMigrationBlockCompletion completion);
QMCORESERVICES_TESTING_EXPORT void QMMigrationValidateExistingAttachments(
    QMManagedObjectContext& context, QMMigrationBlockCompletion completion);
QMCORESERVICES_TESTING_EXPORT void QMMigrationRemoveDeletedEntries(
    QMManagedObjectContext& context, QMMigrationBlockCompletion completion);
// Copies only preferences that were changed from their defaults.
QMCORESERVICES_TESTING_EXPORT void QMMigrationAdvancedSyncSettingsToiCloud(
    QMManagedObjectContext& context, QMMigrationBlockCompletion completion);
QMCORESERVICES_TESTING_EXPORT void QMMigrationRepairVisitLocations(
    QMManagedObjectContext& context, QMMigrationBlockCompletion completion);
