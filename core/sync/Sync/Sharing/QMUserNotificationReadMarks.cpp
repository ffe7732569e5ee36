// A notification read here tells the server through a stored request (the
// notification entity's member that reaches up to the request records is
// defined here, beside them).

#include "core/entities/Sharing/QMUserNotification.h"
#include "core/sync/Sync/Requests/QMSyncRequest.h"
#include "core/sync/Sync/Requests/QMSyncRequestMetadata.h"

void NotificationMarkAsReadRequest::enqueueRequest(
    const QStringList& notificationIDs, platform::ManagedObjectContext& context)
{
    if (notificationIDs.isEmpty())
        return;
    QMSyncRequest::insertRequest(
        NotificationMarkAsReadRequest { notificationIDs, notificationIDs.join(QString()) }, context);
}

void QMUserNotification::markAsReadIfNeeded(const QDateTime& date)
{
    if (!isUnread())
        return;
    platform::ManagedObjectContext* context = managedObjectContext();
    if (!context)
        return;
    setReadDate(date);
    const QString id = notificationID();
    if (!id.isNull())
        NotificationMarkAsReadRequest::enqueueRequest({ id }, *context);
}
