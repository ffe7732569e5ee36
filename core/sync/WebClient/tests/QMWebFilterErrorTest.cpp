// The web filter check: successful replies pass, non-HTTP replies are refused, error statuses give
// the filter's error.
#include "core/sync/WebClient/QMWebFilterError.h"

#include "core/sync/WebClient/QMHTTPResponseFilter.h"

#include <gtest/gtest.h>

namespace {

QMURLResponse webFilterReply(int status, bool isHTTP = true)
{
    QMURLResponse response;
    response.url = QUrl(QStringLiteral("https://sync.example.org/api/v2/keys"));
    response.statusCode = status;
    response.isHTTP = isHTTP;
    return response;
}

TEST(QMWebFilterError, successfulRepliesPassWhateverTheBody)
{
    for (const QByteArray& body : { QByteArray(), QByteArray("not json at all"), QByteArray(R"({"code":1})") })
        for (int status : { 200, 201, 204, 299 })
            EXPECT_TRUE(QMWebErrorFilterCheckReply(body, webFilterReply(status)).ok())
                << status << " " << body.constData();
}

TEST(QMWebFilterError, aReplyThatIsNotHTTPIsRefusedWithoutTheFilter)
{
    for (const QByteArray& body : { QByteArray(), QByteArray(R"({"ok":true})") }) {
        const QMStatus status = QMWebErrorFilterCheckReply(body, webFilterReply(200, false));
        ASSERT_FALSE(status.ok());
        EXPECT_EQ(status.error().domain(), QStringLiteral("QMCore.QMWebFilterError"));
        EXPECT_EQ(status.error().code(), 0);
        EXPECT_TRUE(status.error().userInfo().isEmpty());
    }
    EXPECT_EQ(QMWebFilterErrorMake(QMWebFilterError::nonHTTPResponse).code(), 0);
}

TEST(QMWebFilterError, anErrorStatusGivesTheDefaultFiltersErrorUnchanged)
{
    const struct {
        int status;
        QByteArray body;
    } cases[] = {
        { 404, QByteArray() },
        { 400, QByteArray(R"({"code":42,"error":"Nope","key":"nope_key"})") },
        { 500, QByteArray("<html>down</html>") },
    };
    for (const auto& c : cases) {
        QMError expected;
        ASSERT_FALSE(
            QMWebErrorFilter::defaultFilter()->filterObject(std::any(c.body), webFilterReply(c.status), &expected));
        const QMStatus status = QMWebErrorFilterCheckReply(c.body, webFilterReply(c.status));
        ASSERT_FALSE(status.ok()) << c.status;
        EXPECT_EQ(status.error().domain(), expected.domain()) << c.status;
        EXPECT_EQ(status.error().code(), expected.code()) << c.status;
        EXPECT_EQ(status.error().userInfo(), expected.userInfo()) << c.status;
        EXPECT_EQ(status.error().domain(), QMWebErrorDomain) << c.status;
    }
}

} // namespace
