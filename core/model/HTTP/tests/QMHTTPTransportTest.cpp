// The transport: redirects only within the origin, deadlines and the in-memory cap, and failed
// connections.
#include "core/model/HTTP/QMHTTPTransport.h"
#include "core/model/HTTP/tests/FakeHTTPServer.h"
#include "core/model/HTTP/tests/ScopedReplyCap.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QNetworkRequest>

#include <memory>

using testsupport::FakeHTTPReply;
using testsupport::FakeHTTPRequest;
using testsupport::FakeHTTPServer;

namespace {

// Sends real requests through the transport to fake servers on loopback and checks how each ends:
// as a response, a refused redirect, a tripped bound or a failed connection. sendAndWait() does
// the sending for all tests and returns the outcome with the body. The servers live on the test's
// thread, so they answer only while its event loop runs. Each server has a port of its own, which
// makes two of them two origins, and their request records show what was really sent.
struct Sent {
    QMTransportOutcome outcome;
    QByteArray body;
};

// Sends through `transport` and serves the fake servers (on this thread)
// until the reply ends.
Sent sendAndWait(QMHTTPTransport& transport, const QUrl& url, const QByteArray& method, const QByteArray& body,
    const QMReplyLimits& limits)
{
    QNetworkRequest request(url);
    // Sent with every request, so the redirect test can tell that the token goes along within the
    // origin.
    request.setRawHeader("Authorization", "Bearer session-token");
    // The caller owns the reply, and everything needed from it is copied out before it is deleted
    // here.
    std::unique_ptr<QNetworkReply> reply(transport.send(request, method, body, limits));
    // A reply that has already finished will not signal again, and waiting for it would hang the
    // loop.
    if (!reply->isFinished()) {
        QEventLoop loop;
        QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
    }
    const QMTransportOutcome outcome = QMHTTPTransport::outcome(reply.get());
    // Only a response has its body read; for any other outcome the body stays empty.
    return { outcome, outcome.isResponse() ? reply->readAll() : QByteArray() };
}

QByteArray portOf(const FakeHTTPServer& server)
{
    return QByteArray::number(server.baseURL().port());
}

} // namespace

TEST(QMHTTPTransport, follows_redirects_within_the_origin_and_refuses_any_other)
{
    FakeHTTPServer origin;
    FakeHTTPServer elsewhere;
    // If a redirect were followed here, it would end as a plain 200 and fail the checks below.
    elsewhere.setHandler([](const FakeHTTPRequest&) { return FakeHTTPReply { 200, "elsewhere", "text/plain" }; });
    const struct {
        const char* name;
        int status;
        QByteArray method;
        QByteArray location;
        bool followed;
    } cases[] = {
        { "a path of the same origin", 302, "GET", "/final", true },
        { "the same origin spelt whole", 301, "GET", "http://127.0.0.1:" + portOf(origin) + "/final", true },
        { "a repeated POST of the same origin", 307, "POST", "/final", true },
        { "another host", 302, "GET", "http://localhost:" + portOf(elsewhere) + "/final", false },
        { "another port of the same host", 302, "GET", "http://127.0.0.1:" + portOf(elsewhere) + "/final", false },
        { "a repeated POST to another host", 308, "POST", "http://localhost:" + portOf(elsewhere) + "/final", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Any target but /final is answered with the redirect of this case, so /start leads there
        // in one step.
        origin.setHandler([&](const FakeHTTPRequest& request) {
            if (request.target == "/final")
                return FakeHTTPReply { 200, "final", "text/plain" };
            FakeHTTPReply redirect { c.status, {}, "text/plain" };
            redirect.location = c.location;
            return redirect;
        });
        // Both servers serve all cases and their records keep growing, so each case compares with
        // the counts taken before it.
        const qsizetype originBefore = origin.requests().size();
        const qsizetype elsewhereBefore = elsewhere.requests().size();
        QMHTTPTransport transport;
        const Sent sent = sendAndWait(transport, origin.baseURL().resolved(QUrl(QStringLiteral("/start"))), c.method,
            "payload", QMReplyLimits::inMemory(std::chrono::seconds(20)));
        // Nothing ever reaches the other server: not the token, not the body.
        EXPECT_EQ(elsewhere.requests().size(), elsewhereBefore);
        if (c.followed) {
            ASSERT_TRUE(sent.outcome.isResponse()) << qPrintable(sent.outcome.description);
            EXPECT_EQ(sent.outcome.statusCode, 200);
            EXPECT_EQ(sent.body, "final");
            const QList<FakeHTTPRequest> requests = origin.requests();
            // One request for /start and one for /final.
            ASSERT_EQ(requests.size(), originBefore + 2);
            EXPECT_EQ(requests.last().target, "/final");
            EXPECT_EQ(requests.last().method, c.method);
            EXPECT_EQ(requests.last().headers.value("authorization"), "Bearer session-token");
            continue;
        }
        EXPECT_EQ(sent.outcome.kind, QMTransportOutcome::Kind::redirectRefused);
        EXPECT_EQ(sent.outcome.networkError, QNetworkReply::InsecureRedirectError);
        // The refused redirect still reports its own status, for example 302, and not 0 as a
        // failed connection does.
        EXPECT_EQ(sent.outcome.statusCode, c.status);
        EXPECT_TRUE(sent.outcome.description.contains(QStringLiteral("/final")))
            << qPrintable(sent.outcome.description);
        EXPECT_TRUE(sent.outcome.description.contains(QStringLiteral("not followed")));
        // Only /start arrived: a refused redirect is not tried in any other way.
        EXPECT_EQ(origin.requests().size(), originBefore + 1);
    }
}

TEST(QMHTTPTransport, every_reply_is_bounded_by_its_deadline_and_the_in_memory_cap)
{
    constexpr qint64 cap = 64 * 1024;
    // inMemory() reads the cap anew on each call in the loop below, so this has to live until the
    // loop is done.
    testsupport::ScopedReplyCap scopedCap(cap);
    FakeHTTPServer server;
    // 200 bytes at 100 ms take about 20 seconds, while the deadline of 700 ms falls after some
    // seven bytes. Bytes keep moving all the time, so only a limit on the total time can end this
    // reply.
    const testsupport::FakePacedBody trickle = testsupport::FakePacedBody::trickle(std::chrono::milliseconds(100), 200);
    // The cap itself is allowed: 65536 bytes pass and 65537 fail. The 404 row shows that an HTTP
    // error status is still a response with its body. The deadline of 700 ms is described in
    // seconds, as 0.7.
    const struct {
        const char* name;
        FakeHTTPReply reply;
        std::chrono::milliseconds deadline;
        QMTransportOutcome::Kind kind;
        const char* described;
    } cases[] = {
        { "at the cap", { 200, QByteArray(cap, 'a'), "text/plain" }, std::chrono::seconds(20),
            QMTransportOutcome::Kind::response, "" },
        { "an error document at the cap", { 404, QByteArray(cap, 'a'), "text/plain" }, std::chrono::seconds(20),
            QMTransportOutcome::Kind::response, "" },
        { "one byte over the cap", { 200, QByteArray(cap + 1, 'a'), "text/plain" }, std::chrono::seconds(20),
            QMTransportOutcome::Kind::tooLarge, "65536 bytes" },
        { "trickling past the deadline", { 200, {}, "text/plain", trickle }, std::chrono::milliseconds(700),
            QMTransportOutcome::Kind::timedOut, "time-out of 0.7 seconds" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.setHandler([&](const FakeHTTPRequest&) { return c.reply; });
        QMHTTPTransport transport;
        const Sent sent = sendAndWait(transport, server.baseURL().resolved(QUrl(QStringLiteral("/body"))), "GET", {},
            QMReplyLimits::inMemory(c.deadline));
        EXPECT_EQ(sent.outcome.kind, c.kind) << qPrintable(sent.outcome.description);
        if (c.kind == QMTransportOutcome::Kind::response) {
            EXPECT_EQ(sent.outcome.statusCode, c.reply.status);
            EXPECT_EQ(sent.body.size(), cap);
            EXPECT_TRUE(sent.outcome.description.isEmpty());
        } else {
            EXPECT_TRUE(sent.outcome.description.contains(QString::fromLatin1(c.described)))
                << qPrintable(sent.outcome.description);
        }
    }
    // `ended` is set only after all 200 pieces went out, and the table's copy of the body shares
    // it.
    EXPECT_FALSE(trickle.progress->ended) << "the deadline did not end the trickling reply";
}

TEST(QMHTTPTransport, a_connection_that_fails_is_no_response)
{
    quint16 closedPort = 0;
    {
        // Listening once yields a port number that was free; when the server goes out of scope
        // nobody listens there, and a connection is refused.
        FakeHTTPServer gone;
        closedPort = quint16(gone.baseURL().port());
    }
    QMHTTPTransport transport;
    const Sent sent = sendAndWait(transport, QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(closedPort)), "GET", {},
        QMReplyLimits::inMemory(std::chrono::seconds(20)));
    // The deadline of 20 seconds plays no part: a refused connection is reported as failed, not as
    // timed out.
    EXPECT_EQ(sent.outcome.kind, QMTransportOutcome::Kind::failed);
    EXPECT_EQ(sent.outcome.networkError, QNetworkReply::ConnectionRefusedError);
    // No HTTP status was ever received, which the outcome shows as 0.
    EXPECT_EQ(sent.outcome.statusCode, 0);
    EXPECT_FALSE(sent.outcome.description.isEmpty());
}
