// The web client: one per session, identification headers and the bare token, checks, time-outs,
// untrusted certificates and completions.
#include "core/sync/WebClient/QMWebClient.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/foundation/Logging/QMLogFormatter.h"
#include "core/model/Store/QMBundleDecoding.h"
#include "core/sync/WebClient/tests/QMFakeHTTPSServer.h"

#include <gtest/gtest.h>

#include "platform/logging/Log.h"
#include "platform/logging/tests/RecordingLogger.h"

#include <QRegularExpression>

#include <future>
#include <thread>

using testsupport::QMFakeHTTPSServer;
using testsupport::QMFakeReply;

namespace web_client_test {

struct Point {
    int x = 0;
};

// A decoder of the form the checks take: {"x": <int>}.
struct PointDecoder {
    template <typename T> QMResult<T> decode(const QByteArray& data) const
    {
        const auto json = nlohmann::json::parse(data.cbegin(), data.cend(), nullptr, false);
        if (json.is_discarded() || !json.is_object() || !json.contains("x") || !json["x"].is_number_integer())
            return QMError::fromRecord(QStringLiteral("PointDecoding"), 1);
        return Point { json["x"].get<int>() };
    }
};

QMWebSession session(const QUrl& base, std::optional<QString> token = QStringLiteral("tok-123"))
{
    QMWebSession value;
    value.baseURL = base;
    if (token)
        value.authToken = QMWebAuthToken { QStringLiteral("user-1"), *token, std::nullopt };
    return value;
}

std::unique_ptr<QMWebClient> trustingClient(
    const QMFakeHTTPSServer& server, std::optional<QString> token = QStringLiteral("tok-123"))
{
    auto client = std::make_unique<QMWebClient>(session(server.baseURL(), token));
    client->addCertificateAuthorities({ QMFakeHTTPSServer::certificate() });
    return client;
}

TEST(QMWebClient, RegistryGivesOneClientPerEqualSession)
{
    const QUrl base(QStringLiteral("https://sync.example.org"));
    const auto a = QMWebClient::clientForWebSession(session(base));
    const auto b = QMWebClient::clientForWebSession(session(base));
    const auto other = QMWebClient::clientForWebSession(session(base, QStringLiteral("tok-other")));
    const auto none = QMWebClient::clientForWebSession(session(base, std::nullopt));
    EXPECT_EQ(a.get(), b.get());
    EXPECT_NE(a.get(), other.get());
    EXPECT_NE(a.get(), none.get());
    EXPECT_NE(other.get(), none.get());
}

TEST(QMWebClient, EveryCallCarriesTheIdentificationHeadersAndTheBareToken)
{
    QMFakeHTTPSServer server;
    server.setHandler([](const auto&) { return QMFakeReply::json(200, "{\"x\":1}"); });
    struct Case {
        const char* name;
        std::optional<QString> token;
        std::optional<QByteArray> authorization;
    };
    for (const Case& c : std::vector<Case> { { "token", QStringLiteral("tok 1\"x"), QByteArray("tok 1\"x") },
             { "no token", std::nullopt, std::nullopt } }) {
        server.clearRequests();
        auto client = trustingClient(server, c.token);
        const QMURLRequest request = client->buildRequest(HTTPMethod::Post, QStringLiteral("/api/things"),
            nlohmann::json { { "a", 1 } }, QMap<QByteArray, QByteArray> { { "Authorization", "Bearer forged" } });
        const QMResult<Point> point = client->execute<Point>(request, PointDecoder {});
        ASSERT_TRUE(point.ok()) << c.name;
        EXPECT_EQ(point->x, 1);
        ASSERT_EQ(server.requestCount(), 1) << c.name;
        const auto sent = server.requests().first();
        EXPECT_EQ(sent.method, "POST");
        EXPECT_EQ(sent.path, "/api/things");
        EXPECT_EQ(sent.body, "{\"a\":1}");
        EXPECT_EQ(sent.header("Accept"), "vnd.quillmark+json; version=2.0") << c.name;
        EXPECT_EQ(sent.header("Content-Type"), "application/json; charset=utf-8");
        EXPECT_EQ(sent.header("User-Agent"), QMNetworkRequest::processUserAgent());
        EXPECT_EQ(sent.header("Device-Info"), QMNetworkRequest::processDeviceInfo());
        EXPECT_EQ(sent.hasHeader("Authorization"), c.authorization.has_value()) << c.name;
        if (c.authorization) {
            EXPECT_EQ(sent.header("Authorization"), *c.authorization) << c.name;
        }
    }
}

struct ReplyCase {
    const char* name;
    QMFakeReply reply;
    QString domain;
    int code;
};

TEST(QMWebClient, StandardCheckOutcomes)
{
    const std::vector<ReplyCase> cases = {
        { "document", QMFakeReply::errorDocument(400, 42, "Nope", "nope"), QMWebErrorDomain, 42 },
        { "404 empty", QMFakeReply::empty(404), QMWebErrorDomain, 404 },
        { "html 500", QMFakeReply::html(500, "<h1>down</h1>"), QMWebErrorDomain, 500 },
        { "deleted user", QMFakeReply::empty(403).withHeader("X-Quillmark-DELETED-user", "1"), QMWebErrorDomain, -101 },
        { "200 of another shape", QMFakeReply::json(200, "{\"y\":2}"), QStringLiteral("PointDecoding"), 1 },
        { "200 empty", QMFakeReply::empty(200), QStringLiteral("PointDecoding"), 1 },
        { "dropped", QMFakeReply::dropped(), NSURLErrorDomain, 0 },
    };
    QMFakeHTTPSServer server;
    auto client = trustingClient(server);
    for (const ReplyCase& c : cases) {
        server.enqueue(c.reply);
        const QMResult<Point> point
            = client->execute<Point>(client->buildRequest(HTTPMethod::Get, QStringLiteral("/api/p")), PointDecoder {});
        ASSERT_FALSE(point.ok()) << c.name;
        EXPECT_EQ(point.error().domain(), c.domain) << c.name;
        if (c.code != 0) {
            EXPECT_EQ(point.error().code(), c.code) << c.name;
        }
    }
    // The pass-through parser hands an empty 200 body on as empty bytes.
    server.enqueue(QMFakeReply::empty(200));
    const QMResult<QByteArray> bytes
        = client->executeForData(client->buildRequest(HTTPMethod::Get, QStringLiteral("/api/p")));
    ASSERT_TRUE(bytes.ok());
    EXPECT_TRUE(bytes->isEmpty());
}

TEST(QMWebClient, SilentServerTimesOut)
{
    QMFakeHTTPSServer server;
    server.enqueue(QMFakeReply::noAnswer());
    auto client = trustingClient(server);
    const QMResult<QByteArray> bytes = client->executeForData(
        client->buildRequest(HTTPMethod::Get, QStringLiteral("/api/p"), std::nullopt, std::nullopt, std::nullopt, 0.3));
    ASSERT_FALSE(bytes.ok());
    EXPECT_EQ(bytes.error().domain(), NSURLErrorDomain);
    EXPECT_EQ(bytes.error().code(), QMURLErrorTimedOut);
}

TEST(QMWebClient, UntrustedCertificateIsRefused)
{
    QMFakeHTTPSServer server;
    QMWebClient client(session(server.baseURL()));
    const QMResult<QByteArray> bytes
        = client.executeForData(client.buildRequest(HTTPMethod::Get, QStringLiteral("/api/p")));
    ASSERT_FALSE(bytes.ok());
    EXPECT_EQ(bytes.error().domain(), NSURLErrorDomain);
    EXPECT_EQ(server.requestCount(), 0);
}

TEST(QMWebClient, CompletionsRunOnceOnTheDelegateQueue)
{
    QMFakeHTTPSServer server;
    server.enqueue(QMFakeReply::json(200, "{\"x\":7}"));
    server.enqueue(QMFakeReply::errorDocument(409, 9, "Conflict"));
    auto client = trustingClient(server);
    const platform::DispatchQueue queue = client->network()->delegateQueue();

    std::promise<std::pair<int, bool>> decoded;
    client->executeDecoding<Point>(
        client->buildRequest(HTTPMethod::Get, QStringLiteral("/api/p")), PointDecoder {}, [&](QMResult<Point> point) {
            decoded.set_value({ point.ok() ? point->x : -1, queue.isCurrent() });
        });
    const auto [x, onQueue] = decoded.get_future().get();
    EXPECT_EQ(x, 7);
    EXPECT_TRUE(onQueue);

    std::promise<QMError> failed;
    client->executeDataTask(client->buildRequest(HTTPMethod::Get, QStringLiteral("/api/q")),
        [&](QMResult<QByteArray> bytes) { failed.set_value(bytes.ok() ? QMError() : bytes.error()); });
    const QMError error = failed.get_future().get();
    EXPECT_EQ(error.domain(), QMWebErrorDomain);
    EXPECT_EQ(error.code(), 9);
}

TEST(QMWebClient, AnInvalidatedNetworkIsReplacedForTheNextCall)
{
    QMFakeHTTPSServer server;
    server.setHandler([](const auto&) { return QMFakeReply::json(200, "{\"x\":3}"); });
    auto client = trustingClient(server);
    const std::shared_ptr<QMWebTransport> first = client->network();
    auto* network = dynamic_cast<QMNetwork*>(first.get());
    ASSERT_NE(network, nullptr);
    auto logger = std::make_shared<testsupport::RecordingLogger>();
    platform::Log::addLogger(logger);
    network->invalidateAndCancel();
    // A request on the old network passes its thread after the invalidation
    // and is refused; by then the replacement is queued on the delegate queue.
    const QMDataTaskResult refused = first->data(client->buildRequest(HTTPMethod::Get, QStringLiteral("/api/p")));
    ASSERT_TRUE(refused.error.has_value());
    EXPECT_EQ(refused.error->code(), QMURLErrorCancelled);
    first->delegateQueue().sync([] {});
    ASSERT_NE(client->network(), first);
    const QMResult<Point> point
        = client->execute<Point>(client->buildRequest(HTTPMethod::Get, QStringLiteral("/api/p")), PointDecoder {});
    ASSERT_TRUE(point.ok());
    EXPECT_EQ(point->x, 3);
    EXPECT_EQ(server.requests().last().header("Accept"), "vnd.quillmark+json; version=2.0");
    // Invalidated without an error: nothing about it in the log.
    platform::Log::flush();
    platform::Log::removeLogger(logger);
    for (const auto& message : logger->messages())
        EXPECT_FALSE(message.message.startsWith(QStringLiteral("URL Session invalidated")))
            << message.message.toStdString();
}

// A client going away while its invalidated network is being replaced on
// the delegate queue: neither side waits for the other for ever.
TEST(QMWebClient, GoingAwayDuringAReplacementDoesNotDeadlock)
{
    auto finished = std::make_shared<std::promise<void>>();
    std::thread([finished] {
        for (int round = 0; round < 200; ++round) {
            auto client = std::make_unique<QMWebClient>(session(QUrl(QStringLiteral("https://127.0.0.1:9"))));
            const std::shared_ptr<QMWebTransport> network = client->network();
            dynamic_cast<QMNetwork&>(*network).invalidateAndCancel();
            // Once the engine has passed the invalidation, the replacement
            // is queued and may run while the client is destroyed.
            (void)network->data(QMURLRequest {});
            client.reset();
            network->delegateQueue().sync([] {});
        }
        finished->set_value();
    }).detach();
    // A safety net, not a timing check: a deadlock never ends.
    ASSERT_EQ(finished->get_future().wait_for(std::chrono::seconds(60)), std::future_status::ready);
}

TEST(QMWebClient, FinishedRequestsAreLoggedWithTheirStatus)
{
    const unsigned long savedLevel = QMLogFormatter::defaultFormatter()->logLevel();
    QMLogFormatter::defaultFormatter()->setLogLevel(QMLogLevelAll);
    auto logger = std::make_shared<testsupport::RecordingLogger>();
    platform::Log::addLogger(logger);
    QMFakeHTTPSServer server;
    server.enqueue(QMFakeReply::empty(204));
    server.enqueue(QMFakeReply::dropped());
    auto client = trustingClient(server);
    struct Case {
        const char* path;
        const char* line;
    };
    for (const Case& c : std::vector<Case> { { "/api/ok", R"(^Request finished in \d+\.\ds - GET /api/ok: 204$)" },
             { "/api/cut", R"(^Request finished in \d+\.\ds - GET /api/cut: 0$)" } }) {
        (void)client->executeForData(client->buildRequest(HTTPMethod::Get, QString::fromLatin1(c.path)));
        client->network()->delegateQueue().sync([] {});
        platform::Log::flush();
        bool found = false;
        for (const auto& message : logger->messages())
            found = found || QRegularExpression(QString::fromLatin1(c.line)).match(message.message).hasMatch();
        EXPECT_TRUE(found) << c.path;
    }
    platform::Log::removeLogger(logger);
    QMLogFormatter::defaultFormatter()->setLogLevel(savedLevel);
}

} // namespace web_client_test
