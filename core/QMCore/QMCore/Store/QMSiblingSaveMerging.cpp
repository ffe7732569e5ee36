/*
 * Keeps one context up to date with saves made elsewhere: a did-save notification is tested on the
 * thread that posted it, and one that concerns the receiver is merged later on the receiver's own
 * queue.
 */
#include "QMCore/Store/QMSiblingSaveMerging.h"

#include "QMCore/Store/QMContextChanges.h"

#include "platform/foundation/NotificationCenter.h"

platform::ObserverToken qm_mergeSavesOfOtherContexts(platform::ManagedObjectContext& context)
{
    // The observer holds a plain pointer, which does not keep the context alive.
    platform::ManagedObjectContext* receiver = &context;
    return platform::NotificationCenter::defaultCenter().addObserver(
        platform::ManagedObjectContextDidSaveNotification, nullptr, {},
        [receiver](const platform::Notification& notification) {
            // Asked on the saving thread, while the sender surely exists.
            if (!qm_saveNotificationContainsVisibleChanges(*receiver, notification))
                return;
            // The notification is captured by value because the merge may run after this handler
            // has returned.
            receiver->perform([receiver, notification] { receiver->mergeChangesFromContextDidSaveNotification(notification); });
        });
}
