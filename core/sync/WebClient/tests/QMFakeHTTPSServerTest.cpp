// The fake HTTPS server: scripted replies in order, header case, drops and silence, streamed
// bodies, untrusting clients and 404s.
#include "core/sync/WebClient/tests/QMFakeHTTPSServer.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <gtest/gtest.h>

using testsupport::QMFakeHTTPSServer;
using testsupport::QMFakeReply;

namespace fake_https_server_test {

// Drives the fake server with a real Qt network client and checks both ends: what the client
// receives and what the server recorded. send() makes one blocking request and flattens the
// finished reply into an Outcome, which holds transport errors as well as HTTP statuses. The tests
// queue replies first and then send, because a request that finds neither script nor handler gets
// a 404.
struct Outcome {
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    int status = 0;
    QByteArray body;
    QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
    QMap<QByteArray, QByteArray> headers;
};

Outcome send(const QUrl& url, const QByteArray& method, const QByteArray& body, bool trust, int transferTimeoutMs = 0)
{
    // A manager of its own for each call means that no connection or cached state carries over
    // between requests.
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    if (trust)
        request.setSslConfiguration(QMFakeHTTPSServer::trustingConfiguration());
    if (transferTimeoutMs > 0)
        request.setTransferTimeout(transferTimeoutMs);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/octet-stream"));
    QNetworkReply* reply = manager.sendCustomRequest(request, method, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // If the reply has already finished, its signal is past and the loop would never quit.
    if (!reply->isFinished())
        loop.exec();
    Outcome outcome;
    outcome.error = reply->error();
    // Stays 0 when no status line arrived, as after a failed handshake, because an invalid variant
    // converts to 0.
    outcome.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    outcome.body = reply->readAll();
    // Names are lowered to match the lookup in header(); of repeated names the last one wins.
    for (const auto& [name, value] : reply->rawHeaderPairs())
        outcome.headers.insert(name.toLower(), value);
    delete reply;
    return outcome;
}

// One scripted reply with the status and body the client should see; the name labels a failed
// check.
struct ReplyCase {
    const char* name;
    QMFakeReply reply;
    int status;
    QByteArray body;
};

TEST(QMFakeHTTPSServer, AnswersScriptedRepliesInOrderAndRecordsRequests)
{
    const std::vector<ReplyCase> cases = {
        { "json", QMFakeReply::json(200, "{\"a\":1}"), 200, "{\"a\":1}" },
        { "error document", QMFakeReply::errorDocument(400, 42, "Bad thing", "bad_thing"), 400,
            "{\"code\":42,\"error\":\"Bad thing\",\"key\":\"bad_thing\"}" },
        { "html 500", QMFakeReply::html(500, "<html>oops</html>"), 500, "<html>oops</html>" },
        { "empty 204", QMFakeReply::empty(204), 204, "" },
        { "mixed-case header", QMFakeReply::empty(403).withHeader("X-QuillMark-Deleted-User", "1"), 403, "" },
    };
    QMFakeHTTPSServer server;
    // The whole script is queued before the first request, so a reply out of order would show as a
    // mismatch with its case.
    for (const ReplyCase& c : cases)
        server.enqueue(c.reply);
    for (const ReplyCase& c : cases) {
        QUrl url = server.baseURL();
        // Tolerant mode keeps %2F as written, where the default mode would encode the percent sign
        // again. The recorded path can then show that the server does not decode it.
        url.setPath(QStringLiteral("/api/a%2Fb"), QUrl::TolerantMode);
        url.setQuery(QStringLiteral("x=1"));
        // The explicit length of 10 (4 + 1 + 5) carries the body past its zero byte; without it
        // the array would stop after "body".
        const Outcome outcome = send(url, "PUT", QByteArray("body\0bytes", 10), true);
        EXPECT_EQ(outcome.status, c.status) << c.name;
        EXPECT_EQ(outcome.body, c.body) << c.name;
    }
    const auto requests = server.requests();
    // An assertion rather than an expectation, since the lines below index into the list.
    ASSERT_EQ(requests.size(), static_cast<qsizetype>(cases.size()));
    EXPECT_EQ(requests[0].method, "PUT");
    EXPECT_EQ(requests[0].path, "/api/a%2Fb");
    EXPECT_EQ(requests[0].query, "x=1");
    EXPECT_EQ(requests[0].body, QByteArray("body\0bytes", 10));
    EXPECT_EQ(requests[0].header("content-type"), "application/octet-stream");
}

TEST(QMFakeHTTPSServer, MixedCaseHeaderReachesTheClient)
{
    QMFakeHTTPSServer server;
    server.enqueue(QMFakeReply::empty(403).withHeader("X-QuillMark-Deleted-User", "yes"));
    const Outcome outcome = send(server.baseURL(), "GET", {}, true);
    EXPECT_EQ(outcome.header("x-quillmark-deleted-user"), "yes");
}

TEST(QMFakeHTTPSServer, DropAndSilenceAreTransportFailures)
{
    QMFakeHTTPSServer server;
    server.enqueue(QMFakeReply::dropped());
    const Outcome dropped = send(server.baseURL(), "GET", {}, true);
    // The dropped reply promises 1000 bytes and delivers 7, so the client reports the early close
    // although a 200 had arrived.
    EXPECT_EQ(dropped.error, QNetworkReply::RemoteHostClosedError);

    server.enqueue(QMFakeReply::noAnswer());
    // The server never answers, so the 300 ms transfer timeout ends the request; Qt reports that
    // as a cancelled operation.
    const Outcome silent = send(server.baseURL(), "GET", {}, true, 300);
    EXPECT_EQ(silent.error, QNetworkReply::OperationCanceledError);
    // The unanswered request is recorded too, which makes two with the dropped one.
    EXPECT_TRUE(server.waitForRequests(2));
}

TEST(QMFakeHTTPSServer, StreamedBodiesArriveWholeAndACutStreamFails)
{
    QMFakeHTTPSServer server;
    // The empty piece in the middle checks that it does not end the body early.
    server.enqueue(QMFakeReply::streamed(200, { "first ", "", "second\n", "third" }, "text/plain"));
    server.enqueue(QMFakeReply::json(200, "{}"));
    server.enqueue(QMFakeReply::streamed(200, { "only part" }, "text/plain", true));
    const Outcome whole = send(server.baseURL(), "GET", {}, true);
    EXPECT_EQ(whole.error, QNetworkReply::NoError);
    EXPECT_EQ(whole.body, "first second\nthird");
    EXPECT_EQ(whole.header("content-type"), "text/plain");
    EXPECT_EQ(send(server.baseURL(), "GET", {}, true).body, "{}") << "the connection serves the next request";
    const Outcome cut = send(server.baseURL(), "GET", {}, true);
    EXPECT_NE(cut.error, QNetworkReply::NoError) << "a stream that stops before its end is a failure";
}

TEST(QMFakeHTTPSServer, ClientsThatDoNotTrustTheCertificateAreRefused)
{
    QMFakeHTTPSServer server;
    const Outcome outcome = send(server.baseURL(), "GET", {}, false);
    EXPECT_EQ(outcome.error, QNetworkReply::SslHandshakeFailedError);
    // The handshake fails before any HTTP is sent, so there is nothing for the server to record.
    EXPECT_EQ(server.requestCount(), 0);
}

TEST(QMFakeHTTPSServer, UnscriptedRequestsGetTheHandlerOr404)
{
    QMFakeHTTPSServer server;
    EXPECT_EQ(send(server.baseURL(), "GET", {}, true).status, 404);
    // Set while the server is running; it takes effect from the next request that finds the script
    // empty.
    server.setHandler([](const testsupport::QMFakeRequest& request) {
        return QMFakeReply::json(200, request.method + ' ' + request.target());
    });
    QUrl url = server.baseURL();
    url.setPath(QStringLiteral("/p"));
    EXPECT_EQ(send(url, "DELETE", {}, true).body, "DELETE /p");
}

} // namespace fake_https_server_test
