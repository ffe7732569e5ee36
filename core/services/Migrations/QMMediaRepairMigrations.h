#pragma once
// The blocks of the core's version-based list that repair media records and
// entry bodies. Each takes the migration context and calls the completion
// exactly once.

#include "qmcoreservices_export.h"
#include "core/services/Migrations/QMDataModelMigration.h"

QMCORESERVICES_TESTING_EXPORT void QMMigrationRepairPhotoTypes(
    QMManagedObjectContext& context, QMDataModelMigration::Completion completion);
QMCORESERVICES_TESTING_EXPORT void QMMigrationSeparateFrontAndBackCoverPhotos(
    QMManagedObjectContext& context, QMDataModelMigration::Completion completion);
QMCORESERVICES_TESTING_EXPORT void QMMigrationFindEntriesWithThumbnailsToUpload(
    QMManagedObjectContext& context, QMDataModelMigration::Completion completion);
QMCORESERVICES_TESTING_EXPORT void QMMigrationAddMissingAudioDurationValues(
    QMManagedObjectContext& context, QMDataModelMigration::Completion completion);
QMCORESERVICES_TESTING_EXPORT void QMMigrationResyncAudiosWithMissingMD5(
    QMManagedObjectContext& context, QMDataModelMigration::Completion completion);
QMCORESERVICES_TESTING_EXPORT void QMMigrationFixIsPromiseOnVideos(
    QMManagedObjectContext& context, QMDataModelMigration::Completion completion);
QMCORESERVICES_TESTING_EXPORT void QMMigrationFixEntriesWithNoBody(
    QMManagedObjectContext& context, QMDataModelMigration::Completion completion);

// The type a photo keeps once every "image/" is removed from it.
QMCORESERVICES_TESTING_EXPORT QString QMRepairedPhotoType(const QString& type);
