// The network client: every status as a response, body caps, trickling replies timing out and
// address-pinned requests.
#include "core/model/HTTP/QMNetworkHTTPClient.h"
#include "core/model/HTTP/tests/FakeHTTPServer.h"
#include "core/model/HTTP/tests/ScopedReplyCap.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QNetworkReply>

using testsupport::FakeHTTPReply;
using testsupport::FakeHTTPRequest;
using testsupport::FakeHTTPServer;

// Each test sends through a real QMNetworkHTTPClient to a FakeHTTPServer living on the same
// thread, so the server can answer only while that thread's event loop turns, either inside send
// or in httpClientSpinUntil. A handler set before the request decides the reply, and the test then
// compares the result with what the server recorded or with the progress of a paced body. A status
// such as 404 or 503 arrives as a response, while a reply over its cap or past its time-out
// arrives as an error. Where a cap matters, ScopedReplyCap installs it in the shared preferences
// before anything is sent.
TEST(QMNetworkHTTPClient, every_status_is_a_response_with_its_body)
{
    FakeHTTPServer server;
    QMNetworkHTTPClient client;
    for (const int status : { 200, 202, 204, 400, 401, 403, 404, 409, 418, 429, 500, 503 }) {
        // A 204 carries no body in HTTP, so nothing is expected for it. The other bodies name
        // their status, so a reply left over from an earlier round would not match.
        const QByteArray body = status == 204 ? QByteArray() : "body of " + QByteArray::number(status);
        // The handler refers to this round's status and body, so it has to be set anew in each
        // round before the next request goes out.
        server.setHandler([&](const FakeHTTPRequest&) { return FakeHTTPReply { status, body, "text/plain" }; });
        const QMResult<QMHTTPResponse> response
            = client.post(server.baseURL().resolved(QUrl(QStringLiteral("/echo"))), { { "X-Test", "1" } }, "payload");
        ASSERT_TRUE(response.ok()) << status << " " << qPrintable(response.error().description());
        EXPECT_EQ(response->statusCode, status);
        EXPECT_EQ(response->body, body) << status;
        // The list has no 3xx status, so "below 300" separates 200, 202 and 204 from the failures.
        EXPECT_EQ(response->isSuccess(), status < 300) << status;
        EXPECT_EQ(response->header("content-type"), "text/plain");
    }
    // Every round sends the same request, so the last one recorded, answered with 503, stands for
    // the others.
    const FakeHTTPRequest last = server.requests().last();
    EXPECT_EQ(last.method, "POST");
    EXPECT_EQ(last.target, "/echo");
    // The header was sent as "X-Test"; the server's record finds it under the lower-case name.
    EXPECT_EQ(last.headers.value("x-test"), "1");
    EXPECT_EQ(last.body, "payload");
}

namespace {

// Services the server (it lives on this thread) until `done` says so; the
// bound is a hang guard only.
template <typename Done> bool httpClientSpinUntil(Done done)
{
    // Ten milliseconds is the most a round spends on pending events, not a wait, so 2000 rounds
    // come to about twenty seconds at the longest and may pass much faster.
    for (int i = 0; i < 2000 && !done(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Asking once more counts a condition that came true in the last round; false means the rounds
    // ran out.
    return done();
}

} // namespace

// The same cap is tried on success and error documents, on a length announced in advance and on a
// body whose end is never announced.
TEST(QMNetworkHTTPClient, a_body_past_the_in_memory_cap_fails_and_one_at_the_cap_arrives)
{
    // 256 * 1024 is 262144, the number the error text is expected to name below.
    constexpr qint64 cap = 256 * 1024;
    testsupport::ScopedReplyCap scopedCap(cap);
    FakeHTTPServer server;
    QMNetworkHTTPClient client;
    testsupport::FakePacedBody announced = testsupport::FakePacedBody::endless();
    // 64 MiB in 1024 pieces makes 64 KiB a piece, so four pieces fill the cap exactly and the
    // fifth exceeds it.
    announced.pieces = 1024; // 64 MiB, announced by its length
    const testsupport::FakePacedBody endless = testsupport::FakePacedBody::endless();
    const struct {
        const char* name;
        QByteArray method;
        FakeHTTPReply reply;
        bool arrives;
    } cases[] = {
        { "at the cap", "GET", { 200, QByteArray(cap, 'a'), "text/plain" }, true },
        { "one byte over", "GET", { 200, QByteArray(cap + 1, 'a'), "text/plain" }, false },
        { "an error document over", "POST", { 500, QByteArray(cap + 1, 'a'), "text/plain" }, false },
        { "announced far over", "GET", { 200, {}, "text/plain", announced }, false },
        { "without an end", "GET", { 200, {}, "text/plain", endless }, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.setHandler([&](const FakeHTTPRequest&) { return c.reply; });
        QMHTTPRequest request;
        request.method = c.method;
        request.url = server.baseURL().resolved(QUrl(QStringLiteral("/big")));
        const QMResult<QMHTTPResponse> response = client.send(request);
        if (c.arrives) {
            ASSERT_TRUE(response.ok()) << qPrintable(response.error().description());
            EXPECT_EQ(response->body.size(), cap);
            continue;
        }
        ASSERT_FALSE(response.ok());
        EXPECT_EQ(response.error().domain(), QMHTTPClientErrorDomain);
        EXPECT_EQ(response.error().code(), QMHTTPClientReplyTooLargeError);
        EXPECT_TRUE(response.error().localizedDescription().contains(QStringLiteral("262144 bytes")))
            << qPrintable(response.error().localizedDescription());
        // Only the last two cases are paced. The handler returns a copy of the reply, yet the copy
        // reports through the same progress object, so it can be read from the table here.
        if (c.reply.paced) {
            // The client hung up once past the cap: what it could have
            // received stays far below what the server would have sent.
            EXPECT_TRUE(httpClientSpinUntil([&] { return c.reply.paced->progress->hungUp.load(); }));
            EXPECT_FALSE(c.reply.paced->progress->ended);
            // The limit is half of the announced 64 MiB and not the cap itself, because bytes the
            // server has written may still sit in socket buffers without the client having read
            // them.
            EXPECT_LT(c.reply.paced->progress->bytesWritten, 32 * 1024 * 1024);
        }
    }
}

// The smaller of the two caps counts. With 1000 against 65536 a body of 1001 bytes fails; with
// 655360 against 65536 the setting wins, so 65536 bytes arrive and 65537 fail.
TEST(QMNetworkHTTPClient, a_request_s_own_cap_applies_below_the_in_memory_cap)
{
    constexpr qint64 settingCap = 64 * 1024;
    testsupport::ScopedReplyCap scopedCap(settingCap);
    FakeHTTPServer server;
    QMNetworkHTTPClient client;
    const struct {
        const char* name;
        qint64 requestCap;
        qint64 bodyBytes;
        bool arrives;
    } cases[] = {
        { "at the request's cap", 1000, 1000, true },
        { "one byte over the request's cap", 1000, 1001, false },
        { "a request cap above the setting: the setting holds", 10 * settingCap, settingCap + 1, false },
        { "a request cap above the setting lets the setting's bytes in", 10 * settingCap, settingCap, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.setHandler([&](const FakeHTTPRequest&) {
            return FakeHTTPReply { 200, QByteArray(c.bodyBytes, 'b'), "application/octet-stream" };
        });
        QMHTTPRequest request;
        request.url = server.baseURL().resolved(QUrl(QStringLiteral("/picture")));
        // The field is optional; the requests of the test before leave it unset, and there the
        // setting alone decides.
        request.maximumBodyBytes = c.requestCap;
        const QMResult<QMHTTPResponse> response = client.send(request);
        if (c.arrives) {
            ASSERT_TRUE(response.ok()) << qPrintable(response.error().description());
            EXPECT_EQ(response->body.size(), c.bodyBytes);
        } else {
            ASSERT_FALSE(response.ok());
            EXPECT_EQ(response.error().code(), QMHTTPClientReplyTooLargeError);
        }
    }
}

// A limit on silence alone would never fire here, since each byte comes well before it. Only a
// limit on the whole request can end this reply.
TEST(QMNetworkHTTPClient, a_trickling_reply_fails_at_its_time_out_not_at_its_end)
{
    FakeHTTPServer server;
    // Twenty seconds of body, a byte every tenth of a second: never silent
    // for long.
    const testsupport::FakePacedBody trickle = testsupport::FakePacedBody::trickle(std::chrono::milliseconds(100), 200);
    server.setHandler([&](const FakeHTTPRequest&) { return FakeHTTPReply { 200, {}, "application/json", trickle }; });
    QMHTTPRequest request;
    request.url = server.baseURL().resolved(QUrl(QStringLiteral("/slow")));
    // At ten bytes a second, about ten of the 200 bytes can arrive before this runs out.
    request.timeout = std::chrono::seconds(1);
    // The client is a temporary and is gone once this statement ends, so the result has to stand
    // on its own.
    const QMResult<QMHTTPResponse> response = QMNetworkHTTPClient().send(request);
    ASSERT_FALSE(response.ok());
    EXPECT_EQ(response.error().domain(), QMHTTPClientErrorDomain);
    // The domain is the client's own, but the code is taken from QNetworkReply.
    EXPECT_EQ(response.error().code(), int(QNetworkReply::TimeoutError));
    EXPECT_EQ(response.error().localizedDescription(),
        QStringLiteral("The request took longer than its time-out of 1 seconds."));
    EXPECT_FALSE(trickle.progress->ended) << "the request ended before the body did";
    // The server notices the closed connection only when its events are handled, so the loop has
    // to be turned after send has returned.
    EXPECT_TRUE(httpClientSpinUntil([&] { return trickle.progress->hungUp.load(); }));
}

// The URL names localhost while connectTo gives the address, so the Host header shows which of the
// two the server is told.
TEST(QMNetworkHTTPClient, a_request_pinned_to_an_address_names_its_host_and_may_leave_redirects_to_the_caller)
{
    FakeHTTPServer server;
    // Every target but "/moved" gets "here", so that body proves a redirect was followed.
    server.setHandler([](const FakeHTTPRequest& request) {
        if (request.target == "/moved")
            return FakeHTTPReply { 302, {}, "text/plain", std::nullopt, "/there" };
        return FakeHTTPReply { 200, "here", "text/plain" };
    });
    QMNetworkHTTPClient client;
    // The port belongs in the expected Host value because it is not the default one for http: with
    // port 40123 the header reads "localhost:40123".
    const QByteArray authority = "localhost:" + QByteArray::number(server.baseURL().port());
    QMHTTPRequest request;
    request.url = QUrl(QStringLiteral("http://") + QString::fromLatin1(authority) + QStringLiteral("/moved"));
    request.connectTo = QMIPAddress::localHostIPv4();
    request.followRedirects = false;
    const QMResult<QMHTTPResponse> redirect = client.send(request);
    ASSERT_TRUE(redirect.ok()) << qPrintable(redirect.error().description());
    EXPECT_EQ(redirect->statusCode, 302);
    EXPECT_EQ(redirect->header("location"), "/there");
    // A single request shows that the 302 was handed back and "/there" was not fetched.
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().first().headers.value("host"), authority);

    request.followRedirects = true;
    const QMResult<QMHTTPResponse> followed = client.send(request);
    ASSERT_TRUE(followed.ok()) << qPrintable(followed.error().description());
    EXPECT_EQ(followed->body, "here");
    // The record runs on over both sends: one request from the first, then "/moved" and "/there"
    // from the second.
    EXPECT_EQ(server.requests().size(), 3);
}
