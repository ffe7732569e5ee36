// The blocks of the core's version-based list that hand their work to
// services of other subsystems (key storage, search index, checklist
// counts, sync settings, places).

#include "core/services/Migrations/QMCoreRepairMigrations.h"

#include "core/sync/Encryption/KeyStore/CryptoKeyManager.h"
#include "core/sync/Encryption/UserKeys/UserMasterKey.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/EntryContext/QMVisit.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/services/Migrations/QMJournalTagLocationRepairMigrations.h"
#include "core/services/Migrations/QMMigrationSearchIndexRebuild.h"
#include "core/services/Migrations/QMMigrationSupport.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/entities/Places/Geocoding/TimeZoneFallback.h"
#include "core/foundation/Preferences/QMPrefs.h"
#include "core/model/Store/QMContextSaving.h"
#include "core/model/SyncRecords/Stored/QMSyncSettings.h"

#include "platform/objectstore/predicate/Expression.h"

// Has every entry recompute its checklist counts from its Markdown text. Only a failed fetch is
// reported as an error; the outcome of the saves isn't passed on.
void QMMigrationAddChecklistCounts(QMManagedObjectContext& context, QMMigrationBlockCompletion completion)
{
    std::optional<QMError> error;
    context.performAndWait([&] {
        QMResult<QList<QMEntry*>> entries = QMMigrationFetch<QMEntry>(context, QMEntry::fetchRequest());
        if (!entries) {
            error = entries.error();
            return;
        }
        for (qsizetype i = 0; i < entries->size(); ++i) {
            (*entries)[i]->updateChecklistItemCountsFromMarkdownText();
            // Saves after the first entry (i = 0) and then once per interval, which keeps the
            // number of unsaved changes small on large stores. The position in the list counts
            // here, not the number of changed entries. The save after the loop stores the
            // remainder.
            if (i % QMMigrationPeriodicSaver::interval == 0)
                saveIfPossible(context);
        }
        saveIfPossible(context);
    });
    completion(error);
}

void QMMigrationMarkMasterKeySynchronizable(QMManagedObjectContext&, QMMigrationBlockCompletion completion)
{
    // A failure is logged by the key store and retried by nothing: the
    // migration is done either way.
    (void)UserMasterKey::markAllKeysSynchronizable(true);
    completion(std::nullopt);
}

// Runs the master key migration first and deletes the keys of CryptoKeyManager after it; keep that
// order. The context isn't used, and the completion receives no error in any case.
void QMMigrationEncryptionKeysToHostIndependent(QMManagedObjectContext&, QMMigrationBlockCompletion completion)
{
    UserMasterKey::migrateAllKeysToRemoveHostname();
    CryptoKeyManager::deleteAllKeys();
    completion(std::nullopt);
}

// The completion follows directly on the queueing call, so a recorded migration means the rebuild
// was requested, not that it has finished.
void QMMigrationRebuildSearchIndexCore(QMManagedObjectContext& context, QMMigrationBlockCompletion completion)
{
    QMMigrationQueueSearchIndexRebuild(context);
    completion(std::nullopt);
}

// Copies two sync preferences into the QMSyncSettings record. The values are collected first, so
// that the context is entered only if there is something to write.
void QMMigrationAdvancedSyncSettingsToiCloud(QMManagedObjectContext& context, QMMigrationBlockCompletion completion)
{
    QMPrefs& prefs = QMPrefs::shared();
    QHash<QString, bool> stored;
    for (const QString& key :
        { QStringLiteral("userHasOptedOutOfSync"), QStringLiteral("onlyStoreMasterKeyLocally") }) {
        // A preference still at its default is left out, so it can't overwrite what the settings
        // record already holds.
        if (!prefs.isNonDefaultValueSetForPropertySelector(key))
            continue;
        const QVariant value = prefs.objectForPropertySelector(key);
        // A value of another type is skipped instead of converted, since toBool() would turn, say,
        // a non-empty string into true.
        if (value.typeId() == QMetaType::Bool)
            stored.insert(key, value.toBool());
    }
    if (!stored.isEmpty()) {
        // The settings record is written in this migration's context and
        // saved if possible, as the settings' own access would do.
        context.performAndWait([&] {
            QMSyncSettings* settings = QMSyncSettings::cached(context);
            // Each setter runs only for a collected key. If just userHasOptedOutOfSync was changed
            // to true, that one is written and onlyStoreMasterKeyLocally stays untouched.
            if (stored.contains(QStringLiteral("userHasOptedOutOfSync")))
                settings->setUserHasOptedOutOfSyncValue(stored.value(QStringLiteral("userHasOptedOutOfSync")));
            if (stored.contains(QStringLiteral("onlyStoreMasterKeyLocally")))
                settings->setOnlyStoreMasterKeyLocallyValue(stored.value(QStringLiteral("onlyStoreMasterKeyLocally")));
            if (context.hasChanges())
                saveIfPossible(context);
        });
    }
    completion(std::nullopt);
}

namespace {

// A location of no context at the coordinate, or none for an invalid
// coordinate or one at null island.
std::unique_ptr<platform::ManagedObject> detachedLocation(
    double latitude, double longitude, platform::ManagedObjectContext& context)
{
    // The range test is written as a negated "inside" check so that NaN is rejected too, as every
    // comparison with NaN is false. Latitude 91 is refused, while 90 with longitude 180 passes.
    if (!(latitude >= -90.0 && latitude <= 90.0 && longitude >= -180.0 && longitude <= 180.0)
        || QMIsAtNullIsland(latitude, longitude))
        return nullptr;
    std::unique_ptr<platform::ManagedObject> location
        = platform::ManagedObject::makeForEntity(QMLocation::entityInManagedObjectContext(&context));
    location->setValueForKey(QMLocationAttributes::latitude(), latitude);
    location->setValueForKey(QMLocationAttributes::longitude(), longitude);
    // The time zone isn't stored with the visit's coordinate, so it is derived from latitude and
    // longitude and kept by its id.
    const QTimeZone zone = TimeZoneFallback::timeZoneForCoordinate({ latitude, longitude });
    location->setValueForKey(QMLocationAttributes::timeZoneName(), QString::fromUtf8(zone.id()));
    return location;
}

} // namespace

// Rebuilds the location of visits that have none from the latitude and longitude kept on the visit
// itself. All visits are handled before a single save, and a fetch or save error is logged and
// returned, so the migration is tried again.
void QMMigrationRepairVisitLocations(QMManagedObjectContext& context, QMMigrationBlockCompletion completion)
{
    context.perform([&context, completion] {
        platform::FetchRequest request = QMVisit::fetchRequest();
        request.predicate = platform::Expression::keyPath(QMVisitRelationships::location()).equalTo(nullptr);
        QMResult<QList<QMVisit*>> visits = QMMigrationFetch<QMVisit>(context, request);
        std::optional<QMError> error;
        if (!visits) {
            error = visits.error();
        } else {
            for (QMVisit* visit : *visits) {
                // Null for a visit without a usable coordinate; such a visit stays without a
                // location and doesn't count as an error.
                std::unique_ptr<platform::ManagedObject> location
                    = detachedLocation(visit->latitudeValue(), visit->longitudeValue(), context);
                // The visit gets a borrowed pointer: the unique_ptr still owns the detached
                // location and destroys it at the end of this pass.
                visit->setPossiblyDetachedValue(location.get(), QMVisitRelationships::location());
            }
            if (QMStatus saved = context.save(); !saved)
                error = saved.error();
        }
        if (error)
            QMLogError("Error re-populating visit locations: %@", *error);
        completion(error);
    });
}
