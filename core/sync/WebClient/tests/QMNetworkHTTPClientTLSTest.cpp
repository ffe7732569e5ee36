// The small HTTP client over TLS, against the scripted HTTPS server.

#include "core/model/HTTP/QMNetworkHTTPClient.h"
#include "core/sync/WebClient/tests/QMFakeHTTPSServer.h"

#include <gtest/gtest.h>

TEST(QMNetworkHTTPClient, a_pinned_https_request_proves_the_url_s_host_name)
{
    testsupport::QMFakeHTTPSServer server;
    server.setHandler(
        [](const testsupport::QMFakeRequest&) { return testsupport::QMFakeReply::bytes(200, "safe", "text/plain"); });
    QMNetworkHTTPClient client({ testsupport::QMFakeHTTPSServer::certificate() });
    const QString authority = QStringLiteral("localhost:%1").arg(server.port());
    QMHTTPRequest request;
    request.url = QUrl(QStringLiteral("https://") + authority + QStringLiteral("/picture.png"));
    request.connectTo = QMIPAddress::localHostIPv4();
    const QMResult<QMHTTPResponse> reply = client.send(request);
    ASSERT_TRUE(reply.ok()) << qPrintable(reply.error().description());
    EXPECT_EQ(reply->body, "safe");
    ASSERT_EQ(server.requestCount(), 1);
    EXPECT_EQ(server.requests().first().header("host"), authority.toLatin1());
}
