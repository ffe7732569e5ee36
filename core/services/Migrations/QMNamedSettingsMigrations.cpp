// The built-in named migrations that move settings and hand work to other
// services.

#include "core/services/Migrations/QMNamedMigrationBlocks.h"

#include "core/foundation/Logging/QMLog.h"
#include "core/services/Migrations/QMMigrationSearchIndexRebuild.h"
#include "core/foundation/Preferences/QMNamespacedUserDefaults.h"
#include "core/foundation/Preferences/QMPrefs.h"
#include "core/foundation/Preferences/QMSharedSettings.h"
#include "core/model/Store/QMContextSaving.h"
#include "core/model/SyncRecords/Stored/QMSyncSettings.h"
#include "core/entities/Users/QMUser.h"

#include "platform/defaults/UbiquitousKeyValueStore.h"
#include "platform/defaults/UserDefaults.h"

namespace {

// The stored (not merely registered) Boolean of a core preference.
std::optional<bool> storedBool(QMPrefs& prefs, const QString& selector)
{
    // A legacy key is no property of today's preferences, and no default is
    // registered for it: whatever the store answers was stored. Read it
    // directly, so that asking warns of no missing property.
    QMNamespacedUserDefaults* defaults = prefs.defaults();
    // With no defaults store there is nothing to read, which callers see as a value that was not
    // stored.
    if (!defaults)
        return std::nullopt;
    const QVariant value = defaults->objectForKey(selector);
    // Only a true Boolean counts. A stored number such as 1 is not converted; it yields no value,
    // and the caller then leaves the new preference alone.
    if (value.typeId() != QMetaType::Bool)
        return std::nullopt;
    return value.toBool();
}

// Reads a flag from the ubiquitous key-value store, accepting Booleans and numbers: 1 gives true
// and 0 gives false. A missing key gives an invalid variant and so false. Strings also give false,
// although QVariant's own toBool would turn the text "1" into true.
bool ubiquitousFlag(const QString& key)
{
    const QVariant value = platform::UbiquitousKeyValueStore::defaultStore().objectForKey(key);
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return value.toBool();
    default:
        return false;
    }
}

} // namespace

void QMMigrationDistinctIDFromUserID(QMManagedObjectContext& context, QMNamedMigrationCompletion completion)
{
    // Waiting here keeps the reference captures valid and makes sure the distinct ID is set before
    // the completion runs. Without a user, or with a null user ID, the present distinct ID stays.
    context.performAndWait([&] {
        QMUser* user = QMUser::currentUserInContext(context);
        if (user && !user->userID().isNull())
            QMSharedSettings::defaultSettings().setDistinctID(user->userID());
    });
    completion(std::nullopt);
}

void QMMigrationRebuildSearchIndex(QMManagedObjectContext& context, QMNamedMigrationCompletion completion)
{
    QMMigrationQueueSearchIndexRebuild(context);
    completion(std::nullopt);
}

void QMMigrationMigrateToSyncSettings(QMManagedObjectContext& context, QMNamedMigrationCompletion completion)
{
    // The block may run after this function has returned, so the completion is captured by copy,
    // while the context is held by reference and must outlive the block.
    context.perform([&context, completion] {
        QMSyncSettings* settings = QMSyncSettings::cached(context);
        settings->setUserHasOptedOutOfSyncValue(ubiquitousFlag(QStringLiteral("UserHasOptedOutOfSync")));
        settings->setOnlyStoreMasterKeyLocallyValue(ubiquitousFlag(QStringLiteral("OnlyStoreMasterKeyLocally")));
        if (context.hasChanges())
            saveIfPossible(context);
        completion(std::nullopt);
    });
}

void QMMigrationUsageTrackingPrefToCore(QMManagedObjectContext&, QMNamedMigrationCompletion completion)
{
    QMPrefs& prefs = QMPrefs::shared();
    // The later of the two legacy preferences wins when both are stored.
    for (const QString& legacy : { QStringLiteral("sendUsageData"), QStringLiteral("usageTrackingEnabled") }) {
        // If sendUsageData is true and usageTrackingEnabled is false, the first pass sets true and
        // the second overwrites it with false. With neither stored, the setter is not called.
        if (const std::optional<bool> value = storedBool(prefs, legacy))
            prefs.setReportUsageMetrics(*value);
    }
    completion(std::nullopt);
}

// Copies the enrolled experiments from the core preferences to the standard defaults. The old
// preference is left in place, and a value of the wrong shape is skipped while the migration still
// completes without error.
void QMMigrationEnrolledExperiments(QMManagedObjectContext&, QMNamedMigrationCompletion completion)
{
    QMPrefs& prefs = QMPrefs::shared();
    const QString selector = QStringLiteral("enrolledExperiments");
    if (prefs.isNonDefaultValueSetForPropertySelector(selector)) {
        const QVariant value = prefs.objectForPropertySelector(selector);
        bool allStrings = value.canConvert<QVariantList>();
        // One item that is not a string rejects the whole list: "a" followed by the number 3
        // copies nothing. An empty list passes and is stored as an empty list.
        for (const QVariant& item : value.toList())
            allStrings = allStrings && item.typeId() == QMetaType::QString;
        if (allStrings && (value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QStringList))
            platform::UserDefaults::standard().setObjectForKey(value.toStringList(), QMEnrolledExperimentsDefaultsKey);
    }
    completion(std::nullopt);
}
