// The web client against replies that never end or trickle in, and bodies
// around the in-memory cap: each call fails promptly with its own error and
// the client stops reading.
#include "core/model/HTTP/tests/ScopedReplyCap.h"
#include "core/sync/Sync/tests/QMFakeSyncServerTestSupport.h"
#include "core/sync/WebClient/QMNetwork.h"
#include "core/sync/WebClient/tests/QMWebClientFakeServerTest.h"
#include "platform/testsupport/WaitUntil.h"

#include <QThread>

namespace web_client_reply_limits_test {

using fake_sync_server_test::Device;
using testsupport::FakePacedBody;
using testsupport::QMFakeReply;
using testsupport::QMFakeSyncServer;

namespace {

constexpr qint64 kTestCap = 1024 * 1024;

// True once the client closed the connection; the bound is a hang guard.
bool clientHungUp(const FakePacedBody::Progress& progress)
{
    return testsupport::waitUntil([&] { return progress.hungUp.load(); });
}

QMURLRequest usersRequest(QMWebClient& client, std::optional<double> timeout = std::nullopt)
{
    return client.buildRequest(
        HTTPMethod::Get, QStringLiteral("/api/users"), std::nullopt, std::nullopt, std::nullopt, timeout);
}

} // namespace

TEST(QMWebClientReplyLimits, a_reply_that_never_ends_fails_at_the_cap_and_the_client_hangs_up)
{
    testsupport::ScopedReplyCap cap(kTestCap);
    QMFakeSyncServer server;
    Device device(server);
    const std::shared_ptr<FakePacedBody::Progress> progress = server.serveEndlessReplies("/api/users");

    const QMResult<QByteArray> bytes = device.client->executeForData(usersRequest(*device.client));
    ASSERT_FALSE(bytes.ok());
    EXPECT_EQ(bytes.error().domain(), NSURLErrorDomain);
    EXPECT_EQ(bytes.error().code(), QMURLErrorDataLengthExceedsMaximum);
    EXPECT_EQ(bytes.error().localizedDescription(),
        QStringLiteral("The reply is larger than the 1048576 bytes a reply may hold in memory."));
    ASSERT_TRUE(clientHungUp(*progress));
    // What the client could have taken in: the cap and what the sockets
    // buffered, far from the 256 MiB the server would have gone on to.
    EXPECT_LT(progress->bytesWritten, kTestCap + 32 * 1024 * 1024);

    EXPECT_TRUE(device.client->executeForData(usersRequest(*device.client)).ok()) << "the next call is served";
}

TEST(QMWebClientReplyLimits, a_trickling_reply_fails_at_its_time_out_however_often_a_byte_comes)
{
    QMFakeSyncServer server;
    Device device(server);
    // Thirty seconds of body at a byte every tenth of a second.
    const std::shared_ptr<FakePacedBody::Progress> progress
        = server.serveTrickledReplies("/api/users", std::chrono::milliseconds(100), 300);

    // Shared with the completion, which may outlive a failed test.
    auto promise = std::make_shared<std::promise<QMResult<QByteArray>>>();
    std::future<QMResult<QByteArray>> future = promise->get_future();
    device.client->executeDataTask(usersRequest(*device.client, 1.0),
        [promise](QMResult<QByteArray> result) { promise->set_value(std::move(result)); });
    const std::optional<QMResult<QByteArray>> bytes = fake_sync_server_test::await(future);
    ASSERT_TRUE(bytes);
    ASSERT_FALSE(bytes->ok());
    EXPECT_EQ(bytes->error().domain(), NSURLErrorDomain);
    EXPECT_EQ(bytes->error().code(), QMURLErrorTimedOut);
    EXPECT_EQ(bytes->error().localizedDescription(),
        QStringLiteral("The request took longer than its time-out of 1 seconds."));
    EXPECT_FALSE(progress->ended) << "the call ended before the body did";
    EXPECT_TRUE(clientHungUp(*progress));
}

class QMWebClientReplyCapTest : public QMWebClientFakeServerTest {
protected:
    testsupport::ScopedReplyCap cap { kTestCap };
};

TEST_F(QMWebClientReplyCapTest, a_body_at_the_cap_arrives_whole_and_one_byte_more_fails)
{
    const QByteArray atCap(kTestCap, 'a');
    const struct {
        const char* name;
        QMFakeReply reply;
        bool arrives;
    } cases[] = {
        { "at the cap", QMFakeReply::bytes(200, atCap, "text/plain"), true },
        { "one byte over", QMFakeReply::bytes(200, atCap + 'b', "text/plain"), false },
        { "an error document over", QMFakeReply::bytes(500, atCap + 'b', "text/plain"), false },
        { "in chunks, unannounced, over",
            QMFakeReply::streamed(200, { atCap.left(kTestCap / 2), atCap.mid(kTestCap / 2), "b" }, "text/plain"),
            false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.enqueue(c.reply);
        const QMResult<QByteArray> bytes
            = client.executeForData(client.buildRequest(HTTPMethod::Get, QStringLiteral("/api/big")));
        if (c.arrives) {
            ASSERT_TRUE(bytes.ok()) << qPrintable(bytes.error().description());
            EXPECT_EQ(*bytes, atCap);
        } else {
            ASSERT_FALSE(bytes.ok());
            EXPECT_EQ(bytes.error().domain(), NSURLErrorDomain);
            EXPECT_EQ(bytes.error().code(), QMURLErrorDataLengthExceedsMaximum);
        }
    }
}

} // namespace web_client_reply_limits_test
