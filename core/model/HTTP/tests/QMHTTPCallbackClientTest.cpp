// The callback HTTP client: what a request carries, what comes back to its callback, and a client
// dropped with a request out.
#include "core/model/HTTP/QMHTTPCallbackClient.h"
#include "core/model/HTTP/tests/FakeHTTPServer.h"

#include "platform/dispatch/MainQueueRunner.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// Runs the callback client against the fake server and checks what each side saw. In the first
// test the callback stores the outcome and body here while the main queue runs, and the server's
// record is then compared with the request sent. The second destroys the client in the middle of a
// reply and watches the server's progress flags. Client and server both need the main queue to
// run, so each wait goes through runMainQueueUntil() with a limit of 20 seconds.
struct Delivered {
    QMTransportOutcome outcome;
    QByteArray body;
};

} // namespace

TEST(QMHTTPCallbackClient, a_request_goes_whole_and_its_status_and_body_come_back)
{
    testsupport::FakeHTTPServer server;
    server.setHandler([](const testsupport::FakeHTTPRequest&) {
        return testsupport::FakeHTTPReply { 201, R"({"made":true})" };
    });
    QMHTTPCallbackClient client;
    QMHTTPRequest request;
    request.method = "POST";
    request.url = server.baseURL().resolved(QUrl(QStringLiteral("/things?a=1")));
    request.headers = { { "Content-Type", "application/json" }, { "X-Probe", "yes" } };
    request.body = R"({"name":"first"})";
    std::optional<Delivered> delivered;
    client.send(request, [&](const QMTransportOutcome& outcome, const QByteArray& body) {
        delivered = Delivered { outcome, body };
    });
    platform::runMainQueueUntil([&] { return delivered.has_value(); }, std::chrono::seconds(20));
    // Stops the test here if nothing came, since the checks below dereference the optional.
    ASSERT_TRUE(delivered.has_value()) << "no outcome within 20 s";
    EXPECT_EQ(delivered->outcome.kind, QMTransportOutcome::Kind::response)
        << delivered->outcome.description.toStdString();
    EXPECT_EQ(delivered->outcome.statusCode, 201);
    EXPECT_EQ(delivered->body, QByteArray(R"({"made":true})"));
    const QList<testsupport::FakeHTTPRequest> seen = server.requests();
    // Exactly one request: a repeated send would show up here.
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0].method, QByteArray("POST"));
    EXPECT_EQ(seen[0].target, QByteArray("/things?a=1"));
    EXPECT_EQ(seen[0].headers.value("content-type"), QByteArray("application/json"));
    EXPECT_EQ(seen[0].headers.value("x-probe"), QByteArray("yes"));
    EXPECT_EQ(seen[0].body, QByteArray(R"({"name":"first"})"));
}

TEST(QMHTTPCallbackClient, a_client_dropped_with_a_request_out_hangs_up_and_never_calls_back)
{
    testsupport::FakeHTTPServer server;
    // 300 bytes at 100 ms apart take about 30 seconds, so the reply is far from its end when the
    // client goes.
    const testsupport::FakePacedBody trickle = testsupport::FakePacedBody::trickle(std::chrono::milliseconds(100), 300);
    server.setHandler([&](const testsupport::FakeHTTPRequest&) {
        // The copy in the reply shares its Progress with `trickle`, which is how the test sees
        // what the server wrote.
        return testsupport::FakeHTTPReply { 200, {}, "application/json", trickle };
    });
    // Declared outside the client's scope, so a callback made even during its destruction would be
    // noticed.
    bool calledBack = false;
    {
        QMHTTPCallbackClient client;
        QMHTTPRequest request;
        request.url = server.baseURL();
        client.send(request, [&](const QMTransportOutcome&, const QByteArray&) { calledBack = true; });
        // Waits for the first body byte, so the client is dropped with an answer under way and not
        // before its request arrived.
        platform::runMainQueueUntil(
            [&] { return trickle.progress->bytesWritten.load() > 0; }, std::chrono::seconds(20));
        ASSERT_GT(trickle.progress->bytesWritten.load(), 0) << "the answer never started";
    }
    // The server learns of the hang-up only through its socket's events, so the queue has to keep
    // running after the client is gone.
    platform::runMainQueueUntil([&] { return trickle.progress->hungUp.load(); }, std::chrono::seconds(20));
    EXPECT_TRUE(trickle.progress->hungUp) << "the connection stayed open after the client went";
    EXPECT_FALSE(trickle.progress->ended);
    EXPECT_FALSE(calledBack);
}
