// The notification syncer against the fake sync server: a start pulls the
// activity-notification feed page by page from the stored cursor into the
// store, each poll tick pulls what came since, a notification the server
// deleted leaves the store, and a stopped syncer asks for nothing.

#include "core/sync/Sync/Sharing/QMNotificationSyncer.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/sync/NetServices/Network/QMNetPollingManager.h"
#include "core/entities/Sharing/QMUserNotification.h"
#include "core/sync/Sync/Sharing/QMSyncNotificationsOperation.h"
#include "core/sync/Sync/tests/QMFakeSyncServer.h"
#include "core/model/SyncRecords/tests/QMSyncLogCapture.h"
#include "core/model/SyncRecords/Stored/QMSyncCursor.h"
#include "core/sync/WebClient/QMWebClient.h"

#include "platform/foundation/Notifications/NotificationCenter.h"

#include <gtest/gtest.h>

using testsupport::QMFakeSyncServer;

namespace notification_syncer_test {

// Drives the syncer against a fake server and compares both ends: the requests the server
// received, and the rows and cursor that were saved. notification() builds the JSON the server
// hands out, and start() or a posted poll notification sets off a pass. Passes run on the syncer's
// queue, so waitForPasses() must stand between a trigger and any look at the results. The server
// gives two notifications a page, and its cursor counts the changes handed out so far.
QByteArray notification(const char* id, const char* event, const char* deleted = nullptr)
{
    QByteArray json = QByteArray(R"({"notification_id":")") + id + R"(","event":")" + event
        + R"(","metadata":{"entry_id":"E1"},"created_date":"2024-05-01T10:00:00.250Z")";
    if (deleted)
        json += QByteArray(R"(,"deleted_date":")") + deleted + "\"";
    return json + "}";
}

class QMNotificationSyncerTest : public ::testing::Test {
protected:
    // Gives up the fixture's syncer while the server, the store and the captured this are still
    // valid.
    ~QMNotificationSyncerTest() override { syncer.reset(); }

    QMWebSession session() const
    {
        return QMWebSession { server.baseURL(),
            QMWebAuthToken { QStringLiteral("U1"), QString::fromLatin1(QMFakeSyncServer::defaultToken), {} } };
    }
    void waitForPasses() { syncer->queue().waitUntilAllOperationsAreFinished(); }
    // Posting the notification by hand sets off a poll at once, so no test waits for a timer.
    static void pollTick() { platform::NotificationCenter::defaultCenter().post(QMNetServicesPollNowNotification); }

    // The feed requests made, as sent (path and query).
    QList<QByteArray> feedTargets() const
    {
        QList<QByteArray> targets;
        for (const auto& request : server.requests()) {
            // Matches on the path but returns the whole target, so requests to other paths are
            // left out and the cursor in the query stays visible.
            if (request.path == "/api/users/notifications/feed")
                targets << request.target();
        }
        return targets;
    }
    // What is saved: "id:event" of every stored notification, sorted, and
    // the stored cursor.
    QStringList savedNotifications()
    {
        QStringList saved;
        // A new context reads from the store, so changes that the syncer has made but not saved do
        // not show up here.
        std::unique_ptr<QMManagedObjectContext> reader = store.newPrivateContext();
        reader->performAndWait([&] {
            const QMResult<platform::FetchRequestResult> found
                = reader->executeFetchRequest(QMUserNotification::fetchRequest());
            // A failed fetch is treated as an empty list, so it shows as missing notifications in
            // the comparison instead of a crash here.
            for (platform::ManagedObject* object : found ? found->objects : QList<platform::ManagedObject*>()) {
                auto* stored = dynamic_cast<QMUserNotification*>(object);
                saved << stored->notificationID() + u':' + stored->event();
            }
            if (QMSyncCursor* row = QMSyncCursor::cursor(QMSyncNotificationsOperation::cursorName, *reader))
                saved << QStringLiteral("cursor=") + row->cursor();
        });
        // Capital letters sort before small ones, so the IDs such as N1 come first and the cursor
        // line is last. The first test relies on that when it calls last().
        saved.sort();
        return saved;
    }

    QMFakeSyncServer server;
    QMTestStore store;
    // Declared after the store because the first factory uses it, handing out a new private
    // context on each call. The second factory adds the fake server's certificate as an authority,
    // without which the client would not accept the connection.
    std::shared_ptr<QMNotificationSyncer> syncer = std::make_shared<QMNotificationSyncer>(
        [this] { return std::shared_ptr<platform::ManagedObjectContext>(store.newPrivateContext()); },
        [](const QMWebSession& session) {
            auto client = std::make_shared<QMWebClient>(session);
            client->addCertificateAuthorities({ QMFakeSyncServer::certificate() });
            return client;
        });
};

TEST_F(QMNotificationSyncerTest, a_start_pulls_every_page_and_a_poll_tick_pulls_what_came_since)
{
    for (const char* id : { "N1", "N2", "N3" })
        server.addNotification(notification(id, "entry_added"));
    QMSyncLogCapture log;
    int completions = 0;
    // The completion tells that the syncer has started, not that the feed has been pulled, so the
    // test still has to wait for the passes.
    syncer->start(session(), [&] { ++completions; });
    EXPECT_EQ(completions, 1) << "called before returning";
    waitForPasses();
    // Three notifications take two requests: the first page ends at cursor 2, and the second
    // brings N3 and ends at 3.
    EXPECT_EQ(feedTargets(),
        (QList<QByteArray> { "/api/users/notifications/feed", "/api/users/notifications/feed?cursor=2" }));
    EXPECT_EQ(savedNotifications(), (QStringList { "N1:entry_added", "N2:entry_added", "N3:entry_added", "cursor=3" }));
    // Matches once because the first page alone holds two notifications.
    EXPECT_EQ(
        log.messages().filter(QStringLiteral("NOTIFICATIONS - Successfully retrieved 2 notifications")).size(), 1);

    // The server deletes N1, changes N2 and adds N4: the next tick asks
    // from the stored cursor and applies all three.
    server.clearRequests();
    // The three changes take positions 4, 5 and 6. The tick asks from 3, receives the first two,
    // asks again from 5 and ends at 6. The deletion date is what marks N1 as deleted.
    server.addNotification(notification("N1", "entry_added", "2024-05-02T08:00:00.000Z"));
    server.addNotification(notification("N2", "comment_added"));
    // journal_deleted is merely the event's name; without a deletion date N4 is stored like any
    // other.
    server.addNotification(notification("N4", "journal_deleted"));
    pollTick();
    waitForPasses();
    EXPECT_EQ(feedTargets(),
        (QList<QByteArray> { "/api/users/notifications/feed?cursor=3", "/api/users/notifications/feed?cursor=5" }));
    EXPECT_EQ(
        savedNotifications(), (QStringList { "N2:comment_added", "N3:entry_added", "N4:journal_deleted", "cursor=6" }));
    EXPECT_EQ(log.messages().filter(QStringLiteral("NOTIFICATIONS - deleting notification N1.")).size(), 1);

    // Nothing new: one request, and the cursor stays.
    server.clearRequests();
    pollTick();
    waitForPasses();
    EXPECT_EQ(feedTargets(), (QList<QByteArray> { "/api/users/notifications/feed?cursor=6" }));
    EXPECT_EQ(savedNotifications().last(), QStringLiteral("cursor=6"));
}

TEST_F(QMNotificationSyncerTest, a_stopped_or_reset_syncer_asks_for_nothing_and_starts_again_from_the_stored_cursor)
{
    server.addNotification(notification("N1", "entry_added"));
    syncer->start(session(), {});
    waitForPasses();
    ASSERT_EQ(savedNotifications(), (QStringList { "N1:entry_added", "cursor=1" }));

    int completions = 0;
    syncer->stop([&] { ++completions; });
    // Stopping a syncer that is already stopped still calls the completion, so callers can wait
    // for it in either state.
    syncer->stop([&] { ++completions; });
    EXPECT_EQ(completions, 2);
    server.clearRequests();
    server.addNotification(notification("N2", "entry_added"));
    pollTick();
    waitForPasses();
    // Checked after the tick and the wait, so a pass set off by mistake would have had time to
    // send its request.
    EXPECT_TRUE(feedTargets().isEmpty());

    syncer->start(session(), {});
    waitForPasses();
    // The restart continues from the saved cursor 1 and so picks up N2, which was added while the
    // syncer was stopped.
    EXPECT_EQ(feedTargets(), (QList<QByteArray> { "/api/users/notifications/feed?cursor=1" }));
    EXPECT_EQ(savedNotifications(), (QStringList { "N1:entry_added", "N2:entry_added", "cursor=2" }));

    // After a reset, too, a tick brings no request. An empty completion is accepted here as it is
    // by start().
    syncer->reset({});
    server.clearRequests();
    pollTick();
    waitForPasses();
    EXPECT_TRUE(feedTargets().isEmpty());
}

} // namespace notification_syncer_test
