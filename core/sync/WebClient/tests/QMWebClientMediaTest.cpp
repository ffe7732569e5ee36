// The web client's media calls: direct uploads and their IDs, withdrawn promises and refusals, and
// media information.
#include "core/sync/WebClient/QMHTTPErrors.h"
#include "core/sync/WebClient/tests/QMWebClientFakeServerTest.h"

#include <gtest/gtest.h>

#include <future>

using testsupport::QMFakeReply;

namespace web_client_media_test {

// Checks media uploads, withdrawn promises and media information against the fake server, and the
// media request builders without any server. The fixture's helpers turn callback methods into
// blocking calls: the callback fulfils a local promise and the helper waits on its future. The
// callback holds that promise by reference, which works because the helper does not return before
// the value is set. The wait has no time limit, so a callback that is never called would hang the
// test.
class QMWebClientMediaTest : public QMWebClientFakeServerTest {
protected:
    std::optional<QMError> unfulfill(const QString& journal, const QString& entry, const QString& moment)
    {
        std::promise<std::optional<QMError>> done;
        client.unfulfillMediaPromise(
            journal, entry, moment, [&done](std::optional<QMError> error) { done.set_value(std::move(error)); });
        return done.get_future().get();
    }
    QMResult<QMWebMediaValidationInfoByMoment> mediaInfo(qint64 bytes)
    {
        std::promise<QMResult<QMWebMediaValidationInfoByMoment>> done;
        client.fetchMediaInfo(QStringLiteral("J1"), QStringLiteral("E/1"), bytes,
            [&done](QMResult<QMWebMediaValidationInfoByMoment> info) { done.set_value(std::move(info)); });
        return done.get_future().get();
    }
};

TEST_F(QMWebClientMediaTest, a_direct_upload_puts_the_bytes_under_their_type_and_returns_the_stored_id)
{
    server.enqueue(QMFakeReply::json(200, R"({"id":"media-7","other":true})"));
    // The length of 10 is given because the bytes include a zero, at which a plain C string would
    // end.
    const QByteArray bytes("\x89PNG\r\n\x1a\n\x00\x01", 10);
    const QMResult<QString> id = client.uploadMediaData(bytes, QStringLiteral("image/png"));
    ASSERT_TRUE(id.ok()) << id.error().description().toStdString();
    // The identifier is taken from the reply's "id" member, and the additional member does no
    // harm.
    EXPECT_EQ(*id, QStringLiteral("media-7"));
    const testsupport::QMFakeRequest request = onlyRequest();
    EXPECT_EQ(request.method, "PUT");
    EXPECT_EQ(request.target(), "/api/media");
    EXPECT_EQ(request.header("Content-Type"), "image/png");
    EXPECT_EQ(request.header("Authorization"), "T0K");
    // The body is the bytes themselves, with no form or JSON around them; their type is told by
    // the header alone.
    EXPECT_EQ(request.body, bytes);
}

TEST_F(QMWebClientMediaTest, a_direct_upload_whose_reply_has_no_id_fails)
{
    // Member names are case-sensitive, so "ID" does not count as "id" and a 200 alone is not
    // enough for success.
    server.enqueue(QMFakeReply::json(200, R"({"ID":"media-7"})"));
    EXPECT_FALSE(client.uploadMediaData("x", QStringLiteral("image/png")).ok());
}

TEST_F(QMWebClientMediaTest, withdrawing_a_promise_is_a_put_without_body_to_the_encoded_identifiers)
{
    server.enqueue(QMFakeReply::empty(204));
    // The helper returns an optional error, so false means the withdrawal succeeded.
    EXPECT_FALSE(unfulfill(QStringLiteral("J1"), QStringLiteral("E 1"), QStringLiteral("../M")));
    const testsupport::QMFakeRequest request = onlyRequest();
    EXPECT_EQ(request.method, "PUT");
    // Each identifier stays one path segment. The slash in "../M" becomes %2F, so the dots cannot
    // lead up to another path, and the space becomes %20.
    EXPECT_EQ(request.target(), "/api/v2/sync/media/unfulfill-promise/J1/E%201/..%2FM");
    EXPECT_TRUE(request.body.isEmpty());
}

TEST_F(QMWebClientMediaTest, a_refused_withdrawal_reports_the_web_error_of_its_status)
{
    server.enqueue(QMFakeReply::errorDocument(404, 404, "No such promise"));
    const std::optional<QMError> error = unfulfill(QStringLiteral("J1"), QStringLiteral("E1"), QStringLiteral("M1"));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), 404) << error->description().toStdString();
}

TEST_F(QMWebClientMediaTest, media_information_always_asks_for_the_byte_count_and_decodes_the_moments)
{
    // Zero is included to show that it is sent as bytes=0 and not taken as a reason to leave the
    // parameter out.
    for (qint64 bytes : { qint64(0), qint64(562) }) {
        SCOPED_TRACE(bytes);
        // Both rounds use the fixture's one server, and onlyRequest expects exactly one request,
        // so the first round's has to be removed.
        server.clearRequests();
        server.enqueue(QMFakeReply::json(
            200, R"({"M1":{"momentId":"M1","isEncrypted":true,"type":"image","originalMd5":"ab","bytes":"AAEC"}})"));
        const QMResult<QMWebMediaValidationInfoByMoment> info = mediaInfo(bytes);
        ASSERT_TRUE(info.ok()) << info.error().description().toStdString();
        ASSERT_EQ(info->size(), 1);
        // "AAEC" is base64 for 00 01 02; the length is given because the first byte is zero.
        EXPECT_EQ(info->value(QStringLiteral("M1")).bytes, QByteArray("\x00\x01\x02", 3));
        const testsupport::QMFakeRequest request = onlyRequest();
        EXPECT_EQ(request.method, "GET");
        EXPECT_EQ(request.target(), "/api/v2/sync/media/media-info/J1/E%2F1?bytes=" + QByteArray::number(bytes));
    }
}

TEST_F(QMWebClientMediaTest, media_information_with_one_unreadable_moment_fails_whole)
{
    // M2 lacks the isEncrypted member that M1 has. The outcome is an error for the whole reply,
    // not a map with M1 alone.
    server.enqueue(QMFakeReply::json(
        200, R"({"M1":{"momentId":"M1","isEncrypted":true,"type":"image"},"M2":{"momentId":"M2","type":"image"}})"));
    EXPECT_FALSE(mediaInfo(1).ok());
}

TEST(QMWebClientMediaRequests, media_files_are_fetched_relative_to_the_base_folder_by_journal_else_by_user)
{
    const QMWebAuthToken token { QStringLiteral("U 9"), QStringLiteral("T0K"), {} };
    struct Case {
        const char* base;
        std::optional<QMWebAuthToken> token;
        std::optional<QString> journal;
        std::optional<QString> url;
    };
    // A journal selects the v4 path, even without a token. With no journal, the token's user
    // identifier takes its place on a path without v4, so "U 9" appears as U%209. With neither
    // there is nothing to build the path from, and no request comes back. A base folder such as
    // /prefix/ is kept in front, and a base without a final slash gets one.
    const QList<Case> cases = {
        { "https://h.example/", token, QStringLiteral("J1"),
            QStringLiteral("https://h.example/api/v4/sync/media/J1/d41d") },
        { "https://h.example", std::nullopt, QStringLiteral("J/1"),
            QStringLiteral("https://h.example/api/v4/sync/media/J%2F1/d41d") },
        { "https://h.example/prefix/", token, QStringLiteral("J1"),
            QStringLiteral("https://h.example/prefix/api/v4/sync/media/J1/d41d") },
        { "https://h.example/prefix/", token, std::nullopt,
            QStringLiteral("https://h.example/prefix/api/sync/media/U%209/d41d") },
        { "https://h.example/", std::nullopt, std::nullopt, std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.base);
        QMWebClient client(QMWebSession { QUrl(QString::fromLatin1(c.base)), c.token });
        const std::optional<QMURLRequest> request = client.requestForMedia(QStringLiteral("d41d"), c.journal);
        // Compares presence first, so that neither optional is read while empty; the last row ends
        // its round after this.
        ASSERT_EQ(request.has_value(), c.url.has_value());
        if (!request)
            continue;
        // Compared in fully encoded form, since the default text of a QUrl would show %20 as a
        // space.
        EXPECT_EQ(request->url.toString(QUrl::FullyEncoded), *c.url);
        EXPECT_EQ(request->httpMethod, "GET");
        EXPECT_EQ(request->timeoutInterval, 900.0);
    }
}

TEST(QMWebClientMediaRequests, avatars_carry_the_invite_token_only_when_given_and_recovery_names_its_key)
{
    QMWebClient client(QMWebSession { QUrl(QStringLiteral("https://h.example/")),
        QMWebAuthToken { QStringLiteral("u"), QStringLiteral("T0K"), {} } });
    const QMURLRequest plain = client.requestForAvatarImage(QStringLiteral("A1"), std::nullopt);
    EXPECT_EQ(plain.url.toString(), QStringLiteral("https://h.example/api/v2/media/A1"));
    // Without an invite the header is absent altogether, not sent with an empty value.
    EXPECT_FALSE(plain.value("Invite-Token"));
    const QMURLRequest invited = client.requestForAvatarImage(QStringLiteral("A1"), QStringLiteral("inv"));
    EXPECT_EQ(invited.value("Invite-Token"), QByteArray("inv"));

    // The key holds characters with a meaning in a query. Left unencoded, the "&" would end the
    // key at "k/1" and turn "x=2" into a second parameter.
    const QMURLRequest recovery = client.requestForMediaRecovery(QStringLiteral("k/1&x=2"));
    EXPECT_EQ(recovery.httpMethod, "GET");
    EXPECT_EQ(recovery.url.path(), QStringLiteral("/api/media/recover"));
    EXPECT_EQ(recovery.url.query(QUrl::FullyEncoded), QStringLiteral("key=k%2F1%26x%3D2"));
    EXPECT_EQ(recovery.value("Authorization"), QByteArray("T0K"));
}

} // namespace web_client_media_test
