// Withdrawing a media promise: the server's answer as the result, and a cancelled withdrawal
// sending nothing.
#include "core/sync/Sync/Media/QMSyncUnfulfillPromiseOperation.h"
#include "core/sync/WebClient/QMHTTPErrors.h"
#include "core/sync/WebClient/QMWebClient.h"
#include "core/sync/WebClient/tests/QMFakeHTTPSServer.h"

#include "platform/dispatch/OperationQueue.h"

#include <gtest/gtest.h>

namespace unfulfill_promise_operation_test {

using Kind = QMSyncUnfulfillPromiseOperation::Result::Kind;

// Runs the withdrawal operation against a local fake HTTPS server and checks how the reply becomes
// a result, and which request was sent. A test queues a reply on the server, run() executes the
// operation on a queue and waits for it, and the server's record of requests is inspected
// afterwards.
class QMSyncUnfulfillPromiseOperationTest : public ::testing::Test {
protected:
    QMSyncUnfulfillPromiseOperationTest()
        : session { server.baseURL(), QMWebAuthToken { QStringLiteral("u"), QStringLiteral("T0K"), {} } }
    {
        // The operation receives just the session, so the fake server's certificate is registered
        // with the client that belongs to that session. This must happen before the first request,
        // or the TLS connection would not be trusted.
        QMWebClient::clientForWebSession(session)->addCertificateAuthorities(
            { testsupport::QMFakeHTTPSServer::certificate() });
    }

    QMSyncUnfulfillPromiseOperation::Result run(bool cancelled = false)
    {
        auto withdrawal = std::make_shared<QMSyncUnfulfillPromiseOperation>(
            session, QMSyncEntryIdentifier(QStringLiteral("J1"), QStringLiteral("E1")), QStringLiteral("M1"));
        // Cancelling before the operation is queued leaves no moment in which it could send its
        // request first.
        if (cancelled)
            withdrawal->cancel();
        platform::OperationQueue queue;
        queue.addOperation(withdrawal);
        queue.waitUntilAllOperationsAreFinished();
        return withdrawal->result();
    }

    // Must stay declared before session: members are initialized in declaration order, and session
    // is built from server.baseURL().
    testsupport::QMFakeHTTPSServer server;
    QMWebSession session;
};

TEST_F(QMSyncUnfulfillPromiseOperationTest, the_server_answer_becomes_the_result)
{
    struct Case {
        const char* name;
        testsupport::QMFakeReply reply;
        Kind kind;
        // Zero stands for no error expected, so the check on has_value() covers the success case
        // too.
        int errorCode;
    };
    const QList<Case> cases = {
        { "accepted", testsupport::QMFakeReply::empty(204), Kind::success, 0 },
        { "refused", testsupport::QMFakeReply::errorDocument(409, 409, "already fulfilled"), Kind::error, 409 },
        { "server error", testsupport::QMFakeReply::errorDocument(500, 500, "down"), Kind::error, 500 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the previous case's request, so that the count of one below belongs to this case.
        server.clearRequests();
        server.enqueue(c.reply);
        const QMSyncUnfulfillPromiseOperation::Result result = run();
        EXPECT_EQ(result.kind, c.kind);
        EXPECT_EQ(result.error.has_value(), c.errorCode != 0);
        if (result.error) {
            EXPECT_EQ(result.error->code(), c.errorCode) << result.error->description().toStdString();
        }
        // One request is expected for the 500 reply as well, so a server error is reported without
        // a retry.
        ASSERT_EQ(server.requestCount(), 1);
        EXPECT_EQ(server.requests().value(0).method, "PUT");
        EXPECT_EQ(server.requests().value(0).target(), "/api/v2/sync/media/unfulfill-promise/J1/E1/M1");
    }
}

TEST_F(QMSyncUnfulfillPromiseOperationTest, a_cancelled_withdrawal_sends_nothing_and_stays_incomplete)
{
    const QMSyncUnfulfillPromiseOperation::Result result = run(true);
    // A cancelled run is neither a success nor an error: it has its own kind and carries no error
    // value.
    EXPECT_EQ(result.kind, Kind::incomplete);
    EXPECT_FALSE(result.error);
    EXPECT_EQ(server.requestCount(), 0);
}

} // namespace unfulfill_promise_operation_test
