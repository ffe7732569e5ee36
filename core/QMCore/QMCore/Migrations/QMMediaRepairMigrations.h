#pragma once
// The blocks of the core's version-based list that repair media records and
// entry bodies. Each takes the migration context and calls the completion
// exactly once.

#include "QMCore/Migrations/QMDataModelMigration.h"

void QMMigrationRepairPhotoTypes(QMManagedObjectContext& context, QMDataModelMigration::Completion completion);
void QMMigrationSeparateFrontAndBackCoverPhotos(
    QMManagedObjectContext& context, QMDataModelMigration::Completion completion);
void QMMigrationFindEntriesWithThumbnailsToUpload(
    QMManagedObjectContext& context, QMDataModelMigration::Completion completion);
void QMMigrationAddMissingAudioDurationValues(
    QMManagedObjectContext& context, QMDataModelMigration::Completion completion);
void QMMigrationResyncAudiosWithMissingMD5(
    QMManagedObjectContext& context, QMDataModelMigration::Completion completion);
void QMMigrationFixIsPromiseOnVideos(QMManagedObjectContext& context, QMDataModelMigration::Completion completion);
void QMMigrationFixEntriesWithNoBody(QMManagedObjectContext& context, QMDataModelMigration::Completion completion);

// The type a photo keeps once every "image/" is removed from it.
QString QMRepairedPhotoType(const QString& type);
