// The core's 28 version-based migrations by build number, and the
// "migrationToMoveMigrationsToNames" block that schedules them.
#include "core/services/Migrations/QMCoreVersionBasedMigrations.h"

#include "core/services/Migrations/QMCoreRepairMigrations.h"
#include "core/services/Migrations/QMDataModelMigrationManager.h"
#include "core/services/Migrations/QMJournalTagLocationRepairMigrations.h"
#include "core/services/Migrations/QMMediaRepairMigrations.h"
#include "core/foundation/Preferences/QMPrefs.h"
#include "core/foundation/Support/QMCoreBundle.h"

#include "platform/foundation/Process/Bundle.h"

namespace {

// Builds one list entry from literals. The name identifies the migration in the store, so changing
// the text in the list would make it a different migration.
QMVersionBasedDataModelMigrationPtr element(const char* version, const char* name, QMDataModelMigration::Block block)
{
    return QMVersionBasedDataModelMigration::create(
        QString::fromLatin1(version), QString::fromUtf8(name), std::move(block));
}

} // namespace

// Kept as a function of the manager, so this migration can be obtained on its own as well as
// through the list.
QMVersionBasedDataModelMigrationPtr QMDataModelMigrationManager::visitPhotosMigration()
{
    return element("62", "VisitPhotoCount", QMMigrationVisitPhotoCount);
}

// The caller chooses the version; the core's list passes "61". Name and block stay the same for
// any version.
QMVersionBasedDataModelMigrationPtr QMDataModelMigrationManager::destroyJournalAuxiliarySyncUUIDs(
    const QString& version)
{
    return QMVersionBasedDataModelMigration::create(
        version, QStringLiteral("destroyJournalAuxiliarySyncUUIDs"), QMMigrationDestroyJournalAuxiliarySyncUUIDs);
}

// Builds new migration objects on each call. Position matters only between equal versions: at 91
// removeNullIslandLocations comes before addDeviceToVisit, and at 102 the visit location repair
// comes before trimAndMergeTags. Elsewhere the number decides, so 81 runs after 78 and 79 although
// it is listed ahead of them. When adding an entry, check both its number and its place among
// entries with the same number.
QMVersionBasedDataModelMigrationList QMCoreVersionBasedMigrations()
{
    // The versions are not in list order; the scheduler sorts by version and
    // keeps this order between equal versions.
    return {
        QMDataModelMigrationManager::destroyJournalAuxiliarySyncUUIDs(QStringLiteral("61")),
        QMDataModelMigrationManager::visitPhotosMigration(),
        element("63", "Repair photo types", QMMigrationRepairPhotoTypes),
        element("65", "Separate front and back cover photos", QMMigrationSeparateFrontAndBackCoverPhotos),
        element("102", "Repair visit locations that were accidentally deleted.", QMMigrationRepairVisitLocations),
        element("75", "Find entries with thumbnails to upload", QMMigrationFindEntriesWithThumbnailsToUpload),
        element("76", "Restrict journals if needed", QMMigrationRestrictJournalsIfNeeded),
        element("81", "Mark master key synchronizable", QMMigrationMarkMasterKeySynchronizable),
        element("78", "addChecklistCountsToQMEntryMigration", QMMigrationAddChecklistCounts),
        element("79", "resetIsSketchValueMigration", QMMigrationResetIsSketchValue),
        element("82", "addMissingAudioDurationValuesMigration", QMMigrationAddMissingAudioDurationValues),
        element("83", "addEntityNameToDatabaseMigration", QMMigrationAddEntityNameToDatabase),
        element("84", "resyncAudiosWithMissingMD5Migration", QMMigrationResyncAudiosWithMissingMD5),
        element("86", "rebuildSearchIndexMigrationCore", QMMigrationRebuildSearchIndexCore),
        element("87", "fixIsPromiseOnVideos", QMMigrationFixIsPromiseOnVideos),
        element("88", "fixTemplatesMissingUUIDs", QMMigrationFixTemplatesMissingUUIDs),
        element("91", "removeNullIslandLocations", QMMigrationRemoveNullIslandLocations),
        element("90", "clearJournalHash", QMMigrationClearJournalHash),
        element("91", "addDeviceToVisit", QMMigrationAddDeviceToVisit),
        element("94", "migrate encryption keys to host-independent", QMMigrationEncryptionKeysToHostIndependent),
        element("95", "push missing visit data to the server", QMMigrationPushMissingVisitData),
        element("97", "encryptNonSyncedJournals", QMMigrationEncryptNonSyncedJournals),
        element("98", "ensureVisitsHaveUUIDs", QMMigrationEnsureVisitsHaveUUIDs),
        element("99", "validateExistingAttachments", QMMigrationValidateExistingAttachments),
        element("100", "removeDeletedEntries", QMMigrationRemoveDeletedEntries),
        element("101", "migrateAdvancedSyncSettingsToiCloud", QMMigrationAdvancedSyncSettingsToiCloud),
        element("102", "trimAndMergeTags", QMMigrationTrimAndMergeTags),
        element("103", "fixEntriesWithNoBody", QMMigrationFixEntriesWithNoBody),
    };
}

// The build is read from the core's own bundle, not the application's, because the versions in the
// list are core builds. A missing key gives an empty string.
QString QMCoreCurrentBuild()
{
    return QMCoreBundle::bundle().objectForInfoDictionaryKey(QStringLiteral("CFBundleVersion")).toString();
}

// With current build "103" and a stored "90" this returns "90"; with nothing stored it returns
// "103", so previous and current are equal and no older build is assumed.
QString QMCorePreviousBuild(const QString& currentBuild)
{
    const QString previous = QMPrefs::shared().previousCoreBundleVersion();
    // Only a null string means unset. An empty but non-null preference would be returned as it is.
    return previous.isNull() ? currentBuild : previous;
}

// The block of the first named migration. The completion is handed on to the scheduler and not
// called here, so that named migration is finished only when the scheduler reports back.
void scheduleCoreVersionBasedMigrations(QMManagedObjectContext& context, QMDataModelMigration::Completion completion)
{
    // Read once, because the same value serves as the fallback for the previous build and as the
    // upper end of the range.
    const QString current = QMCoreCurrentBuild();
    QMDataModelMigrationManager::scheduleVersionBasedMigrations(
        QMCoreVersionBasedMigrations(), QMCorePreviousBuild(current), current, context, std::move(completion));
}
