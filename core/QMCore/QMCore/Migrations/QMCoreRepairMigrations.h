#pragma once
// The blocks of the core's version-based list that are a single
// fetch-change-save pass (each named after its migration). Each takes the
// migration context and calls the completion exactly once.

#include "QMCore/Migrations/QMDataModelMigration.h"

using QMMigrationBlockCompletion = QMDataModelMigration::Completion;

void QMMigrationDestroyJournalAuxiliarySyncUUIDs(
    QMManagedObjectContext& context, QMMigrationBlockCompletion completion);
void QMMigrationVisitPhotoCount(QMManagedObjectContext& context, QMMigrationBlockCompletion completion);
void QMMigrationAddChecklistCounts(QMManagedObjectContext& context, QMMigrationBlockCompletion completion);
void QMMigrationResetIsSketchValue(QMManagedObjectContext& context, QMMigrationBlockCompletion completion);
void QMMigrationMarkMasterKeySynchronizable(QMManagedObjectContext& context, QMMigrationBlockCompletion completion);
void QMMigrationAddEntityNameToDatabase(QMManagedObjectContext& context, QMMigrationBlockCompletion completion);
void QMMigrationRebuildSearchIndexCore(QMManagedObjectContext& context, QMMigrationBlockCompletion completion);
void QMMigrationFixTemplatesMissingUUIDs(QMManagedObjectContext& context, QMMigrationBlockCompletion completion);
void QMMigrationClearJournalHash(QMManagedObjectContext& context, QMMigrationBlockCompletion completion);
void QMMigrationAddDeviceToVisit(QMManagedObjectContext& context, QMMigrationBlockCompletion completion);
void QMMigrationEncryptionKeysToHostIndependent(QMManagedObjectContext& context, QMMigrationBlockCompletion completion);
void QMMigrationPushMissingVisitData(QMManagedObjectContext& context, QMMigrationBlockCompletion completion);
void QMMigrationEncryptNonSyncedJournals(QMManagedObjectContext& context, QMMigrationBlockCompletion completion);
void QMMigrationEnsureVisitsHaveUUIDs(QMManagedObjectContext& context, QMMigrationBlockCompletion completion);
void QMMigrationValidateExistingAttachments(QMManagedObjectContext& context, QMMigrationBlockCompletion completion);
void QMMigrationRemoveDeletedEntries(QMManagedObjectContext& context, QMMigrationBlockCompletion completion);
void QMMigrationAdvancedSyncSettingsToiCloud(QMManagedObjectContext& context, QMMigrationBlockCompletion completion);
void QMMigrationRepairVisitLocations(QMManagedObjectContext& context, QMMigrationBlockCompletion completion);
