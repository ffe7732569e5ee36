// Merging saves of other coordinators (or processes) into contexts.

#include "platform/objectstore/context/ManagedObjectContext.h"

namespace platform {

void ManagedObjectContext::mergeChangesFromRemoteContextSave(
    const QVariantMap& changes, const QList<ManagedObjectContext*>& contexts)
{
    const Notification notification { ManagedObjectContextDidSaveNotification, nullptr, changes };
    for (ManagedObjectContext* context : contexts) {
        if (context)
            context->performAndWait([&] { context->mergeChangesFromContextDidSaveNotification(notification); });
    }
}

} // namespace platform
