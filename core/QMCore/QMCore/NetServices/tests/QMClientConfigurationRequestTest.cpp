// The client-configuration request: sent only while the updater runs.

#include "QMCore/NetServices/QMClientConfigurationUpdater.h"
#include "QMCore/WebClient/tests/QMFakeHTTPSServer.h"

#include <gtest/gtest.h>

#include <future>

namespace client_configuration_request_test {

using testsupport::QMFakeHTTPSServer;
using testsupport::QMFakeReply;

TEST(QMClientConfigurationUpdater, fetches_the_configuration_while_started_only)
{
    QMFakeHTTPSServer server;
    const QMWebSession session { server.baseURL(), QMWebAuthToken { "u", "CFG-TOKEN", {} } };
    auto updater = std::make_shared<QMClientConfigurationUpdater>();

    // Before the first start there is no client: nothing goes out.
    updater->fetchClientConfiguration([] { ADD_FAILURE() << "handled without a client"; });

    updater->start(session, {});
    ASSERT_NE(updater->webClient(), nullptr);
    updater->webClient()->addCertificateAuthorities({ QMFakeHTTPSServer::certificate() });
    for (const QMFakeReply& reply : { QMFakeReply::json(200, R"({"features":[]})"),
             QMFakeReply::errorDocument(500, 500, "down"), QMFakeReply::dropped() }) {
        server.enqueue(reply);
        std::promise<void> handled;
        updater->fetchClientConfiguration([&] { handled.set_value(); });
        ASSERT_EQ(handled.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
    }
    ASSERT_EQ(server.requestCount(), 3);
    for (const testsupport::QMFakeRequest& request : server.requests()) {
        EXPECT_EQ(request.method, QByteArray("GET"));
        EXPECT_EQ(request.target(), QByteArray("/api/config/client"));
        EXPECT_EQ(request.header("Authorization"), QByteArray("CFG-TOKEN"));
    }

    updater->stop({});
    updater->fetchClientConfiguration([] { ADD_FAILURE() << "handled after stop"; });
    EXPECT_EQ(server.requestCount(), 3);
    QMWebClient::forgetClient(QMWebClient::clientForWebSession(session));
}

TEST(QMClientConfigurationUpdater, device_log_notification_name)
{
    EXPECT_EQ(QMDeviceLogsWereRequestedNotification, QStringLiteral("deviceLogsWereRequested"));
    EXPECT_EQ(QMDeviceLogsWereRequestedNotification.constData(), QMDeviceLogsWereRequestedNotification.constData());
}

} // namespace client_configuration_request_test
