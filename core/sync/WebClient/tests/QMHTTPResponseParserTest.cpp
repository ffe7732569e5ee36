// The response parser: method bits, the twenty-five routes in order, first matches, route chains
// and random requests.
#include "core/sync/WebClient/QMHTTPResponseParser.h"
#include "core/sync/WebClient/QMWebEntryResponseFilterV2.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

namespace response_parser_test {

QMURLRequest request(const char* method, const char* url)
{
    QMURLRequest value;
    value.httpMethod = method;
    value.url = QUrl(QString::fromUtf8(url));
    return value;
}

QMURLResponse replyFor(const QMURLRequest& request, int status)
{
    QMURLResponse response;
    response.url = request.url;
    response.statusCode = status;
    return response;
}

// Index (1-based) of the route in the table; 0 for none.
int routeIndex(const QMHTTPResponseParser& parser, const QMURLRequest& value, const QUrl& baseURL = {})
{
    const auto route = parser.routeForRequest(value, baseURL);
    if (!route)
        return 0;
    return static_cast<int>(parser.routes().indexOf(*route)) + 1;
}

TEST(QMHTTPRoute, MethodBits)
{
    const std::vector<std::pair<QByteArray, unsigned>> cases = {
        { "GET", 1 },
        { "POST", 2 },
        { "PUT", 4 },
        { "DELETE", 8 },
        { "HEAD", 16 },
        { "PATCH", 32 },
        { "OPTIONS", 64 },
        { "get", 0 },
        { "", 0 },
        { "TRACE", 0 },
    };
    for (const auto& [text, bits] : cases)
        EXPECT_EQ(QMHTTPMethodFromString(text), bits) << text.constData();
}

TEST(QMWebResponseParser, RegistersTheTwentyFiveRoutesInOrder)
{
    const std::vector<std::pair<unsigned, const char*>> expected = {
        { 2, "/api/users/signup" },
        { 2, "/api/users/validate" },
        { 1, "/api/users/logout" },
        { 2, "/api/users/password" },
        { 2, "/api/users/complete-signup/[^/]+" },
        { 2, "/api/users/complete-password-reset/[^/]+" },
        { 4, "/api/media" },
        { 2, "/api/users/recover-account" },
        { 4, "/api/users/device-tokens" },
        { 1, "/api/sync/media/[^/]+/[^/]+" },
        { 1, "/api/revisions/[^/]+/[^/]+/[^/]+/" },
        { 2, "/api/revisions/[^/]+/[^/]+/[^/]+/" },
        { 1, "/api/v2/sync/media/[^/]+/[^/]+" },
        { 1, "/api/v2/sync/entries/[^/]+/feed" },
        { 1, "/api/v2p5/sync/entries/[^/]+/feed" },
        { 1, "/api/v2/sync/entries/[^/]+/[^/]+" },
        { 4, "/api/v2/sync/entries/[^/]+/[^/]+" },
        { 8, "/api/v2/sync/entries" },
        { 1, "/api/v3/sync/entries/[^/]+/[^/]+" },
        { 4, "/api/v2/sync/media/unfulfill-promise/[^/]+/[^/]+/[^/]+" },
        { 2, "/api/users/ping-device" },
        { 2, "/api/v2/users/change-email" },
        { 2, "/api/v2/users/add-password" },
        { 1, "/api/v4/sync/media/[^/]+/[^/]+" },
        { 4, "/api/v3/sync/entries/[^/]+/[^/]+" },
    };
    const QMWebResponseParser& parser = QMWebResponseParser::sharedParser();
    ASSERT_EQ(parser.routes().size(), 25);
    const std::set<int> entryRoutes = { 11, 12, 16, 17, 19, 25 };
    for (int i = 0; i < 25; ++i) {
        const QMHTTPRoute& route = parser.routes()[i];
        EXPECT_EQ(route.methods(), expected[i].first) << i + 1;
        EXPECT_EQ(route.path(), QString::fromLatin1(expected[i].second)) << i + 1;
        const auto pipeline = parser.pipelineForRoute(route);
        ASSERT_FALSE(pipeline.isEmpty());
        EXPECT_EQ(pipeline.first().get(), QMWebErrorFilter::defaultFilter().get()) << i + 1;
        const int expectedLength = (i + 1 == 7 || entryRoutes.count(i + 1)) ? 2 : 1;
        EXPECT_EQ(pipeline.size(), expectedLength) << i + 1;
        if (i + 1 == 7) {
            EXPECT_EQ(pipeline[1].get(), QMHTTPJSONFilter::defaultFilter().get());
        }
        if (entryRoutes.count(i + 1)) {
            EXPECT_NE(dynamic_cast<const QMWebEntryResponseFilterV2*>(pipeline[1].get()), nullptr) << i + 1;
        }
    }
}

struct RouteCase {
    const char* method;
    const char* url;
    const char* baseURL;
    int route;
};

TEST(QMWebResponseParser, FindsTheFirstMatchingRoute)
{
    const std::vector<RouteCase> cases = {
        { "POST", "https://h.example/api/users/signup", "", 1 },
        { "POST", "https://h.example/api/users/signup/", "", 1 },
        { "GET", "https://h.example/api/users/signup", "", 0 },
        { "POST", "https://h.example/api/users/complete-signup/tok", "", 5 },
        { "POST", "https://h.example/api/users/complete-signup/", "", 0 },
        { "PUT", "https://h.example/api/media", "", 7 },
        { "GET", "https://h.example/api/v2/sync/entries/J1/feed", "", 14 },
        { "GET", "https://h.example/api/v2p5/sync/entries/J1/feed?cursor=x", "", 15 },
        { "GET", "https://h.example/api/v2/sync/entries/J1/E1", "", 16 },
        { "PUT", "https://h.example/api/v3/sync/entries/J1/E1?parent=R1", "", 25 },
        { "GET", "https://h.example/api/v3/sync/entries/J1/E1", "", 19 },
        { "GET", "https://h.example/api/revisions/a/b/c", "", 11 },
        { "POST", "https://h.example/api/revisions/a/b/c/", "", 12 },
        { "GET", "https://h.example/api/sync/media/a/b/c", "", 0 },
        { "get", "https://h.example/api/sync/media/a/b", "", 0 },
        { "HEAD", "https://h.example/api/sync/media/a/b", "", 0 },
        { "GET", "https://h.example/api/sync/media/a/b", "", 10 },
        { "DELETE", "https://h.example/api/v2/sync/entries", "", 18 },
        { "PUT", "https://h.example/api/v2/sync/media/unfulfill-promise/a/b/c", "", 20 },
        { "GET", "https://h.example/api/v4/sync/media/a/b", "", 24 },
        // An encoded "/" stays inside its segment.
        { "GET", "https://h.example/api/v3/sync/entries/J%2F1/E1", "", 19 },
        // Below a base path: references without a leading "/" land under it.
        { "GET", "https://h.example/sync/api/revisions/a/b/c/", "https://h.example/sync/", 11 },
        { "PUT", "https://h.example/sync/api/v3/sync/entries/J/E", "https://h.example/sync/", 25 },
        { "PUT", "https://h.example/api/v3/sync/entries/J/E", "https://h.example/sync/", 25 },
        { "GET", "https://h.example/sync/api/revisions/a/b/c/", "", 0 },
        { "GET", "https://other.example/sync/api/revisions/a/b/c/", "https://h.example/sync/", 0 },
        { "POST", "https://h.example/api/api/users/signup", "https://h.example/api/", 1 },
    };
    for (const RouteCase& c : cases) {
        const QUrl base = *c.baseURL ? QUrl(QString::fromLatin1(c.baseURL)) : QUrl();
        EXPECT_EQ(routeIndex(QMWebResponseParser::sharedParser(), request(c.method, c.url), base), c.route)
            << c.method << ' ' << c.url << " base " << c.baseURL;
    }
}

TEST(QMHTTPResponseParser, ParsesThroughTheRoutesChain)
{
    const QMWebResponseParser& parser = QMWebResponseParser::sharedParser();
    struct Case {
        const char* name;
        const char* method;
        const char* url;
        int status;
        std::optional<QByteArray> body;
        bool ok;
        int errorCode;
    };
    const std::vector<Case> cases = {
        { "bytes unchanged", "GET", "https://h.example/api/sync/media/a/b", 200, QByteArray("raw"), true, 0 },
        { "missing body is empty", "GET", "https://h.example/api/sync/media/a/b", 200, std::nullopt, true, 0 },
        { "error first", "GET", "https://h.example/api/sync/media/a/b", 404, QByteArray(), false, 404 },
        { "json", "PUT", "https://h.example/api/media", 200, QByteArray("{\"id\":\"m\"}"), true, 0 },
        { "entry reply", "GET", "https://h.example/api/v3/sync/entries/J/E", 200,
            QByteArray("{\"revision\":{\"type\":\"merge\"}}\n"), true, 0 },
        { "empty entry reply fails in the header", "GET", "https://h.example/api/v3/sync/entries/J/E", 200,
            QByteArray(), false, 0 },
        { "no route is an error", "GET", "https://h.example/api/nothing", 200, QByteArray("x"), false, -100 },
    };
    for (const Case& c : cases) {
        const QMURLRequest value = request(c.method, c.url);
        const QMURLResponse response = replyFor(value, c.status);
        QMError error;
        const auto result = parser.parseResponse(&response, c.body, value, &error);
        ASSERT_EQ(result.has_value(), c.ok) << c.name;
        if (!c.ok && c.errorCode != 0) {
            EXPECT_EQ(error.code(), c.errorCode) << c.name;
        } else if (!c.ok) { // the JSON reader's own error, not a web error
            EXPECT_NE(error.domain(), QMWebErrorDomain) << c.name;
        }
    }
    const QMURLRequest value = request("GET", "https://h.example/api/sync/media/a/b");
    QMURLResponse nonHTTP = replyFor(value, 200);
    nonHTTP.isHTTP = false;
    QMError untouched = QMError::fromRecord(QStringLiteral("marker"), 1);
    EXPECT_FALSE(parser.parseResponse(&nonHTTP, QByteArray(), value, &untouched));
    EXPECT_FALSE(parser.parseResponse(nullptr, QByteArray(), value, &untouched));
    EXPECT_EQ(untouched, QMError::fromRecord(QStringLiteral("marker"), 1));
}

TEST(QMHTTPResponseParser, RegisteringAnEqualRouteSharesTheNewPipeline)
{
    QMHTTPResponseParser parser;
    parser.registerRoute(QMHTTPRoute(QStringLiteral("/a"), QMHTTPMethodGET), { QMHTTPJSONFilter::defaultFilter() });
    parser.registerRoute(QMHTTPRoute(QStringLiteral("/a"), QMHTTPMethodGET));
    EXPECT_EQ(parser.routes().size(), 2);
    EXPECT_TRUE(parser.pipelineForRoute(parser.routes()[0]).isEmpty());
    const QMURLRequest value = request("GET", "https://h.example/a");
    const QMURLResponse response = replyFor(value, 500);
    QMError error;
    const auto result = parser.parseResponse(&response, QByteArray("body"), value, &error);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(std::any_cast<QByteArray>(*result), QByteArray("body"));
}

// Random method texts and paths never crash the route lookup or the parse.
TEST(QMWebResponseParserFuzz, RandomRequestsNeverCrash)
{
    std::mt19937 random(14);
    const QStringList pieces = { "/", "api", "v2", "v3", "sync", "entries", "media", "revisions", "feed", "%2F", "%",
        "?", "x", "..", "users", "signup", "#", "%3F" };
    const QByteArrayList methods = { "GET", "PUT", "POST", "DELETE", "HEAD", "get", "", "PATCH" };
    const QMWebResponseParser& parser = QMWebResponseParser::sharedParser();
    for (int round = 0; round < 3000; ++round) {
        QString path;
        const int count = static_cast<int>(random() % 10);
        for (int i = 0; i < count; ++i)
            path += pieces[static_cast<qsizetype>(random() % pieces.size())];
        QMURLRequest value;
        value.httpMethod = methods[static_cast<qsizetype>(random() % methods.size())];
        value.url = QUrl(QStringLiteral("https://h.example/") + path);
        const QMURLResponse response = replyFor(value, 200 + static_cast<int>(random() % 300));
        QMError error;
        const auto result = parser.parseResponse(
            &response, QByteArray("{\"revision\":{}}"), value, &error, QUrl(QStringLiteral("https://h.example/sync/")));
        if (!result) {
            EXPECT_FALSE(error.domain().isEmpty());
        }
    }
}

} // namespace response_parser_test
