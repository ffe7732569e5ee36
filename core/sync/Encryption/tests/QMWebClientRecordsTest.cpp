// The sync settings record round-trips through the endpoints.
#include "core/sync/Encryption/QMWebRecord.h"
#include "core/model/SyncRecords/RecordSync/QMWebSyncSettings.h"
#include "core/sync/WebClient/QMWebClient.h"
#include "core/sync/WebClient/tests/QMFakeHTTPSServer.h"

#include <gtest/gtest.h>

#include <future>

using testsupport::QMFakeHTTPSServer;
using testsupport::QMFakeReply;
using testsupport::QMFakeRequest;

namespace web_client_records_test {

using SettingsRecord = QMWebRecord<QMWebSyncSettings>;
using SettingsFeed = QMWebChangeFeedRecord<QMWebSyncSettings>;

// Turns a callback-style client call into a blocking one. start receives a callback that fulfils
// the promise, and get() then waits for it, so it makes no difference whether the callback runs
// inside start or later on another thread. The callback has to run exactly once: without a call
// the test hangs, and a second set_value throws. T is named at each call because it cannot be
// deduced from a lambda.
template <typename T> T wait(const std::function<void(std::function<void(T)>)>& start)
{
    std::promise<T> promise;
    start([&](T value) { promise.set_value(std::move(value)); });
    return promise.get_future().get();
}

// The real record envelope goes out as its own encoding and comes back
// decoded; the change feed reads a page.
TEST(QMWebClientRecords, SyncSettingsRecordRoundTripsThroughTheEndpoints)
{
    QMFakeHTTPSServer server;
    // A GET gets a fixed feed page; every other method gets its own body back with an id added, so
    // create and update share one path.
    server.setHandler([](const QMFakeRequest& request) {
        if (request.method == "GET")
            return QMFakeReply::json(200, "{\"cursor\":\"c2\",\"changes\":[]}");
        nlohmann::json echoed = nlohmann::json::parse(request.body.toStdString());
        echoed["id"] = "srv-1";
        return QMFakeReply::json(200, QByteArray::fromStdString(echoed.dump()));
    });
    QMWebClient client(QMWebSession { server.baseURL(), QMWebAuthToken { "u", "tok", {} } });
    // Done before the first request, so that the client can accept the fake server's certificate.
    client.addCertificateAuthorities({ QMFakeHTTPSServer::certificate() });

    QMWebSyncSettings settings;
    settings.userHasOptedOutOfSync = true;
    SettingsRecord record(settings, QDateTime::fromMSecsSinceEpoch(1700000000000, Qt::UTC));
    record.clientID = QStringLiteral("client-1");

    const QMResult<SettingsRecord> created
        = wait<QMResult<SettingsRecord>>([&](auto done) { client.createRecord<SettingsRecord>(record, done); });
    // ASSERT leaves the test on failure, so the dereferences below run only on a successful
    // result.
    ASSERT_TRUE(created.ok()) << created.error().description().toStdString();
    EXPECT_EQ(created->syncID, QStringLiteral("srv-1"));
    ASSERT_TRUE(created->content.has_value());
    EXPECT_TRUE(created->content->userHasOptedOutOfSync);
    ASSERT_EQ(server.requestCount(), 1);
    EXPECT_EQ(server.requests()[0].target(), "/api/v4/sync");
    // Encodes the record a second time, so this holds only while equal records encode to equal
    // bytes.
    EXPECT_EQ(server.requests()[0].body, *record.encoded());

    // Updates the created copy, not record: its syncID "srv-1" becomes the last path segment of
    // the PUT.
    const QMResult<SettingsRecord> updated
        = wait<QMResult<SettingsRecord>>([&](auto done) { client.updateRecord<SettingsRecord>(*created, done); });
    ASSERT_TRUE(updated.ok());
    EXPECT_EQ(server.requests()[1].method, "PUT");
    EXPECT_EQ(server.requests()[1].target(), "/api/v4/sync/srv-1");

    const QMResult<SettingsFeed> feed = wait<QMResult<SettingsFeed>>([&](auto done) {
        client.fetchRecordChanges<SettingsFeed>(QMWebSyncSettings::kind(), QStringLiteral("c1"), done);
    });
    ASSERT_TRUE(feed.ok());
    // "c2" comes from the reply, while the "c1" passed in shows up only in the query.
    EXPECT_EQ(feed->cursor, QStringLiteral("c2"));
    EXPECT_EQ(server.requests()[2].target(), "/api/v4/sync/changes/syncSettings?cursor=c1");

    // Without a sync identifier an update sends nothing.
    const QMResult<SettingsRecord> refused
        = wait<QMResult<SettingsRecord>>([&](auto done) { client.updateRecord<SettingsRecord>(record, done); });
    // record still has no syncID, since the server's id went into created.
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().code(), QMWebClientErrorMissingSyncID);
    // Still the create, the update and the feed fetch.
    EXPECT_EQ(server.requestCount(), 3);
}

} // namespace web_client_records_test
