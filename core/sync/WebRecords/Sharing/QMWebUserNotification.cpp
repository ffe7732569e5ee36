// The activity-notification feed page and its notifications, read with the basalt decoder.
#include "core/sync/WebRecords/Sharing/QMWebUserNotification.h"

size_t qHash(const QMWebUserNotification& notification, size_t seed)
{
    return qHashMulti(seed, notification.notificationID, notification.event, notification.metadata,
        notification.creationDate, notification.readDate, notification.seenDate, notification.deletedDate);
}

size_t qHash(const QMWebUserNotificationFeed& feed, size_t seed)
{
    seed = qHashRange(feed.notifications.cbegin(), feed.notifications.cend(), seed);
    return qHashMulti(seed, feed.finished, feed.cursor);
}
