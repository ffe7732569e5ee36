// Network requests: method raw values, paths and query parameters, bodies and content types,
// headers and time-outs.
#include "core/sync/WebClient/QMNetworkRequest.h"

#include <gtest/gtest.h>

namespace network_request_test {

using json = nlohmann::json;

QMNetworkRequest make(const char* base, const char* path, HTTPMethod method, std::optional<json> parameters = {})
{
    QMNetworkRequest request;
    request.baseURL = QUrl(QString::fromUtf8(base));
    request.path = QString::fromUtf8(path);
    request.method = method;
    request.parameters = std::move(parameters);
    return request;
}

TEST(QMNetworkRequest, MethodsRoundTripTheirRawValuesExactly)
{
    const std::vector<std::pair<QByteArray, std::optional<HTTPMethod>>> cases = {
        { "DELETE", HTTPMethod::Delete },
        { "GET", HTTPMethod::Get },
        { "HEAD", HTTPMethod::Head },
        { "POST", HTTPMethod::Post },
        { "PUT", HTTPMethod::Put },
        { "get", std::nullopt },
        { "PATCH", std::nullopt },
        { "", std::nullopt },
    };
    for (const auto& [raw, method] : cases) {
        EXPECT_EQ(QMHTTPMethods::fromRawValue(raw), method) << raw.constData();
        if (method) {
            EXPECT_EQ(QMHTTPMethods::rawValue(*method), raw);
        }
    }
    ASSERT_EQ(std::size(QMHTTPMethods::allCases), 5u);
    EXPECT_EQ(QMHTTPMethods::allCases[0], HTTPMethod::Delete);
    EXPECT_EQ(QMHTTPMethods::allCases[4], HTTPMethod::Put);
}

struct URLCase {
    const char* name;
    const char* base;
    const char* path;
    HTTPMethod method;
    std::optional<json> parameters;
    const char* url;
};

TEST(QMNetworkRequest, ResolvesPathsAndPlacesQueryParameters)
{
    const std::vector<URLCase> cases = {
        { "get with cursor", "https://sync.example.org", "/api/feed", HTTPMethod::Get, json { { "cursor", "c 1&x=2" } },
            "https://sync.example.org/api/feed?cursor=c%201%26x%3D2" },
        { "parameters replace a query in the path", "https://h.example", "/api/a?old=1", HTTPMethod::Get,
            json { { "n", 5 } }, "https://h.example/api/a?n=5" },
        { "query of the path stays without parameters", "https://h.example/",
            "/api/sync/journals/matches?includeEncrypted=true", HTTPMethod::Get, std::nullopt,
            "https://h.example/api/sync/journals/matches?includeEncrypted=true" },
        { "empty parameters give an empty query", "https://h.example", "/api/x", HTTPMethod::Get, json::object(),
            "https://h.example/api/x?" },
        { "delete puts parameters in the query", "https://h.example", "/api/x", HTTPMethod::Delete,
            json { { "flag", true } }, "https://h.example/api/x?flag=true" },
        { "head too", "https://h.example", "/api/x", HTTPMethod::Head, json { { "flag", false } },
            "https://h.example/api/x?flag=false" },
        { "array gives key[] items in order", "https://h.example", "/api/x", HTTPMethod::Get,
            json { { "ids", json::array({ "b", "a" }) } }, "https://h.example/api/x?ids%5B%5D=b&ids%5B%5D=a" },
        { "every character but the unreserved ones is encoded", "https://h.example", "/api/x", HTTPMethod::Get,
            json { { "v", "a,b;c:d@e/f?g!h$i'j(k)l*m~n-o_p.q" } },
            "https://h.example/api/x?v=a%2Cb%3Bc%3Ad%40e%2Ff%3Fg%21h%24i%27j%28k%29l%2Am~n-o_p.q" },
        { "names are encoded too, as UTF-8", "https://h.example", "/api/x", HTTPMethod::Get,
            json { { "n\xC3\xA4me&x", json::array({ 1 }) } }, "https://h.example/api/x?n%C3%A4me%26x%5B%5D=1" },
        { "numbers, null and nested values as JSON text, keys in order", "https://h.example", "/api/x", HTTPMethod::Get,
            json { { "d", 0.1 }, { "i", -3 }, { "n", nullptr },
                { "o", json { { "b", 1 }, { "a", json::array({ 2 }) } } },
                { "l", json::array({ json::array({ 1, 2 }), 1.5 }) } },
            "https://h.example/api/x?d=0.1&i=-3&l%5B%5D=%5B1%2C2%5D&l%5B%5D=1.5&n=%3Cnull%3E"
            "&o=%7B%22a%22%3A%5B2%5D%2C%22b%22%3A1%7D" },
        { "post keeps the query out of the URL", "https://h.example", "/api/x", HTTPMethod::Post, json { { "a", 1 } },
            "https://h.example/api/x" },
        { "leading slash replaces the base path", "https://h.example/base/", "/api/users", HTTPMethod::Get,
            std::nullopt, "https://h.example/api/users" },
        { "relative path lands under the base directory", "https://h.example/base/", "api/revisions/a/b/c/",
            HTTPMethod::Get, std::nullopt, "https://h.example/base/api/revisions/a/b/c/" },
        { "relative path replaces the last base segment", "https://h.example/base", "api/reminders", HTTPMethod::Get,
            std::nullopt, "https://h.example/api/reminders" },
        { "encoded segments stay encoded", "https://h.example", "/api/v3/sync/entries/a%2Fb/c%3Fd%23e%25f",
            HTTPMethod::Get, std::nullopt, "https://h.example/api/v3/sync/entries/a%2Fb/c%3Fd%23e%25f" },
    };
    for (const URLCase& c : cases) {
        const QMURLRequest request = make(c.base, c.path, c.method, c.parameters).asURLRequest();
        EXPECT_EQ(request.url.toEncoded(), QByteArray(c.url)) << c.name;
        if (!QMHTTPMethods::sendsParametersInBody(c.method)) {
            EXPECT_FALSE(request.httpBody.has_value()) << c.name;
        }
    }
}

TEST(QMNetworkRequest, BodyAndContentType)
{
    struct Case {
        const char* name;
        HTTPMethod method;
        std::optional<json> parameters;
        std::optional<QByteArray> explicitBody;
        std::optional<QByteArray> body;
        std::optional<QByteArray> contentType;
    };
    const QByteArray jsonType = "application/json; charset=utf-8";
    const std::vector<Case> cases = {
        { "post parameters as JSON", HTTPMethod::Post, json { { "a", 1 } }, std::nullopt, QByteArray("{\"a\":1}"),
            jsonType },
        { "explicit body wins", HTTPMethod::Post, json { { "a", 1 } }, QByteArray("raw\x01"), QByteArray("raw\x01"),
            jsonType },
        { "put without parameters has no body", HTTPMethod::Put, std::nullopt, std::nullopt, std::nullopt, jsonType },
        { "get has no content type", HTTPMethod::Get, json { { "a", 1 } }, std::nullopt, std::nullopt, std::nullopt },
        { "explicit body on get", HTTPMethod::Get, std::nullopt, QByteArray("x"), QByteArray("x"), std::nullopt },
    };
    for (const Case& c : cases) {
        QMNetworkRequest value = make("https://h.example", "/api/x", c.method, c.parameters);
        value.explicitEncodedBody = c.explicitBody;
        const QMURLRequest request = value.asURLRequest();
        EXPECT_EQ(request.httpBody, c.body) << c.name;
        EXPECT_EQ(request.value("content-type"), c.contentType) << c.name;
        EXPECT_EQ(request.httpMethod, QMHTTPMethods::rawValue(c.method)) << c.name;
    }
}

TEST(QMNetworkRequest, HeadersTimeoutAndOverrides)
{
    QMNetworkRequest value = make("https://h.example", "/api/x", HTTPMethod::Put);
    QMURLRequest plain = value.asURLRequest();
    EXPECT_EQ(plain.timeoutInterval, 60.0);
    ASSERT_TRUE(plain.value("User-Agent"));
    ASSERT_TRUE(plain.value("Device-Info"));
    EXPECT_FALSE(plain.value("User-Agent")->isEmpty());

    value.timeoutInterval = 900;
    value.extraHTTPHeaders = QMap<QByteArray, QByteArray> { { "Content-Type", "multipart/form-data; boundary=b" },
        { "User-Agent", "mine" } };
    const QMURLRequest custom = value.asURLRequest();
    EXPECT_EQ(custom.timeoutInterval, 900.0);
    EXPECT_EQ(custom.value("content-type"), QByteArray("multipart/form-data; boundary=b"));
    EXPECT_EQ(custom.value("user-agent"), QByteArray("mine"));
    EXPECT_EQ(custom.value("device-info"), plain.value("device-info"));

    // The identification values are fixed for the life of the process.
    EXPECT_EQ(make("https://other.example", "/a", HTTPMethod::Get).asURLRequest().value("User-Agent"),
        plain.value("User-Agent"));
}

} // namespace network_request_test
