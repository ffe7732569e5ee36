// Response filters: web errors, unchanged successes, renamed field errors, success codes, JSON
// fragments and entry reply splitting.
#include "core/sync/WebClient/QMHTTPResponseFilter.h"
#include "core/sync/WebClient/QMWebEntryResponseFilterV2.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <random>

namespace response_filter_test {

QMURLResponse reply(int status, QMHTTPHeaderFields headers = {})
{
    QMURLResponse response;
    response.url = QUrl(QStringLiteral("https://sync.example.org/api/x"));
    response.statusCode = status;
    response.headerFields = std::move(headers);
    return response;
}

struct WebErrorCase {
    const char* name;
    int status;
    QByteArray body;
    QMHTTPHeaderFields headers;
    int code;
    QString description;
    std::optional<QString> responseBody; // QMWebErrorResponseBodyKey
    std::optional<QVariant> key;
    bool hasFields;
};

TEST(QMWebErrorFilter, TurnsUnsuccessfulRepliesIntoWebErrors)
{
    const QByteArray document = R"({"code":42,"error":"Nope","key":"nope_key","fields":{"email":"taken"}})";
    const std::vector<WebErrorCase> cases = {
        { "404 empty", 404, "", {}, 404, "Not Found", QString(""), std::nullopt, false },
        { "500 html", 500, "<html>x</html>", {}, 500, "Internal Server Error", QString("<html>x</html>"), std::nullopt,
            false },
        { "400 document", 400, document, {}, 42, "Nope", std::nullopt, QVariant("nope_key"), true },
        { "error not a string", 400, R"({"code":42,"error":5})", {}, 400, "Bad Request",
            QString(R"({"code":42,"error":5})"), std::nullopt, false },
        { "code a string", 400, R"({"code":"42","error":"x"})", {}, 400, "Bad Request",
            QString(R"({"code":"42","error":"x"})"), std::nullopt, false },
        { "fields an array", 400, R"({"code":7,"error":"x","fields":[1]})", {}, 7, "x", std::nullopt, std::nullopt,
            false },
        { "top level array", 400, R"([1,2])", {}, 400, "Bad Request", QString("[1,2]"), std::nullopt, false },
        { "403 deleted user, mixed case", 403, "", { { "X-QuillMark-Deleted-User", "whatever" } }, -101,
            "User account has been deleted", QString(""), std::nullopt, false },
        { "403 without header", 403, "", {}, 403, "Forbidden", QString(""), std::nullopt, false },
        { "403 with header and document 42", 403, R"({"code":42,"error":"Nope"})",
            { { "x-quillmark-deleted-user", "" } }, 42, "Nope", std::nullopt, std::nullopt, false },
        { "document 403 on a 400 with header", 400, R"({"code":403,"error":"Nope"})",
            { { "X-QUILLMARK-DELETED-USER", "1" } }, -101, "User account has been deleted", std::nullopt, std::nullopt,
            false },
        { "unknown status", 599, "", {}, 599, "HTTP response code 599", QString(""), std::nullopt, false },
        { "invalid UTF-8 body", 502, QByteArray("\xff\xfe", 2), {}, 502, "Bad Gateway", std::nullopt, std::nullopt,
            false },
    };
    for (const WebErrorCase& c : cases) {
        QMError error;
        const auto result
            = QMWebErrorFilter::defaultFilter()->filterObject(std::any(c.body), reply(c.status, c.headers), &error);
        ASSERT_FALSE(result.has_value()) << c.name;
        EXPECT_EQ(error.domain(), QMWebErrorDomain) << c.name;
        EXPECT_EQ(error.code(), c.code) << c.name;
        EXPECT_EQ(error.localizedDescription(), c.description) << c.name;
        const QVariantMap& info = error.userInfo();
        EXPECT_EQ(
            info.value(QMURLErrorFailingURLStringErrorKey).toString(), QStringLiteral("https://sync.example.org/api/x"))
            << c.name;
        EXPECT_EQ(info.contains(QMWebErrorResponseBodyKey), c.responseBody.has_value()) << c.name;
        if (c.responseBody) {
            EXPECT_EQ(info.value(QMWebErrorResponseBodyKey).toString(), *c.responseBody) << c.name;
        }
        EXPECT_EQ(info.contains(QMWebErrorKey), c.key.has_value()) << c.name;
        if (c.key) {
            EXPECT_EQ(info.value(QMWebErrorKey), *c.key) << c.name;
        }
        EXPECT_EQ(info.contains(QMWebErrorFieldsKey), c.hasFields) << c.name;
    }
}

TEST(QMWebErrorFilter, SuccessPassesTheObjectUnchanged)
{
    for (int status : { 200, 204, 299 }) {
        QMError error;
        const auto result
            = QMWebErrorFilter::defaultFilter()->filterObject(std::any(QByteArray()), reply(status), &error);
        ASSERT_TRUE(result.has_value()) << status;
        EXPECT_EQ(std::any_cast<QByteArray>(*result), QByteArray()) << status;
    }
}

TEST(QMWebErrorFilter, FieldMapRenamesFieldErrors)
{
    const QMWebErrorFilter filter(QVariantMap { { "email", "emailAddress" }, { "other", 5 } });
    QMError error;
    filter.filterObject(
        std::any(QByteArray(R"({"code":42,"error":"x","fields":{"email":"taken","other":"y"}})")), reply(400), &error);
    const QVariantMap fields = error.userInfo().value(QMWebErrorFieldsKey).toMap();
    EXPECT_EQ(fields, (QVariantMap { { "emailAddress", "taken" }, { "other", "y" } }));
    EXPECT_EQ(QMWebErrorFilter().mapFieldErrors({ { "a", 1 } }), (QVariantMap { { "a", 1 } }));
}

TEST(QMHTTPErrorFilter, ValidatesAgainstItsSuccessCodes)
{
    struct Case {
        int status;
        std::optional<QSet<int>> codes;
        bool passes;
    };
    const std::vector<Case> cases = {
        { 200, std::nullopt, true },
        { 299, std::nullopt, true },
        { 300, std::nullopt, false },
        { 404, QSet<int> { 404 }, true },
        { 200, QSet<int> { 201 }, false },
    };
    for (const Case& c : cases) {
        const QMHTTPErrorFilter filter = c.codes ? QMHTTPErrorFilter(*c.codes) : QMHTTPErrorFilter();
        QMError error;
        const auto result = filter.filterObject(std::any(QByteArray("body")), reply(c.status), &error);
        EXPECT_EQ(result.has_value(), c.passes) << c.status;
        if (!c.passes) {
            EXPECT_EQ(error.domain(), QMHTTPErrorDomain);
            EXPECT_EQ(error.code(), c.status);
            EXPECT_EQ(error.userInfo().value(QMHTTPErrorResponseStringKey).toString(), QStringLiteral("body"));
        }
    }
}

TEST(QMHTTPJSONFilter, AcceptsFragmentsAndRefusesNonJSON)
{
    struct Case {
        QByteArray body;
        bool ok;
    };
    for (const Case& c : std::vector<Case> { { "\"text\"", true }, { "12", true }, { "null", true },
             { "{\"a\":[1]}", true }, { "", false }, { "{", false } }) {
        QMError error;
        const auto result = QMHTTPJSONFilter::defaultFilter()->filterObject(std::any(c.body), reply(200), &error);
        EXPECT_EQ(result.has_value(), c.ok) << c.body.constData();
        if (c.ok) {
            EXPECT_EQ(std::any_cast<nlohmann::json>(*result), nlohmann::json::parse(c.body.toStdString()));
        }
    }
}

TEST(QMWebEntryResponseFilterV2, SplitsAtTheFirstLineFeed)
{
    struct Case {
        const char* name;
        QByteArray body;
        bool ok;
        QByteArray blob;
        std::optional<QString> outcome;
    };
    const std::vector<Case> cases = {
        { "blob with line feeds",
            "{\"revision\":{\"type\":\"update\",\"revisionId\":4},\"outcome\":\"created\"}\n{\"a\":\n1}", true,
            "{\"a\":\n1}", QString("created") },
        { "no line feed", "{\"revision\":{\"type\":\"create\"}}", true, "", std::nullopt },
        { "empty body", "", false, "", std::nullopt },
        { "header not JSON", "nope\n{}", false, "", std::nullopt },
        { "header an array", "[1]\n", false, "", std::nullopt },
        { "revision missing", "{\"outcome\":\"x\"}\n", false, "", std::nullopt },
    };
    QMWebEntryResponseFilterV2 filter;
    for (const Case& c : cases) {
        QMError error;
        const auto result = filter.filterObject(std::any(c.body), reply(200), &error);
        ASSERT_EQ(result.has_value(), c.ok) << c.name;
        if (!c.ok)
            continue;
        const auto parts = std::any_cast<QMWebEntryResponseV2>(*result);
        EXPECT_EQ(parts.entryBlob, c.blob) << c.name;
        EXPECT_EQ(parts.outcome, c.outcome) << c.name;
    }
    const std::vector<const QMHTTPResponseFilter*> bytesOnlyFilters
        = { &filter, QMHTTPJSONFilter::defaultFilter().get() };
    for (const QMHTTPResponseFilter* bytesOnly : bytesOnlyFilters) {
        QMError error;
        EXPECT_FALSE(bytesOnly->filterObject(std::any(QStringLiteral("parsed")), reply(200), &error));
        EXPECT_EQ(error.domain(), QMWebErrorDomain);
        EXPECT_EQ(error.code(), -100);
        EXPECT_EQ(error.localizedDescription(), QStringLiteral("Invalid object. Expected QByteArray but got QString"));
        EXPECT_EQ(error.userInfo().value(QMURLErrorFailingURLStringErrorKey).toString(),
            QStringLiteral("https://sync.example.org/api/x"));
    }
}

// The invalid-token test on errors made by the web error filter itself.
TEST(QMWebError, InvalidTokenIsAnExactBodyOn401Or403)
{
    struct Case {
        const char* name;
        int status;
        QByteArray body;
        QMHTTPHeaderFields headers;
        bool invalidToken;
        std::optional<QString> responseBody;
    };
    const std::vector<Case> cases = {
        { "401", 401, "Token is invalid", {}, true, QString("Token is invalid") },
        { "403", 403, "Token is invalid", {}, true, QString("Token is invalid") },
        { "trailing line break", 401, "Token is invalid\n", {}, false, QString("Token is invalid\n") },
        { "lower case", 401, "token is invalid", {}, false, QString("token is invalid") },
        { "500", 500, "Token is invalid", {}, false, QString("Token is invalid") },
        { "deleted user", 403, "Token is invalid", { { "x-quillmark-deleted-user", "1" } }, false,
            QString("Token is invalid") },
        { "error document", 401, R"({"code":401,"error":"Token is invalid"})", {}, false, std::nullopt },
        { "empty body", 401, "", {}, false, QString("") },
    };
    for (const Case& c : cases) {
        QMError error;
        ASSERT_FALSE(
            QMWebErrorFilter::defaultFilter()->filterObject(std::any(c.body), reply(c.status, c.headers), &error));
        EXPECT_EQ(QMWebErrorIsInvalidToken(error), c.invalidToken) << c.name;
        EXPECT_EQ(QMWebErrorResponseBody(error), c.responseBody) << c.name;
    }
    EXPECT_FALSE(QMWebErrorIsInvalidToken(QMError(
        QMHTTPErrorDomain, QMHTTPStatusCode(401), { { QMWebErrorResponseBodyKey, QMWebErrorResponseInvalidToken } })));
}

// Random bodies, headers and statuses never crash the error or entry filters
// and always give a value or an error.
TEST(QMResponseFiltersFuzz, RandomRepliesNeverCrash)
{
    std::mt19937 random(21);
    const QByteArray alphabet = "{}[]\":,\n0123456789abcdeferror code key fields revision outcome type update\\\xff";
    QMWebEntryResponseFilterV2 entryFilter;
    for (int round = 0; round < 3000; ++round) {
        QByteArray body;
        const int length = static_cast<int>(random() % 64);
        for (int i = 0; i < length; ++i)
            body += alphabet[static_cast<qsizetype>(random() % alphabet.size())];
        if (round % 3 == 0)
            body
                = "{\"code\":" + QByteArray::number(static_cast<qint64>(random()) - 2147483648LL) + ",\"error\":\"e\"}";
        const int status = 100 + static_cast<int>(random() % 500);
        QMHTTPHeaderFields headers;
        if (random() % 2)
            headers.append({ "x-QUILLMARK-deleted-user", body.left(3) });
        QMError error;
        const auto filtered
            = QMWebErrorFilter::defaultFilter()->filterObject(std::any(body), reply(status, headers), &error);
        EXPECT_EQ(filtered.has_value(), status >= 200 && status <= 299);
        if (!filtered) {
            EXPECT_EQ(error.domain(), QMWebErrorDomain);
        }
        QMError entryError;
        const auto entry = entryFilter.filterObject(std::any(body), reply(200), &entryError);
        if (!entry) {
            EXPECT_FALSE(entryError.domain().isEmpty());
        }
    }
}

} // namespace response_filter_test
