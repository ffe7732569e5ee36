// The core's built-in named migrations in the shared manager's order, each run until its first
// success.
#include "core/services/Migrations/QMCoreNamedMigrations.h"

#include "core/services/Migrations/QMCoreVersionBasedMigrations.h"
#include "core/services/Migrations/QMNamedMigrationBlocks.h"

namespace {

// Pairs a migration's name with the function that does its work. The name points to a string
// literal, so it stays valid for the whole run and is converted to a QString only when a list is
// built.
struct NamedMigration {
    const char* name;
    QMDataModelMigration::Block block;
};

// The one source for both functions below, so the names and the migrations match position by
// position. The list is built on the first call and then shared by reference. Its order is the run
// order: a new entry's place decides what has run before it.
const QList<NamedMigration>& table()
{
    static const QList<NamedMigration> migrations = {
        { "migrationToMoveMigrationsToNames", scheduleCoreVersionBasedMigrations },
        { "fixPhotosWithNilMD5", QMMigrationFixPhotosWithNilMD5 },
        { "distintIDFromUserID", QMMigrationDistinctIDFromUserID },
        { "shrinkOversizedThumbnails", QMMigrationShrinkOversizedThumbnails },
        { "removeStaleRemoteMoments", QMMigrationRemoveStaleRemoteMoments },
        { "rebuildSearchIndexForAdditionalSearchParameters", QMMigrationRebuildSearchIndex },
        { "recalculateDerivedDates2", QMMigrationRecalculateDerivedDates },
        { "populateFileSize", QMMigrationPopulateFileSize },
        { "migrateToSyncSettings", QMMigrationMigrateToSyncSettings },
        { "migrateUsageTrackingPrefToCore", QMMigrationUsageTrackingPrefToCore },
        { "migrationToReDownloadEntriesWithAttachmentsWithMissingMD5s-3", QMMigrationReDownloadEntriesWithMissingMD5s },
        { "addEntryToRemoteEntryRelationship", QMMigrationAddEntryToRemoteEntryRelationship },
        { "removeEntrySyncState", QMMigrationRemoveEntrySyncState },
        { "migrationToUseVarioraForStoringErolledExperimentsFromQMIPrefs", QMMigrationEnrolledExperiments },
        { "Migrate Welcome Entry", QMMigrationWelcomeEntry },
        { "Clear journal sync cursor if needed", QMMigrationClearJournalSyncCursor },
        { "Make Keys Accessible To Access Group", QMMigrationMakeKeysAccessibleToAccessGroup },
    };
    return migrations;
}

} // namespace

// Reads the names straight from the table, without creating migration objects.
QStringList QMCoreNamedMigrationNames()
{
    QStringList names;
    for (const NamedMigration& migration : table())
        names.append(QString::fromUtf8(migration.name));
    return names;
}

// Creates new migration objects on each call, so two callers share the blocks but not the objects.
QList<QMDataModelMigrationPtr> QMCoreNamedMigrations()
{
    QList<QMDataModelMigrationPtr> migrations;
    for (const NamedMigration& migration : table())
        migrations.append(std::make_shared<QMDataModelMigration>(QString::fromUtf8(migration.name), migration.block));
    return migrations;
}
