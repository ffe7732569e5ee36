// Response checks: the order of failures, body texts of failed replies, route table checks and JSON
// user information.
#include "core/model/SyncRecords/QMSyncError.h"
#include "core/sync/WebClient/QMResponseChecks.h"
#include "core/sync/WebClient/QMWebEntryResponseFilterV2.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

namespace response_checks_test {

// Feeds hand-built data task results to the QMResponseChecks functions, so no connection is
// involved. IntDecoder reads a body as a whole number and reports failure under a domain of its
// own, which lets a decoding failure be told apart from web and sync errors. The request and http
// helpers supply the two sides of an exchange, and a table row adds the body and transport error.
// Expected failures are compared by domain and code, successes by value.
struct IntDecoder {
    template <typename T> QMResult<T> decode(const QByteArray& data) const
    {
        // The flag is needed because toInt also returns 0 on failure, so a body of "0" could not
        // be told from one that is no number.
        bool ok = false;
        const int value = data.toInt(&ok);
        if (!ok)
            return QMError::fromRecord(QStringLiteral("IntDecoding"), 1);
        return value;
    }
};

QMURLRequest request(const char* method, const char* path)
{
    QMURLRequest value;
    value.httpMethod = method;
    value.url = QUrl(QStringLiteral("https://h.example") + QString::fromLatin1(path));
    return value;
}

// Returns an optional so that a response and std::nullopt fit the same place in a table row. With
// isHTTP false the status may still be 200, which shows that the flag is checked and not just the
// status.
std::optional<QMURLResponse> http(int status, bool isHTTP = true)
{
    QMURLResponse response;
    response.url = QUrl(QStringLiteral("https://h.example/x"));
    response.statusCode = status;
    response.isHTTP = isHTTP;
    return response;
}

struct CheckCase {
    const char* name;
    QMDataTaskResult result;
    QString domain; // empty: success
    // In a success row this is the expected decoded value, not an error code: the last row expects
    // the body "5" to give 5.
    int code;
};

TEST(QMResponseChecks, StandardCheckOrderOfFailures)
{
    const QMError transport(QMURLErrorDomain, QMURLErrorCode(-1001));
    // The first three bodies would decode to 5, so their errors must come from a check ahead of
    // the decoder. The 404 row has a body that does not decode: if the decoder ran first, the
    // result would be IntDecoding 1 instead of 404. A missing body under a 200 still reaches the
    // decoder, which fails on empty bytes.
    const std::vector<CheckCase> cases = {
        { "transport error wins over a 200", { QByteArray("5"), http(200), transport }, QMURLErrorDomain, -1001 },
        { "no response", { QByteArray("5"), std::nullopt, std::nullopt }, QMSyncErrorDomain,
            int(QMSyncError::undefinedClientError) },
        { "not HTTP", { QByteArray("5"), http(200, false), std::nullopt }, QMSyncErrorDomain,
            int(QMSyncError::undefinedClientError) },
        { "404 is a web error, not a decoding error", { QByteArray("nope"), http(404), std::nullopt }, QMWebErrorDomain,
            404 },
        { "200 that does not decode", { QByteArray("x"), http(200), std::nullopt }, "IntDecoding", 1 },
        { "200 without body", { std::nullopt, http(200), std::nullopt }, "IntDecoding", 1 },
        { "200 decodes", { QByteArray("5"), http(200), std::nullopt }, "", 5 },
    };
    for (const CheckCase& c : cases) {
        const QMResult<int> value = QMResponseChecks::standard<int>(request("GET", "/api/x"), c.result, IntDecoder {});
        if (c.domain.isEmpty()) {
            ASSERT_TRUE(value.ok()) << c.name;
            EXPECT_EQ(*value, c.code) << c.name;
        } else {
            ASSERT_FALSE(value.ok()) << c.name;
            EXPECT_EQ(value.error().domain(), c.domain) << c.name;
            EXPECT_EQ(value.error().code(), c.code) << c.name;
        }
    }
    // Without a decoder there is nothing to fail on a missing body, so the same 200 without bytes
    // that fails above succeeds here with an empty array.
    const QMResult<QByteArray> empty
        = QMResponseChecks::passthru(request("GET", "/api/x"), { std::nullopt, http(200), std::nullopt });
    ASSERT_TRUE(empty.ok());
    EXPECT_TRUE(empty->isEmpty());
}

// A failed reply's body texts are there for an empty body, and absent when
// no bytes came at all.
TEST(QMResponseChecks, BodyTextsOfAFailedReply)
{
    struct Case {
        const char* name;
        // An optional holding an empty QByteArray is not the same as no value: the first means a
        // body of zero bytes, the second that none arrived.
        std::optional<QByteArray> data;
        bool hasTexts;
    };
    for (const Case& c :
        std::vector<Case> { { "empty body", QByteArray(), true }, { "no body", std::nullopt, false } }) {
        const QMResult<QByteArray> result
            = QMResponseChecks::passthru(request("GET", "/api/x"), { c.data, http(404), std::nullopt });
        ASSERT_FALSE(result.ok()) << c.name;
        EXPECT_EQ(result.error().code(), 404) << c.name;
        // The description follows from the status and is the same with or without a body; just the
        // two user information keys depend on the bytes.
        EXPECT_EQ(result.error().localizedDescription(), QStringLiteral("Not Found")) << c.name;
        EXPECT_EQ(result.error().userInfo().contains(QMHTTPErrorResponseStringKey), c.hasTexts) << c.name;
        EXPECT_EQ(result.error().userInfo().contains(QMWebErrorResponseBodyKey), c.hasTexts) << c.name;
    }
}

TEST(QMResponseChecks, RouteTableCheck)
{
    const QUrl base(QStringLiteral("https://h.example/"));
    // The type inside the std::any depends on the request's method and path. For this entry path
    // the body is one line of JSON, a line break and then the blob, so "B" is what remains after
    // the break.
    const QMResult<std::any> entry = QMResponseChecks::routeTable(request("GET", "/api/v3/sync/entries/J/E"),
        { QByteArray("{\"revision\":{\"type\":\"update\"}}\nB"), http(200), std::nullopt }, base);
    ASSERT_TRUE(entry.ok());
    EXPECT_EQ(std::any_cast<QMWebEntryResponseV2>(*entry).entryBlob, "B");

    const QMResult<std::any> json = QMResponseChecks::routeTable(
        request("PUT", "/api/media"), { QByteArray("{\"id\":1}"), http(200), std::nullopt }, base);
    ASSERT_TRUE(json.ok());
    // any_cast by value throws std::bad_any_cast for another type, so this line also checks that
    // the media route yields plain JSON.
    EXPECT_EQ(std::any_cast<nlohmann::json>(*json)["id"], 1);

    const QMResult<std::any> missing = QMResponseChecks::routeTable(
        request("GET", "/api/v3/sync/entries/J/E"), { std::nullopt, std::nullopt, std::nullopt }, base);
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().code(), 1);
}

TEST(QMResponseChecks, UserInfoJSONKeepsTextEntriesOnly)
{
    // The number and the list are left out, not turned into text: 5 does not come back as "5".
    const QMError error = QMError::fromRecord(
        QStringLiteral("D"), 3, { { "text", "hello" }, { "number", 5 }, { "list", QVariantList { 1 } } });
    const std::optional<QString> text = QMResponseChecks::errorUserInfoJSONString(error);
    ASSERT_TRUE(text.has_value());
    const QJsonObject object = QJsonDocument::fromJson(text->toUtf8()).object();
    EXPECT_EQ(object.keys(), QStringList { "text" });
    EXPECT_EQ(object.value("text").toString(), QStringLiteral("hello"));
}

} // namespace response_checks_test
