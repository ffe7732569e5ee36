// Every client that talks HTTP sends through the one transport: each follows
// a redirect within the request's origin and refuses one to another host, so
// the session's token never leaves for it, and each trusts exactly the TLS
// configuration the transport gives.

#include "core/model/HTTP/QMHTTPTransport.h"
#include "core/model/HTTP/QMNetworkHTTPClient.h"
#include "core/model/HTTP/tests/FakeHTTPServer.h"
#include "core/sync/NetServices/Sessions/QMURLSession.h"
#include "core/entities/Templates/QMGraphQLClient.h"
#include "core/sync/WebClient/QMNetwork.h"
#include "core/sync/WebClient/tests/QMFakeHTTPSServer.h"

#include "platform/dispatch/MainQueueRunner.h"
#include "platform/dispatch/OperationQueue.h"

#include <gtest/gtest.h>

#include <QNetworkReply>
#include <QSslConfiguration>
#include <QSslSocket>

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>

namespace transport_owners_test {

using testsupport::FakeHTTPReply;
using testsupport::FakeHTTPRequest;
using testsupport::FakeHTTPServer;

namespace {

const QByteArray kToken = "Bearer session-token";

// What a client made of one request: a response's status and body, or
// its failure.
struct Sent {
    // At most one of status and error is set. Both stay empty when the wait ran out before the
    // client reported anything.
    std::optional<int> status;
    QByteArray body;
    std::optional<QMError> error;
};

// The fake servers live on this thread: wait by serving them.
template <typename Done> void serveUntil(Done done)
{
    // EXPECT rather than ASSERT records a timeout and still returns, so callers have to cope with
    // a result that never came.
    EXPECT_TRUE(platform::runMainQueueUntil([&] { return done(); }, std::chrono::seconds(20)))
        << "the client never finished";
}

Sent viaHTTPClient(const QUrl& url)
{
    // The result comes back from the call itself, so no serveUntil is needed here, unlike in the
    // senders that report through a callback.
    const QMResult<QMHTTPResponse> response = QMNetworkHTTPClient().get(url, { { "Authorization", kToken } });
    if (!response.ok())
        return { std::nullopt, {}, response.error() };
    return { response->statusCode, response->body, std::nullopt };
}

Sent viaWebNetwork(const QUrl& url)
{
    QMNetwork network;
    QMURLRequest request;
    request.url = url;
    request.timeoutInterval = 20;
    request.setValue("Authorization", kToken);
    // The callback's write and the polling read both take this lock, so the result is seen either
    // whole or not at all.
    std::mutex mutex;
    std::optional<QMDataTaskResult> result;
    network.dataTask(request, [&](QMDataTaskResult done) {
        std::lock_guard lock(mutex);
        result = std::move(done);
    });
    serveUntil([&] {
        std::lock_guard lock(mutex);
        return result.has_value();
    });
    std::lock_guard lock(mutex);
    // Only a timed-out wait gets here without a result; the empty Sent then fails the caller's
    // checks.
    if (!result)
        return {};
    if (result->error)
        return { std::nullopt, {}, result->error };
    // A reply without a response leaves the status empty, and missing data counts as an empty
    // body.
    return { result->response ? std::optional<int>(result->response->statusCode) : std::nullopt,
        result->data.value_or(QByteArray()), std::nullopt };
}

// Gathers a task's callbacks into fields that the waiting thread reads under the same mutex. Data
// may arrive in several pieces, so each is appended to the body.
class CollectingDelegate : public QMURLSessionDelegate {
public:
    void sessionTaskDidReceiveData(QMURLSession&, const QMURLSessionTaskPtr&, const QByteArray& data) override
    {
        std::lock_guard lock(mutex);
        body += data;
    }
    void sessionTaskDidComplete(
        QMURLSession&, const QMURLSessionTaskPtr& task, const std::optional<QMError>& failure) override
    {
        std::lock_guard lock(mutex);
        error = failure;
        // A task that failed before any reply has no response, and its status then stays empty.
        if (task->response())
            status = task->response()->statusCode;
        // Set under the same lock as the fields above, so a waiter that sees it true also sees the
        // final status, body and error.
        done = true;
    }

    std::mutex mutex;
    QByteArray body;
    std::optional<int> status;
    std::optional<QMError> error;
    bool done = false;
};

Sent viaURLSession(const QUrl& url)
{
    auto delegate = std::make_shared<CollectingDelegate>();
    auto queue = std::make_shared<platform::OperationQueue>(QStringLiteral("transport-owners-test"));
    // One operation at a time keeps the callbacks in the order they were queued, so the body is
    // complete before the completion is recorded.
    queue->setMaxConcurrentOperationCount(1);
    QMURLSessionConfiguration configuration;
    // The session's token rides on every request of the session.
    configuration.additionalHeaders = { { "Authorization", kToken } };
    const std::shared_ptr<QMURLSession> session = QMURLSession::create(configuration, delegate, queue);
    QMHTTPRequest request;
    request.url = url;
    request.timeout = std::chrono::seconds(20);
    session->dataTask(request)->resume();
    serveUntil([&] {
        std::lock_guard lock(delegate->mutex);
        return delegate->done;
    });
    // The session is shut down first and the queue drained next, so no callback is still running
    // when the fields are read. The delegate's mutex is taken only afterwards: holding it during
    // the wait would block a callback that needs it, and the wait would never end.
    session->invalidateAndCancel();
    queue->waitUntilAllOperationsAreFinished();
    std::lock_guard lock(delegate->mutex);
    // The error is looked at first, because a completion can carry both an error and a response's
    // status.
    if (delegate->error)
        return { std::nullopt, {}, delegate->error };
    return { delegate->status, delegate->body, std::nullopt };
}

// This sender sets no Authorization header, which is why the table below marks it as sending no
// token. The body it returns is the answer's data written out again as JSON, not the bytes
// received, so search it for a value rather than comparing it whole.
Sent viaGraphQLClient(const QUrl& url)
{
    QMGraphQLClient client(url, std::chrono::seconds(20));
    QMGraphQLOperation operation;
    operation.operationName = QStringLiteral("Probe");
    operation.document = QStringLiteral("query Probe { probe }");
    std::optional<QMResult<QMGraphQLAnswer>> outcome;
    client.fetch(operation, [&](QMResult<QMGraphQLAnswer> result) { outcome.emplace(std::move(result)); });
    serveUntil([&] { return outcome.has_value(); });
    if (!outcome)
        return {};
    if (!outcome->ok())
        return { std::nullopt, {}, outcome->error() };
    // An answer means a 2xx reply whose body was a JSON object.
    return { 200, QByteArray::fromStdString(outcome->value().data.value_or(nlohmann::json::object()).dump()),
        std::nullopt };
}

QByteArray portOf(const FakeHTTPServer& server)
{
    return QByteArray::number(server.baseURL().port());
}

} // namespace

// Runs two exchanges per client against a pair of servers and counts the requests each server saw.
// The followed redirect costs the origin two requests, /start and /final; the refused one adds a
// single /start, making three, and the other server must stay at none.
TEST(QMHTTPTransportOwners, each_client_follows_a_redirect_of_its_origin_and_refuses_one_to_another_host)
{
    const struct {
        const char* name;
        std::function<Sent(const QUrl&)> send;
        bool sendsToken;
    } owners[] = {
        { "the HTTP client", viaHTTPClient, true },
        { "the web client's network", viaWebNetwork, true },
        { "the URL session", viaURLSession, true },
        { "the GraphQL client", viaGraphQLClient, false },
    };
    // Shaped as a JSON object with a data member so the GraphQL client accepts it too; the other
    // clients pass it through as plain bytes.
    const QByteArray finalBody = R"({"data":{"probe":"final"}})";
    for (const auto& owner : owners) {
        SCOPED_TRACE(owner.name);
        // New servers for each client start the request counts at zero, so the totals below hold
        // for every row.
        FakeHTTPServer origin;
        FakeHTTPServer elsewhere;
        elsewhere.setHandler([&](const FakeHTTPRequest&) { return FakeHTTPReply { 200, finalBody }; });
        // The handler holds this by reference, so assigning a new value between the two sends
        // changes where the same /start redirects.
        QByteArray location;
        origin.setHandler([&](const FakeHTTPRequest& request) {
            if (request.target == "/final")
                return FakeHTTPReply { 200, finalBody };
            // A 307 keeps the request's method and body when followed, so a client that posts
            // repeats its post at the target.
            FakeHTTPReply redirect { 307, {}, "text/plain" };
            redirect.location = location;
            return redirect;
        });
        const QUrl start = origin.baseURL().resolved(QUrl(QStringLiteral("/start")));

        // A path without a host resolves against the origin, so this redirect stays within it.
        location = "/final";
        const Sent followed = owner.send(start);
        ASSERT_FALSE(followed.error) << qPrintable(followed.error->description());
        EXPECT_EQ(followed.status, 200);
        EXPECT_TRUE(followed.body.contains("final")) << followed.body.constData();
        // ASSERT, because the next line reads last(), which needs a request to be there.
        ASSERT_EQ(origin.requests().size(), 2);
        EXPECT_EQ(origin.requests().last().target, "/final");
        if (owner.sendsToken) {
            EXPECT_EQ(origin.requests().last().headers.value("authorization"), kToken);
        }

        // The port belongs to a live server, so a client that did follow the redirect would reach
        // it and show up in its request list.
        location = "http://localhost:" + portOf(elsewhere) + "/final";
        const Sent refused = owner.send(start);
        ASSERT_TRUE(refused.error) << "a redirect to another host was followed";
        // Checking the text separates a refused redirect from other failures, such as a lost
        // connection or a timeout.
        EXPECT_TRUE(refused.error->localizedDescription().contains(QStringLiteral("not followed")))
            << qPrintable(refused.error->localizedDescription());
        EXPECT_EQ(origin.requests().size(), 3);
        EXPECT_TRUE(elsewhere.requests().isEmpty()) << "the other host was asked";
    }
}

// Checks the configuration alone, without a connection. If the system had 140 authorities, the
// first case would expect 140 and the second 141, so additions extend the system's list instead of
// replacing it.
TEST(QMHTTPTransportOwners, tls_peers_are_verified_and_added_authorities_join_the_systems)
{
    const QList<QSslCertificate> system = QSslConfiguration::defaultConfiguration().caCertificates();
    const QSslCertificate added = testsupport::QMFakeHTTPSServer::certificate();
    ASSERT_FALSE(added.isNull());
    // Were the added certificate already among the system's, the contains() check could not tell
    // the two cases apart.
    ASSERT_FALSE(system.contains(added));
    const struct {
        const char* name;
        QList<QSslCertificate> authorities;
        qsizetype count;
    } cases[] = {
        { "the system's only", {}, system.size() },
        { "one added", { added }, system.size() + 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QSslConfiguration tls = QMHTTPTransport::tlsConfiguration(c.authorities);
        EXPECT_EQ(tls.peerVerifyMode(), QSslSocket::VerifyPeer);
        EXPECT_EQ(tls.caCertificates().size(), c.count);
        EXPECT_EQ(tls.caCertificates().contains(added), !c.authorities.isEmpty());
    }
}

// Makes a real TLS connection to one server twice, changing only the client's authorities. The
// server's own certificate is passed as the authority.
TEST(QMHTTPTransportOwners, a_server_is_trusted_only_by_a_client_that_adds_its_authority)
{
    testsupport::QMFakeHTTPSServer server;
    server.setHandler([](const testsupport::QMFakeRequest&) { return testsupport::QMFakeReply::json(200, "{}"); });
    const QUrl url = server.baseURL().resolved(QUrl(QStringLiteral("/api/ping")));
    const struct {
        const char* name;
        QList<QSslCertificate> authorities;
        bool trusted;
    } cases[] = {
        { "without the server's authority", {}, false },
        { "with it", { testsupport::QMFakeHTTPSServer::certificate() }, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case builds its own client, so the authorities of one cannot carry over to the
        // other.
        const QMResult<QMHTTPResponse> response = QMNetworkHTTPClient(c.authorities).get(url);
        EXPECT_EQ(response.ok(), c.trusted) << (response.ok() ? "" : qPrintable(response.error().description()));
        // The status exists only on success. The failing case must be a handshake error, so an
        // unreachable server doesn't pass for an untrusted one.
        if (response.ok())
            EXPECT_EQ(response->statusCode, 200);
        else
            EXPECT_EQ(response.error().code(), int(QNetworkReply::SslHandshakeFailedError));
    }
}

} // namespace transport_owners_test
