// Merging the saves of the process's other contexts into a context on its own queue while the token
// lasts.
#include "core/model/Store/QMSiblingSaveMerging.h"

#include "platform/foundation/Notifications/NotificationCenter.h"

platform::ObserverToken qm_mergeSavesOfOtherContexts(platform::ManagedObjectContext& context)
{
    platform::ManagedObjectContext* receiver = &context;
    return platform::NotificationCenter::defaultCenter().addObserver(platform::ManagedObjectContextDidSaveNotification,
        nullptr, {}, [receiver](const platform::Notification& notification) {
            // Asked on the saving thread, while the sender surely exists: only
            // saves that reached this context's store, made by another context.
            const auto* sender = static_cast<const platform::ManagedObjectContext*>(notification.object);
            if (!sender || sender == receiver || sender->parentContext() || !sender->persistentStoreCoordinator()
                || sender->persistentStoreCoordinator() != receiver->persistentStoreCoordinator())
                return;
            receiver->perform(
                [receiver, notification] { receiver->mergeChangesFromContextDidSaveNotification(notification); });
        });
}
