#pragma once
// A web client signed in as user "u" with token "T0K" on a fresh fake HTTPS
// server whose certificate it trusts.

#include "core/sync/WebClient/QMWebClient.h"
#include "core/sync/WebClient/tests/QMFakeHTTPSServer.h"

#include <gtest/gtest.h>

class QMWebClientFakeServerTest : public ::testing::Test {
protected:
    QMWebClientFakeServerTest()
        : client(QMWebSession { server.baseURL(), QMWebAuthToken { QStringLiteral("u"), QStringLiteral("T0K"), {} } })
    {
        client.addCertificateAuthorities({ testsupport::QMFakeHTTPSServer::certificate() });
    }

    // The one request the server received.
    testsupport::QMFakeRequest onlyRequest()
    {
        EXPECT_EQ(server.requestCount(), 1);
        return server.requests().value(0);
    }

    testsupport::QMFakeHTTPSServer server;
    QMWebClient client;
};
