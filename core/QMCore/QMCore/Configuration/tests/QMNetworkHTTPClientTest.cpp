/*
 * Posts to a local fake server once per status and checks that client and server errors come back
 * as ordinary responses, then inspects the request the server recorded last.
 */
#include "QMCore/Configuration/QMNetworkHTTPClient.h"
#include "QMCore/Configuration/tests/FakeHTTPServer.h"

#include <gtest/gtest.h>

using testsupport::FakeHTTPReply;
using testsupport::FakeHTTPRequest;
using testsupport::FakeHTTPServer;

TEST(QMNetworkHTTPClient, every_status_is_a_response_with_its_body)
{
    FakeHTTPServer server;
    QMNetworkHTTPClient client;
    for (const int status : { 200, 202, 204, 400, 401, 403, 404, 409, 418, 429, 500, 503 }) {
        // A 204 answer carries no body, so the expected body is empty too.
        const QByteArray body = status == 204 ? QByteArray() : "body of " + QByteArray::number(status);
        server.setHandler([&](const FakeHTTPRequest&) { return FakeHTTPReply { status, body, "text/plain" }; });
        const QMResult<QMHTTPResponse> response
            = client.post(server.baseURL().resolved(QUrl(QStringLiteral("/echo"))), { { "X-Test", "1" } }, "payload");
        ASSERT_TRUE(response.ok()) << status << " " << qPrintable(response.error().description());
        EXPECT_EQ(response->statusCode, status);
        EXPECT_EQ(response->body, body) << status;
        // Comparing with 300 is enough because the list holds no status below 200.
        EXPECT_EQ(response->isSuccess(), status < 300) << status;
        EXPECT_EQ(response->header("content-type"), "text/plain");
    }
    // This is the request of the 503 round; method, target, header and payload are the same in
    // every round.
    const FakeHTTPRequest last = server.requests().last();
    EXPECT_EQ(last.method, "POST");
    EXPECT_EQ(last.target, "/echo");
    EXPECT_EQ(last.headers.value("x-test"), "1");
    EXPECT_EQ(last.body, "payload");
}
