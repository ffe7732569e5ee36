#include "QMCore/Sync/QMSyncSettings.h"

QMSyncSettings* QMSyncSettings::cached(platform::ManagedObjectContext& context)
{
    const QVariant cachedID = context.userInfo().value(QMSyncSettingsCacheKey);
    if (cachedID.canConvert<platform::ManagedObjectID>()) {
        auto* object = context.objectRegisteredForID(cachedID.value<platform::ManagedObjectID>());
        if (auto* settings = dynamic_cast<QMSyncSettings*>(object); settings && settings->managedObjectContext())
            return settings;
    }
    platform::FetchRequest request = fetchRequest();
    request.fetchLimit = 1;
    QMSyncSettings* settings = nullptr;
    if (QMResult<platform::FetchRequestResult> result = context.executeFetchRequest(request);
        result && !result->objects.isEmpty())
        settings = dynamic_cast<QMSyncSettings*>(result->objects.first());
    if (!settings)
        settings = insertInManagedObjectContext(&context);
    context.userInfo().insert(QMSyncSettingsCacheKey, QVariant::fromValue<platform::ManagedObjectID>(settings->objectID()));
    return settings;
}
