// The reply parser of the record and key sync: which failures reach the
// caller unchanged, which become sync error 1, and that an empty 200 reply
// fails with the record decoder's own error.

#include "core/model/SyncRecords/QMSyncError.h"
#include "core/model/SyncRecords/tests/QMSyncLogCapture.h"
#include "core/sync/WebClient/QMResponseChecks.h"

#include <gtest/gtest.h>

namespace {

// A record that needs a field: an empty body does not decode.
struct NeedsField {
    QByteArray value;
    // The coding info is ignored; only the bytes decide.
    static QMResult<NeedsField> decoded(const QByteArray& bytes, const QMWebRecordCodingInfo&)
    {
        // This domain and code are used nowhere else in the test, so finding them in the result
        // proves that the error came from the decoder and was not replaced on the way.
        if (bytes.isEmpty())
            return QMError::fromRecord(QStringLiteral("Decoding"), 7);
        return NeedsField { bytes };
    }
};

QMURLRequest recordRequest()
{
    QMURLRequest request;
    request.httpMethod = "GET";
    request.url = QUrl(QStringLiteral("https://sync.example/api/v3/sync/records"));
    return request;
}

QMURLResponse httpResponse(int status)
{
    QMURLResponse response;
    response.url = QUrl(QStringLiteral("https://sync.example/api/v3/sync/records"));
    response.statusCode = status;
    response.isHTTP = true;
    return response;
}

} // namespace

TEST(QMJuniperResponseParser, passes_transport_filter_and_decoding_errors_through_unchanged)
{
    const QMJuniperResponseParser<NeedsField> parser;
    const QMError transport(QMURLErrorDomain, QMURLErrorCode(-1009));
    // Each result lists body, response and transport error in that order. The transport case has a
    // usable body and status 200 as well, which shows that the error wins over both. A missing
    // body and an empty one must end alike, in the decoder's error 7.
    struct Case {
        const char* name;
        QMDataTaskResult result;
        QString domain;
        int code;
    } cases[] = {
        { "transport", { QByteArray("x"), httpResponse(200), transport }, QMURLErrorDomain, -1009 },
        { "filter", { QByteArray("{}"), httpResponse(500), std::nullopt }, QMWebErrorDomain, 500 },
        { "emptyBody", { std::nullopt, httpResponse(200), std::nullopt }, QStringLiteral("Decoding"), 7 },
        { "emptyBytes", { QByteArray(), httpResponse(200), std::nullopt }, QStringLiteral("Decoding"), 7 },
    };
    for (const Case& c : cases) {
        const QMResult<NeedsField> value = parser.parse(recordRequest(), c.result);
        ASSERT_FALSE(value.ok()) << c.name;
        EXPECT_EQ(value.error().domain(), c.domain) << c.name;
        EXPECT_EQ(value.error().code(), c.code) << c.name;
    }
    // The counterpart to the failures: a body with status 200 and no error reaches the decoder
    // byte for byte.
    const QMResult<NeedsField> decoded = parser.parse(recordRequest(), { QByteArray("v"), httpResponse(200), {} });
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ(decoded->value, QByteArray("v"));
}

TEST(QMJuniperResponseParser, a_reply_without_response_or_error_is_sync_error_1_logged_in_context_102)
{
    // The capture has to exist before the parse, or the line would be written with nobody
    // collecting it.
    QMSyncLogCapture log;
    // There is a body that would decode, yet without a response it must not be used.
    const QMResult<NeedsField> value
        = QMJuniperResponseParser<NeedsField> {}.parse(recordRequest(), { QByteArray("v"), std::nullopt, {} });
    ASSERT_FALSE(value.ok());
    EXPECT_TRUE(value.error().is(QMSyncErrorDomain, QMSyncError::undefinedClientError));
    bool logged = false;
    // Other lines may be captured too, so the records are searched. The wording is matched by its
    // start, the URL and its end, and the context must be 102.
    for (const platform::LogMessage& message : log.records()) {
        if (message.context == 102 && message.message.startsWith(QStringLiteral("We got a non-HTTP response to "))
            && message.message.contains(QStringLiteral("https://sync.example/api/v3/sync/records"))
            && message.message.endsWith(QStringLiteral(", but no error. That's unexpected.")))
            logged = true;
    }
    EXPECT_TRUE(logged);
}
