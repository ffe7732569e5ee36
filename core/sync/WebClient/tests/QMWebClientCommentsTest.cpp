// The comment endpoints of the web client, against the local HTTPS server.

#include "core/sync/WebClient/QMWebClient.h"
#include "core/sync/WebClient/tests/QMWebClientFakeServerTest.h"
#include "core/sync/WebClient/tests/QMFakeHTTPSServer.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using testsupport::QMFakeHTTPSServer;
using testsupport::QMFakeReply;
using testsupport::QMFakeRequest;

namespace web_client_comments_test {

// Posts and lists entry comments through the web client, then looks at both the returned values
// and the request the server received. Replies are queued before the call because the client
// methods return their result directly. This record serves as the whole reply to a post and,
// repeated, as an element of the list reply.
const QByteArray kComment = R"({"id":"C1","journal_id":"J1","entry_id":"E1","author_id":"u1","content":"AQI="})";

// Adds nothing to the shared fixture; it gives these tests a suite name of their own.
class QMWebClientComments : public QMWebClientFakeServerTest { };

} // namespace web_client_comments_test

using web_client_comments_test::kComment;
using web_client_comments_test::QMWebClientComments;

TEST_F(QMWebClientComments, posting_sends_the_content_as_base64_and_reads_the_servers_comment)
{
    server.enqueue(QMFakeReply::json(201, kComment));
    // The length is passed because the first byte is zero, where a plain C string would end. The
    // slash in the entry identifier must reach the server as %2F, or it would split the path into
    // one more segment.
    const QMResult<QMWebEntryComment> posted
        = client.postEntryComment(QStringLiteral("J1"), QStringLiteral("E/1"), QByteArray("\x00\xff", 2));
    ASSERT_TRUE(posted.ok()) << posted.error().description().toStdString();
    EXPECT_EQ(posted->uuid, QStringLiteral("C1"));
    // The content comes from the server's record, not from the bytes sent: "AQI=" decodes to 01
    // 02.
    EXPECT_EQ(posted->encryptedContent, QByteArray("\x01\x02", 2));

    const QMFakeRequest request = onlyRequest();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target(), "/api/journals/J1/entries/E%2F1/comments") << "an identifier stays one segment";
    EXPECT_EQ(request.header("Authorization"), "T0K");
    EXPECT_EQ(request.header("Content-Type"), "application/json; charset=utf-8");
    // With exceptions turned off, an unreadable body gives a discarded value, which fails the
    // comparison instead of throwing.
    const nlohmann::json body = nlohmann::json::parse(request.body.toStdString(), nullptr, false);
    // The two bytes 00 FF encode to "AP8=".
    EXPECT_EQ(body, (nlohmann::json { { "content", "AP8=" } }));
}

TEST_F(QMWebClientComments, the_comment_list_comes_from_the_path_with_the_final_slash)
{
    // Both elements have the same identifier, so a size of 2 also shows that duplicates are kept.
    server.enqueue(QMFakeReply::json(200, "{\"comments\":[" + kComment + "," + kComment + "]}"));
    const QMResult<QList<QMWebEntryComment>> comments
        = client.getEntryComments(QStringLiteral("J1"), QStringLiteral("E1"));
    ASSERT_TRUE(comments.ok()) << comments.error().description().toStdString();
    EXPECT_EQ(comments->size(), 2);
    const QMFakeRequest request = onlyRequest();
    EXPECT_EQ(request.method, "GET");
    // Listing uses a final slash, while posting to the same collection goes without one.
    EXPECT_EQ(request.target(), "/api/journals/J1/entries/E1/comments/");
    EXPECT_EQ(request.header("Authorization"), "T0K");
}

TEST_F(QMWebClientComments, http_transport_and_decoding_failures_reach_the_caller)
{
    const struct {
        const char* name;
        QMFakeReply reply;
    } cases[] = {
        { "server error", QMFakeReply::errorDocument(500, 1, "boom") },
        { "expired token", QMFakeReply::errorDocument(401, 2, "expired") },
        { "no comments key", QMFakeReply::json(200, "{}") },
        { "a bad comment", QMFakeReply::json(200, R"({"comments":[{"id":"C"}]})") },
        { "dropped", QMFakeReply::dropped() },
    };
    for (const auto& c : cases) {
        // Each call uses up one queued reply, so the reply is queued again for the post. A bad
        // element fails the whole list instead of being skipped.
        server.enqueue(c.reply);
        EXPECT_FALSE(client.getEntryComments(QStringLiteral("J1"), QStringLiteral("E1")).ok()) << c.name;
        server.enqueue(c.reply);
        EXPECT_FALSE(client.postEntryComment(QStringLiteral("J1"), QStringLiteral("E1"), "x").ok()) << c.name;
    }
}
