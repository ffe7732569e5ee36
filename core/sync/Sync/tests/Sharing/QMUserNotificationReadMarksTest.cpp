// A notification read on this device: it is marked at once and queues one
// mark-as-read request, which a sync pass sends to the fake sync server.

#include "core/entities/Sharing/QMUserNotification.h"
#include "core/sync/Sync/tests/QMSyncRequestsServerFixture.h"

#include <QTimeZone>

namespace user_notification_read_marks_test {

using namespace sync_requests_server_test;

// Inserts a notification without a read date and leaves saving to the caller. For a null id the
// setter isn't called, so the notification has no ID at all.
QMUserNotification* unread(platform::ManagedObjectContext& context, const QString& id)
{
    QMUserNotification* n = QMUserNotification::insertInManagedObjectContext(&context);
    if (!id.isNull())
        n->setNotificationID(id);
    n->setEvent(QStringLiteral("shared_journal_entry_added"));
    n->setMetadata(QStringLiteral("{}"));
    return n;
}

// Marks the same notification twice and then compares the read date and the queued requests with
// the case. Three results are told apart: marked and queued, left alone because it was read
// before, and marked without a request because there is no ID to send.
TEST(QMUserNotificationReadMarks, marking_read_queues_one_request_for_an_unread_notification_only)
{
    // Fixed UTC times keep the test independent of the clock and of the local time zone.
    const QDateTime when(QDate(2026, 12, 24), QTime(10, 0), QTimeZone::utc());
    const QDateTime earlier = when.addDays(-2);
    const struct {
        const char* name;
        QString id;
        bool alreadyRead;
        QList<std::optional<QString>> expectedKeys;
        QDateTime expectedReadDate;
    } cases[] = {
        { "unread", "n7", false, { QStringLiteral("n7") }, when },
        { "already read", "n7", true, {}, earlier },
        { "without an ID", QString(), false, {}, when },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QMTestStore store;
        platform::ManagedObjectContext& context = store.mainContext();
        QMUserNotification* n = unread(context, c.id);
        if (c.alreadyRead)
            n->setReadDate(earlier);
        n->markAsReadIfNeeded(when);
        // The second call comes with a time 60 seconds later and must change nothing: an unread n7
        // keeps 10:00:00 as its read date, and one request stays queued rather than two.
        n->markAsReadIfNeeded(when.addSecs(60));
        EXPECT_EQ(n->readDate(), c.expectedReadDate) << "the first mark holds";

        QList<std::optional<QString>> keys;
        // No filter is given, so a request of another kind would be found as well and fail the
        // kind check below.
        for (QMSyncRequest* request : QMSyncRequest::fetchRequests(std::nullopt, std::nullopt, context)) {
            EXPECT_EQ(request->requestKind(), QMSyncRequestKind::notificationMarkAsRead);
            const std::optional<NotificationMarkAsReadRequest> record
                = request->decodeMetadata<NotificationMarkAsReadRequest>();
            ASSERT_TRUE(record);
            EXPECT_EQ(record->notificationIDs, QStringList { c.id });
            // A null key becomes nullopt, so a request without a key could not pass for one with
            // an empty key.
            keys.append(request->uniqueCustomKey().isNull() ? std::nullopt : std::optional(request->uniqueCustomKey()));
        }
        EXPECT_EQ(keys, c.expectedKeys);
        // The notification was never saved, so pending changes prove that marking it did not save
        // the context on the way.
        EXPECT_TRUE(context.hasChanges()) << "nothing is saved: the caller saves";
    }
}

// The second call passes no IDs and must queue nothing, which is why one request is expected after
// two calls. The key joins the IDs without a separator: a and b give ab.
TEST(QMUserNotificationReadMarks, several_ids_make_one_request_keyed_by_the_ids_run_together)
{
    QMTestStore store;
    platform::ManagedObjectContext& context = store.mainContext();
    NotificationMarkAsReadRequest::enqueueRequest({ "a", "b" }, context);
    NotificationMarkAsReadRequest::enqueueRequest({}, context);
    const QList<QMSyncRequest*> requests = QMSyncRequest::fetchRequests(std::nullopt, std::nullopt, context);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests.first()->uniqueCustomKey(), "ab");
    EXPECT_EQ(requests.first()->decodeMetadata<NotificationMarkAsReadRequest>(),
        (NotificationMarkAsReadRequest { { "a", "b" }, QStringLiteral("ab") }));
}

using QMUserNotificationReadMarksServerTest = QMSyncRequestsServerFixture;

// Follows a read mark all the way: marking queues a request, the sync pass sends it, and the
// server's own record must then name the notification.
TEST_F(QMUserNotificationReadMarksServerTest, a_notification_read_here_reaches_the_server)
{
    QMUserNotification* n = unread(main(), QStringLiteral("n42"));
    QMTestStore::save(main());
    n->markAsReadIfNeeded(QDateTime::currentDateTimeUtc());
    // The second save stores the read date together with the request queued by marking. The first
    // one stored an unread notification with nothing to send.
    QMTestStore::save(main());

    ASSERT_TRUE(processUntil(0)) << storedRequests() << " requests left";
    EXPECT_TRUE(served("PUT", "/api/users/notifications/read"));
    EXPECT_EQ(jsonObject(server.commentsAsReceived()).value("read").toArray(), (QJsonArray { "n42" }));
}

} // namespace user_notification_read_marks_test
