// The unread-markers push against the scripted HTTPS server.

#include "core/sync/Sync/Sharing/QMSyncPushUnreadMarkersOperation.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/model/ManagedObjects/QMObjectsAs.h"
#include "core/sync/Sync/Sharing/QMSyncUnreadMarker.h"
#include "core/model/SyncRecords/tests/QMSyncLogCapture.h"
#include "core/sync/WebClient/QMWebClient.h"
#include "core/sync/WebClient/tests/QMFakeHTTPSServer.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using testsupport::QMFakeHTTPSServer;
using testsupport::QMFakeReply;

namespace push_unread_markers_test {

// Gives each test its own store, scripted HTTPS server and signed-in client. A test stores markers
// through the main context, queues the server's replies, calls run() to push through
// engineContext, and then looks at the requests received and the markers left. Replies must be
// queued before run(), which returns only once the operation has finished.
class QMSyncPushUnreadMarkers : public ::testing::Test {
protected:
    QMSyncPushUnreadMarkers()
        : client(std::make_shared<QMWebClient>(
            QMWebSession { server.baseURL(), QMWebAuthToken { QStringLiteral("u"), QStringLiteral("T0K"), {} } }))
    {
        client->addCertificateAuthorities({ QMFakeHTTPSServer::certificate() });
    }

    // Saved markers with these IDs (a null text: a marker without ID).
    void storeMarkers(const QStringList& markerIDs)
    {
        auto& context = store.mainContext();
        for (const QString& markerID : markerIDs) {
            QMSyncUnreadMarker* marker = QMSyncUnreadMarker::insertInManagedObjectContext(&context);
            // All markers stored by these tests are flagged as removals, which is what the push
            // sends to the server.
            marker->setIsDeletion(true);
            marker->setUnreadMarkerID(markerID);
        }
        QMTestStore::save(context);
    }

    // The marker IDs stored now, read through a fresh context (a null text
    // for a marker without ID).
    QStringList storedMarkerIDs()
    {
        // A new context sees what has been saved. Markers that the operation had deleted in its
        // own context without saving would still be listed here.
        auto reader = store.newPrivateContext();
        QStringList ids;
        reader->performAndWait([&] {
            const auto result = reader->executeFetchRequest(QMSyncUnreadMarker::fetchRequest());
            // ASSERT_TRUE leaves the lambda, not storedMarkerIDs(). After a failed fetch the test
            // is marked as failed, but the method still returns an empty list.
            ASSERT_TRUE(result.ok());
            for (QMSyncUnreadMarker* marker : objectsAs<QMSyncUnreadMarker>(result->objects))
                ids.append(marker->unreadMarkerID());
        });
        // The fetch asks for no order, so the IDs are sorted to make comparisons with a fixed list
        // reliable.
        ids.sort();
        return ids;
    }

    // Pushes once and hands back the finished operation. With cancelFirst the operation is
    // cancelled before it starts, and start() must still bring it to the finished state, or the
    // wait would not end.
    std::shared_ptr<QMSyncPushUnreadMarkersOperation> run(bool cancelFirst = false)
    {
        auto operation = std::make_shared<QMSyncPushUnreadMarkersOperation>(engineContext, client);
        if (cancelFirst)
            operation->cancel();
        operation->start();
        operation->waitUntilFinished();
        EXPECT_TRUE(operation->isFinished());
        EXPECT_FALSE(operation->isExecuting());
        return operation;
    }

    // The order of these members matters: engineContext is made from store, and the constructor
    // reads server.baseURL() while it initialises client, so store and server have to be declared
    // before them.
    QMTestStore store;
    std::shared_ptr<platform::ManagedObjectContext> engineContext { store.newPrivateContext() };
    QMFakeHTTPSServer server;
    std::shared_ptr<QMWebClient> client;
};

TEST_F(QMSyncPushUnreadMarkers, sends_every_marker_id_in_one_request)
{
    // Three markers, one of them without an ID: the request and the log line count two, yet the
    // store must be empty afterwards. The slash in m/2 has to arrive unchanged in the body.
    storeMarkers({ QStringLiteral("m1"), QString(), QStringLiteral("m/2") });
    server.enqueue(QMFakeReply::empty(204));
    QMSyncLogCapture log;
    run();

    ASSERT_EQ(server.requestCount(), 1);
    const auto request = server.requests().first();
    EXPECT_EQ(request.method, "DELETE");
    EXPECT_EQ(request.target(), "/api/shares/unread-entries");
    EXPECT_EQ(request.header("Authorization"), "T0K");
    EXPECT_TRUE(request.header("Content-Type").startsWith("application/json"));
    // With exceptions turned off, malformed JSON gives a discarded value, which the is_object()
    // check below reports as an ordinary test failure.
    const auto body = nlohmann::json::parse(request.body.toStdString(), nullptr, false);
    ASSERT_TRUE(body.is_object()) << request.body.toStdString();
    // A missing "ids" key gives an empty array here, so the comparison fails instead of an
    // exception being thrown. The sets make the order of the IDs irrelevant.
    const auto ids = body.value("ids", nlohmann::json::array());
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()), (std::set<std::string> { "m1", "m/2" }));
    EXPECT_EQ(body.size(), 1u);

    EXPECT_TRUE(storedMarkerIDs().isEmpty());
    EXPECT_TRUE(log.logged(QStringLiteral("UNREAD MARKERS - Successfully removed 2 unread markers")))
        << log.messages().join(QLatin1Char('\n')).toStdString();
}

// Markers go once the server has answered for them: accepted, or refused
// with a 4xx (sending them again cannot help). A server failure or a lost
// connection keeps them for the next push.
TEST_F(QMSyncPushUnreadMarkers, markers_are_kept_only_when_the_server_did_not_settle_them)
{
    // kept and errorLogged are separate because a 4xx drops the marker and still logs an error: a
    // 404 gives kept false and errorLogged true, whereas a 500 gives true for both.
    const struct {
        const char* name;
        QMFakeReply reply;
        bool kept;
        bool errorLogged;
    } cases[] = {
        { "200", QMFakeReply::json(200, "{}"), false, false },
        { "400 error document", QMFakeReply::errorDocument(400, 1003, "Bad ids"), false, true },
        { "404", QMFakeReply::empty(404), false, true },
        { "500", QMFakeReply::empty(500), true, true },
        { "503 error document", QMFakeReply::errorDocument(503, 1003, "Busy"), true, true },
        { "dropped", QMFakeReply::dropped(), true, true },
    };
    // The cases share one store and one server. Each starts without markers because the previous
    // one either had its marker settled or pushed it a second time, so m1 is never stored twice.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        storeMarkers({ QStringLiteral("m1") });
        server.enqueue(c.reply);
        QMSyncLogCapture log;
        run();
        EXPECT_EQ(storedMarkerIDs(), c.kept ? QStringList { QStringLiteral("m1") } : QStringList {});
        bool errorLine = false;
        for (const QString& line : log.messages())
            errorLine = errorLine || line.startsWith(QStringLiteral("UNREAD MARKERS - Sync with Error: "));
        EXPECT_EQ(errorLine, c.errorLogged);
        // A kept marker goes up again, with the next push.
        if (c.kept) {
            // The second push gets a 200, which proves that the kept marker is still fit to be
            // sent and also empties the store for the next case.
            server.enqueue(QMFakeReply::empty(200));
            run();
            EXPECT_TRUE(storedMarkerIDs().isEmpty());
        }
    }
}

TEST_F(QMSyncPushUnreadMarkers, no_markers_send_nothing)
{
    run();
    EXPECT_EQ(server.requestCount(), 0);
}

// A marker without an ID gives the server nothing to remove, so it is dropped locally. No reply is
// queued because no request may be made.
TEST_F(QMSyncPushUnreadMarkers, markers_without_ids_are_deleted_without_a_request)
{
    storeMarkers({ QString(), QString() });
    run();
    EXPECT_EQ(server.requestCount(), 0);
    EXPECT_TRUE(storedMarkerIDs().isEmpty());
}

// Cancelling before the start must leave m1 stored, so that a later push can still send it.
TEST_F(QMSyncPushUnreadMarkers, a_cancelled_operation_finishes_without_touching_the_store)
{
    storeMarkers({ QStringLiteral("m1") });
    run(true);
    EXPECT_EQ(server.requestCount(), 0);
    EXPECT_EQ(storedMarkerIDs(), QStringList { QStringLiteral("m1") });
}

// A null client stands for the missing session. The operation is built by hand because run()
// passes the fixture's client. It must still finish, or waitUntilFinished() would not return.
TEST_F(QMSyncPushUnreadMarkers, without_a_session_the_markers_stay)
{
    storeMarkers({ QStringLiteral("m1") });
    auto operation = std::make_shared<QMSyncPushUnreadMarkersOperation>(engineContext, nullptr);
    operation->start();
    operation->waitUntilFinished();
    EXPECT_EQ(storedMarkerIDs(), QStringList { QStringLiteral("m1") });
}

// Checks the rule behind the kept and dropped markers directly, without a store or a server. The
// pair 499 and 500 marks the upper edge of the settled range, 302 shows that a redirect settles
// nothing, and an empty status means that no answer came. Such a status shows as -1 in a failure
// message.
TEST(QMSyncPushUnreadMarkersOperation, only_answered_2xx_and_4xx_statuses_settle_a_removal)
{
    const struct {
        std::optional<int> status;
        bool settled;
    } cases[] = { { 200, true }, { 204, true }, { 400, true }, { 404, true }, { 499, true }, { 500, false },
        { 503, false }, { 302, false }, { std::nullopt, false } };
    for (const auto& c : cases)
        EXPECT_EQ(QMSyncPushUnreadMarkersOperation::serverSettled(c.status), c.settled) << c.status.value_or(-1);
}

} // namespace push_unread_markers_test
