// Whether deleting entries and journals leaves a tombstone, read from the sync opt-out on every
// call.
#include "core/model/Model/QMModelSettings.h"

#include "core/foundation/Logging/QMLog.h"
#include "core/foundation/Preferences/QMPrefs.h"

#include "platform/objectstore/context/ManagedObjectContext.h"

#include <optional>

namespace {

// The stored names of the sync-settings record. Its class belongs to a
// higher layer; the names are fixed by the stores that hold the record.
const QString& syncSettingsEntityName()
{
    static const QString name = QStringLiteral("SyncSettings");
    return name;
}

const QString& syncOptOutKey()
{
    static const QString key = QStringLiteral("userHasOptedOutOfSync");
    return key;
}

// The record's opt-out; none when the store has no record or the fetch
// failed (logged).
std::optional<bool> storedSyncOptOut(platform::ManagedObjectContext& context)
{
    platform::FetchRequest request;
    request.entityName = syncSettingsEntityName();
    request.fetchLimit = 1;
    const QMResult<platform::FetchRequestResult> result = context.executeFetchRequest(request);
    if (!result) {
        QMLogError("Error reading the sync settings: %@", result.error().description());
        return std::nullopt;
    }
    if (result->objects.isEmpty())
        return std::nullopt;
    return result->objects.first()->valueForKey(syncOptOutKey()).toBool();
}

} // namespace

bool QMModelSettings::modelsShouldCreateTombstones(platform::ManagedObjectContext& context)
{
    std::optional<bool> optedOut;
    context.performAndWait([&] { optedOut = storedSyncOptOut(context); });
    return optedOut ? !*optedOut : modelsShouldCreateTombstones();
}

bool QMModelSettings::modelsShouldCreateTombstones()
{
    return !QMPrefs::shared().userHasOptedOutOfSync();
}
