#pragma once
// The client side of the fake sync server tests: a device signed in with a
// token, its web client trusting the server, and waits for completions.

#include "core/sync/Sync/tests/QMFakeSyncServer.h"
#include "core/sync/WebClient/QMWebClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

namespace fake_sync_server_test {

// One device of the account: its own session and web client.
struct Device {
    Device(testsupport::QMFakeSyncServer& server, const QByteArray& token = testsupport::QMFakeSyncServer::defaultToken)
    {
        session.baseURL = server.baseURL();
        session.authToken = QMWebAuthToken { QStringLiteral("U1"), QString::fromLatin1(token), std::nullopt };
        client = QMWebClient::clientForWebSession(session);
        client->addCertificateAuthorities({ testsupport::QMFakeSyncServer::certificate() });
    }
    QMWebSession session;
    std::shared_ptr<QMWebClient> client;
};

// The value a completion delivered; fails the test when it never came
// (a hang guard, not a timing check).
template <typename T> std::optional<T> await(std::future<T>& future)
{
    if (future.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        ADD_FAILURE() << "the completion never came";
        return std::nullopt;
    }
    return future.get();
}

inline QString text(const QMError& error)
{
    return error.description();
}

} // namespace fake_sync_server_test
