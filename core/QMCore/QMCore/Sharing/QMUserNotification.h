#pragma once
// A stored "UserNotification" record.

#include "_QMUserNotification.h"

namespace platform {
class ManagedObjectContext;
}
struct QMWebUserNotification;

class QMUserNotification : public _QMUserNotification {
public:
    // The stored notification with this server identifier; none when there
    // is none or the fetch fails.
    static QMUserNotification* fetchNotification(const QString& notificationID, platform::ManagedObjectContext& context);
    // One feed record applied to the store: without a deletion date the
    // stored notification (or a new one) takes the record; with one the
    // stored notification is deleted and nothing is inserted.
    static void apply(const QMWebUserNotification& record, platform::ManagedObjectContext& context);
    // Copies the record's ID, event, creation, seen and read dates, the
    // compact text of its metadata and the metadata's string "entry_id";
    // only what differs is written.
    void update(const QMWebUserNotification& record);
};
