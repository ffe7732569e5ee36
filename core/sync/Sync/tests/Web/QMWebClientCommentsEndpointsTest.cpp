// Notification marks, feeds, subscriptions, reactions and comment removal
// against the fake sync server.

#include "core/sync/Sync/tests/QMFakeSyncServerTestSupport.h"

#include "core/sync/WebClient/QMHTTPErrors.h"

#include <nlohmann/json.hpp>

namespace web_client_comments_endpoints_test {

using fake_sync_server_test::Device;
using testsupport::QMFakeReply;
using testsupport::QMFakeSyncServer;

class QMWebClientCommentsEndpointsTest : public ::testing::Test {
protected:
    // Reads back what the server has stored, not what the client believes it sent. If the server
    // has nothing to give, the result is an empty JSON object and not a parse error.
    nlohmann::json received() const
    {
        return nlohmann::json::parse(server.commentsAsReceived().value_or("{}").toStdString());
    }

    // The order of these members matters: the device is built from the server, and the client is a
    // reference into the device, so both must come after what they depend on.
    QMFakeSyncServer server;
    Device device { server };
    QMWebClient& client = *device.client;
};

TEST_F(QMWebClientCommentsEndpointsTest, every_call_goes_to_its_path_with_its_body)
{
    // The comment must exist beforehand, because later cases react to it and then delete it.
    server.addComment("J1", "E1", "C1");
    // The target is the path together with its query. An empty body means that the request must
    // carry none.
    struct Case {
        const char* name;
        std::function<QMStatus()> call;
        QByteArray method;
        QByteArray target;
        QByteArray body;
    };
    // The cases share one server and run in this order: reactions are set before they are removed,
    // and the comment goes last. Moving a removal ahead of its partner would change what the final
    // state checks prove.
    const std::vector<Case> cases = {
        { "read",
            [&] {
                // The repeated N1 is deliberate input: duplicates go out as given and are not
                // merged.
                return client.markNotificationsAsRead({ "N1", "N1", "N2" });
            },
            "PUT", "/api/users/notifications/read", R"({"notification_ids":["N1","N1","N2"]})" },
        { "seen", [&] { return client.markNotificationsAsSeen({ "N3" }); }, "PUT", "/api/users/notifications/seen",
            R"({"notification_ids":["N3"]})" },
        { "push", [&] { return client.updatePushNotificationSettings({ "J2" }, true); }, "PUT",
            "/api/users/devices/push/settings", R"({"disable_all":true,"disable_shared_journals":["J2"]})" },
        { "subscription", [&] { return client.updateCommentsNotifications("J1", "E1", false); }, "PUT",
            "/api/notification-subscriptions",
            R"({"enabled":false,"entry_id":"E1","event_group":"shared_journal_comment","journal_id":"J1"})" },
        { "entry reaction", [&] { return client.addEntryReaction("J1", "E1", "like"); }, "PUT",
            "/api/shares/J1/entries/E1/reaction", R"({"reaction":"like"})" },
        { "entry reaction off", [&] { return client.deleteEntryReaction("J1", "E1"); }, "DELETE",
            "/api/shares/J1/entries/E1/reaction", "" },
        { "comment reaction",
            [&] {
                // This call returns a decoded reaction, so it is cut down to a plain status to fit
                // the table; its content has a test of its own.
                auto r = client.addCommentReaction("J1", "E1", "C1", "heart");
                return r ? QMStatus() : QMStatus(r.error());
            },
            "PUT", "/api/shares/J1/entries/E1/comments/C1/reaction", R"({"reaction":"heart"})" },
        { "comment reaction off", [&] { return client.deleteCommentReaction("J1", "E1", "C1"); }, "DELETE",
            "/api/shares/J1/entries/E1/comments/C1/reaction", "" },
        { "delete comment", [&] { return client.deleteEntryComment("J1", "E1", "C1"); }, "DELETE",
            "/api/journals/J1/entries/E1/comments/C1", "" },
    };
    for (const Case& c : cases) {
        const int before = server.requestCount();
        QMStatus status = c.call();
        ASSERT_TRUE(status) << c.name << ": " << status.error().description().toStdString();
        // Exactly one more request also guarantees that last() below is the one made by this case.
        // Bodies are compared as parsed JSON, so key order is free while array order counts.
        ASSERT_EQ(server.requestCount(), before + 1) << c.name;
        const testsupport::QMFakeRequest request = server.requests().last();
        EXPECT_EQ(request.method, c.method) << c.name;
        EXPECT_EQ(request.target(), c.target) << c.name;
        if (c.body.isEmpty())
            EXPECT_TRUE(request.body.isEmpty()) << c.name;
        else
            EXPECT_EQ(nlohmann::json::parse(request.body.toStdString()), nlohmann::json::parse(c.body.toStdString()))
                << c.name;
    }
    // The value is const, and [] on a const JSON object requires the key to exist. The J1/E1 key
    // under comments must therefore remain after its comment C1 is deleted.
    const nlohmann::json seen = received();
    EXPECT_EQ(seen["read"], nlohmann::json::array({ "N1", "N1", "N2" }));
    EXPECT_FALSE(seen["reactions"].contains("J1/E1"));
    EXPECT_FALSE(seen["comments"]["J1/E1"].contains("C1"));
}

TEST_F(QMWebClientCommentsEndpointsTest, comment_reaction_reply_is_decoded)
{
    // No comment C9 was added, so the identifier in the result can come only from this call and
    // its reply.
    QMResult<QMWebEntryCommentReaction> reaction = client.addCommentReaction("J1", "E1", "C9", "like");
    ASSERT_TRUE(reaction) << reaction.error().description().toStdString();
    EXPECT_EQ(reaction->reaction, QStringLiteral("like"));
    EXPECT_EQ(reaction->commentID, QStringLiteral("C9"));
}

TEST_F(QMWebClientCommentsEndpointsTest, empty_marks_send_nothing_and_feeds_carry_a_cursor_only_when_given)
{
    // An empty list counts as success, and the request count of zero proves that no call was made.
    EXPECT_TRUE(client.markNotificationsAsRead({}));
    EXPECT_TRUE(client.markNotificationsAsSeen({}));
    EXPECT_EQ(server.requestCount(), 0);

    QMResult<QMWebUnifiedFeed> first = client.fetchUnifiedFeed(std::nullopt);
    ASSERT_TRUE(first) << first.error().description().toStdString();
    EXPECT_EQ(server.requests().last().target(), QByteArray("/api/feed"));
    // Without a cursor there must be no query at all, not even an empty one; with "7" the target
    // becomes /api/feed?cursor=7.
    EXPECT_FALSE(server.requests().last().hasQuery);
    ASSERT_TRUE(client.fetchUnifiedFeed(QStringLiteral("7")));
    EXPECT_EQ(server.requests().last().target(), QByteArray("/api/feed?cursor=7"));
}

TEST_F(QMWebClientCommentsEndpointsTest, identifiers_stay_single_segments_and_empty_ones_send_nothing)
{
    // The slash in each identifier becomes %2F, so "J/1" and "../E" stay one segment each and
    // cannot move the request to another path.
    ASSERT_TRUE(client.addEntryReaction("J/1", "../E", "like"));
    EXPECT_EQ(server.requests().last().path, QByteArray("/api/shares/J%2F1/entries/..%2FE/reaction"));
    // Dots need separate care: a segment of two dots, even written as %2E%2E, counts as a step up
    // when a URL is normalised. The percent sign is escaped too, giving %252E%252E, and the server
    // answers 404 for this unknown comment.
    EXPECT_EQ(client.deleteCommentReaction("J1", "E1", "..").error().code(), 404);
    EXPECT_EQ(server.requests().last().path, QByteArray("/api/shares/J1/entries/E1/comments/%252E%252E/reaction"));

    const int sent = server.requestCount();
    // All four calls run while the list is built, before the first pass of the loop. The count
    // taken before it and checked after it so covers them all.
    for (QMStatus status : { client.addEntryReaction("", "E1", "like"), client.deleteEntryReaction("J1", ""),
             client.deleteEntryComment("J1", "E1", ""), client.deleteCommentReaction("J1", "E1", "") }) {
        ASSERT_FALSE(status);
        EXPECT_EQ(status.error().code(), QMWebClientErrorMissingPathArgument);
    }
    EXPECT_EQ(server.requestCount(), sent);
}

TEST_F(QMWebClientCommentsEndpointsTest, injected_failures_reach_the_caller)
{
    // A queued reply is used for the next request in place of the server's normal answer, so each
    // one must be queued right before the call it is meant for.
    server.http().enqueue(QMFakeReply::bytes(401, "Token is invalid", "text/plain"));
    QMStatus invalid = client.markNotificationsAsRead({ "N1" });
    ASSERT_FALSE(invalid);
    EXPECT_TRUE(QMWebErrorIsInvalidToken(invalid.error()));

    server.http().enqueue(QMFakeReply::errorDocument(403, 403, "Gone").withHeader("x-quillmark-deleted-user", "1"));
    QMStatus deleted = client.updatePushNotificationSettings({}, false);
    ASSERT_FALSE(deleted);
    // The header changes the meaning of the 403: the caller sees the deleted user code and can
    // tell this from an ordinary refusal.
    EXPECT_EQ(deleted.error().code(), QMWebErrorDeletedUser);

    server.failNextRequests("/api/feed", 1, 500);
    QMResult<QMWebUnifiedFeed> failed = client.fetchUnifiedFeed(std::nullopt);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().code(), 500);

    server.http().enqueue(QMFakeReply::dropped());
    QMStatus dropped = client.deleteEntryReaction("J1", "E1");
    ASSERT_FALSE(dropped);
    // A dropped connection brings no HTTP status, so the error must come from outside the domain
    // used for server replies.
    EXPECT_NE(dropped.error().domain(), QMWebErrorDomain);
}

} // namespace web_client_comments_endpoints_test
