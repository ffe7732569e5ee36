// The OAuth sign-in: the S256 challenge, fresh secrets, state checks, the code exchange, token
// replies and the loopback listener.
#include "core/sync/GoogleDrive/QMGoogleOAuth.h"

#include "core/sync/GoogleDrive/QMGoogleAuthError.h"
#include "core/sync/GoogleDrive/QMLoopbackRedirect.h"
#include "core/sync/WebClient/QMWebFilterError.h"

#include "platform/defaults/UserDefaults.h"

#include <gtest/gtest.h>

#include <QTcpSocket>
#include <QUrlQuery>

#include <thread>

namespace {

TEST(QMGoogleOAuth, the_challenge_is_the_base64url_sha256_of_the_verifier)
{
    // The worked example of the PKCE standard.
    EXPECT_EQ(
        QMGoogleAuthorization::challengeForVerifier(QStringLiteral("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk")),
        QStringLiteral("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"));
}

TEST(QMGoogleOAuth, each_authorization_has_fresh_secrets_and_names_them_in_its_url)
{
    const QString redirect = QStringLiteral("http://127.0.0.1:4711/quillmark2");
    const QMGoogleAuthorization first = QMGoogleAuthorization::make(redirect);
    const QMGoogleAuthorization second = QMGoogleAuthorization::make(redirect);
    EXPECT_NE(first.state, second.state);
    EXPECT_NE(first.codeVerifier, second.codeVerifier);
    EXPECT_NE(first.state, first.codeVerifier);
    EXPECT_EQ(first.codeVerifier.size(), 43);
    EXPECT_EQ(first.codeChallenge, QMGoogleAuthorization::challengeForVerifier(first.codeVerifier));

    EXPECT_EQ(first.url.toString(QUrl::RemoveQuery), QStringLiteral("https://accounts.google.com/o/oauth2/v2/auth"));
    const QUrlQuery query(first.url);
    QStringList names;
    for (const auto& item : query.queryItems())
        names.append(item.first);
    EXPECT_EQ(names,
        (QStringList { "client_id", "response_type", "redirect_uri", "scope", "state", "code_challenge",
            "code_challenge_method" }));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("client_id")),
        QStringLiteral("917530628154-k2x9hq4zw7ne1rv6ty3pl0as8md5cbgu.apps.googleusercontent.com"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded), redirect);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("state")), first.state);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("code_challenge")), first.codeChallenge);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("code_challenge_method")), QStringLiteral("S256"));
    EXPECT_FALSE(first.url.toString().contains(first.codeVerifier)) << "the verifier stays with us";

    platform::UserDefaults::standard().setObjectForKey(
        QStringLiteral("my-client"), QStringLiteral("QMGoogleOAuthClientID"));
    EXPECT_EQ(QUrlQuery(QMGoogleAuthorization::make(redirect).url).queryItemValue(QStringLiteral("client_id")),
        QStringLiteral("my-client"));
    platform::UserDefaults::standard().removeObjectForKey(QStringLiteral("QMGoogleOAuthClientID"));
}

TEST(QMGoogleOAuth, the_code_of_a_redirect_needs_the_sign_ins_state)
{
    const struct {
        const char* url;
        std::optional<QString> code;
        std::optional<QMGoogleAuthError> error;
    } cases[] = {
        { "http://127.0.0.1:1/quillmark2?state=S&code=4%2Fabc", QStringLiteral("4/abc"), std::nullopt },
        { "http://127.0.0.1:1/quillmark2?code=first&state=S&code=second", QStringLiteral("first"), std::nullopt },
        { "http://127.0.0.1:1/quillmark2?state=S&code=", QString(), std::nullopt },
        { "http://127.0.0.1:1/quillmark2?state=S&error=access_denied", std::nullopt,
            QMGoogleAuthError::invalidCodeExchangeURL },
        { "http://127.0.0.1:1/quillmark2?state=T&code=abc", std::nullopt, QMGoogleAuthError::stateMismatch },
        { "http://127.0.0.1:1/quillmark2?code=abc", std::nullopt, QMGoogleAuthError::stateMismatch },
        { "http://127.0.0.1:1/quillmark2?state=&code=abc", std::nullopt, QMGoogleAuthError::stateMismatch },
        { "http://127.0.0.1:1/quillmark2", std::nullopt, QMGoogleAuthError::stateMismatch },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        const QMResult<QString> code
            = QMGoogleOAuth::codeFromRedirect(QUrl(QString::fromLatin1(c.url)), QStringLiteral("S"));
        if (c.code) {
            ASSERT_TRUE(code.ok());
            EXPECT_EQ(*code, *c.code);
        } else {
            ASSERT_FALSE(code.ok());
            EXPECT_EQ(code.error().code(), int(*c.error));
        }
    }
}

TEST(QMGoogleOAuth, the_code_exchange_sends_the_verifier_in_a_form_body)
{
    QMGoogleAuthorization authorization = QMGoogleAuthorization::make(QStringLiteral("http://127.0.0.1:9/quillmark2"));
    const QMURLRequest request = QMGoogleOAuth::codeExchangeRequest(QStringLiteral("4/a b&c"), authorization);
    EXPECT_EQ(request.httpMethod, "POST");
    EXPECT_EQ(request.url, QUrl(QStringLiteral("https://oauth2.googleapis.com/token")));
    EXPECT_EQ(request.value("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    EXPECT_EQ(request.timeoutInterval, 60.0);
    const QUrlQuery form(QString::fromLatin1(request.httpBody.value()));
    EXPECT_EQ(form.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded), QStringLiteral("4/a b&c"));
    EXPECT_EQ(form.queryItemValue(QStringLiteral("code_verifier")), authorization.codeVerifier);
    EXPECT_EQ(form.queryItemValue(QStringLiteral("grant_type")), QStringLiteral("authorization_code"));
    EXPECT_EQ(form.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded), authorization.redirectURI);
}

TEST(QMGoogleOAuth, the_token_reply_needs_both_tokens)
{
    const auto reply = [](int status, const QByteArray& body) {
        QMDataTaskResult result;
        result.data = body;
        result.response = QMURLResponse { QUrl(QStringLiteral("https://x/token")), true, status, {} };
        return result;
    };
    const QMResult<QString> token = QMGoogleOAuth::accessTokenFromReply(
        reply(200, R"({"access_token":"ya29.a","refresh_token":"1//r","expires_in":3599})"));
    ASSERT_TRUE(token.ok());
    EXPECT_EQ(*token, QStringLiteral("ya29.a"));
    EXPECT_FALSE(QMGoogleOAuth::accessTokenFromReply(reply(200, R"({"access_token":"ya29.a"})")).ok());
    EXPECT_FALSE(QMGoogleOAuth::accessTokenFromReply(reply(400, R"({"error":"invalid_grant"})")).ok());
    EXPECT_FALSE(QMGoogleOAuth::accessTokenFromReply(reply(200, "not json")).ok());
    QMDataTaskResult notHTTP = reply(200, "{}");
    notHTTP.response->isHTTP = false;
    const QMResult<QString> refused = QMGoogleOAuth::accessTokenFromReply(notHTTP);
    ASSERT_FALSE(refused.ok());
    EXPECT_TRUE(refused.error().is(QMWebFilterErrorDomain, QMWebFilterError::nonHTTPResponse));
    notHTTP.response.reset();
    EXPECT_TRUE(QMGoogleOAuth::accessTokenFromReply(notHTTP).error().is(QMWebFilterErrorDomain, QMWebFilterError(0)));
}

QByteArray browse(quint16 port, const QByteArray& target)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    if (!socket.waitForConnected(5000))
        return {};
    socket.write("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    QByteArray reply;
    while (socket.waitForReadyRead(5000))
        reply += socket.readAll();
    return reply;
}

TEST(QMLoopbackRedirect, waits_for_the_redirect_path_and_answers_other_paths_404)
{
    QMLoopbackRedirect redirect;
    ASSERT_TRUE(redirect.listen().ok());
    const QUrl uri(redirect.redirectURI());
    EXPECT_EQ(uri.host(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(uri.path(), QStringLiteral("/quillmark2"));
    QByteArray favicon, page;
    std::thread browser([&] {
        favicon = browse(quint16(uri.port()), "/favicon.ico");
        page = browse(quint16(uri.port()), "/quillmark2?state=s&code=c");
    });
    const QMResult<QUrl> returned = redirect.waitForRedirect(std::chrono::seconds(20));
    browser.join();
    ASSERT_TRUE(returned.ok());
    EXPECT_EQ(QUrlQuery(*returned).queryItemValue(QStringLiteral("code")), QStringLiteral("c"));
    EXPECT_TRUE(favicon.startsWith("HTTP/1.1 404"));
    EXPECT_TRUE(page.startsWith("HTTP/1.1 200"));
}

TEST(QMLoopbackRedirect, gives_up_when_the_browser_never_comes_back)
{
    QMLoopbackRedirect redirect;
    ASSERT_TRUE(redirect.listen().ok());
    const QMResult<QUrl> returned = redirect.waitForRedirect(std::chrono::milliseconds(300));
    ASSERT_FALSE(returned.ok());
    EXPECT_EQ(returned.error().code(), int(QMGoogleAuthError::signInTimedOut));
}

} // namespace
