// The installed-application OAuth sign-in: PKCE challenges, random state, the loopback redirect and
// the code exchange.
#include "core/sync/GoogleDrive/QMGoogleOAuth.h"

#include "core/sync/Encryption/QMDataDigests.h"
#include "core/sync/GoogleDrive/QMGoogleAuthError.h"
#include "core/sync/GoogleDrive/QMGoogleSettings.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/sync/WebClient/QMWebFilterError.h"

#include "platform/foundation/Process/Bundle.h"

#include <QRandomGenerator>
#include <QUrlQuery>

#include <nlohmann/json.hpp>

namespace {

// Builds one browser sign-in and turns its answers into an access token. make() creates the state,
// the verifier and the page URL; once the browser is back, codeFromRedirect checks the state and
// yields the code, codeExchangeRequest sends that code with the verifier, and accessTokenFromReply
// reads the reply through checkedBody. One QMGoogleAuthorization has to serve from start to end,
// because the exchange must repeat the values its URL announced.
constexpr auto base64url = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

QString randomToken()
{
    // The buffer is filled as whole quint32 values, so its size must stay a multiple of 4: 32
    // bytes are 8 values. Their base64 is 43 characters once the single "=" is dropped.
    QByteArray bytes(32, Qt::Uninitialized);
    QRandomGenerator::system()->generate(
        reinterpret_cast<quint32*>(bytes.data()), reinterpret_cast<quint32*>(bytes.data() + bytes.size()));
    return QString::fromLatin1(bytes.toBase64(base64url));
}

// The optional keeps a missing item apart from an empty one: "code=" gives an empty text, a query
// without "code" gives nullopt.
std::optional<QString> firstItem(const QUrlQuery& query, const QString& name)
{
    for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (key == name)
            return value;
    }
    return std::nullopt;
}

} // namespace

QMGoogleAuthorization QMGoogleAuthorization::make(const QString& redirectURI)
{
    QMGoogleAuthorization authorization;
    authorization.state = randomToken();
    // A second, independent draw: the state travels in the page URL, while the verifier stays here
    // until the exchange and is announced by its hash alone.
    authorization.codeVerifier = randomToken();
    authorization.codeChallenge = challengeForVerifier(authorization.codeVerifier);
    authorization.redirectURI = redirectURI;
    authorization.url = QMGoogleSettings::authorizationURL();
    // formEncoded has already percent-encoded the pairs, so the text is set as an encoded query.
    // It replaces a query that the configured URL may carry.
    authorization.url.setQuery(QString::fromLatin1(QMGoogleOAuth::formEncoded({
                                   { QStringLiteral("client_id"), QMGoogleSettings::clientID() },
                                   { QStringLiteral("response_type"), QStringLiteral("code") },
                                   { QStringLiteral("redirect_uri"), redirectURI },
                                   { QStringLiteral("scope"), QMGoogleSettings::driveAppDataScope() },
                                   { QStringLiteral("state"), authorization.state },
                                   { QStringLiteral("code_challenge"), authorization.codeChallenge },
                                   { QStringLiteral("code_challenge_method"), QStringLiteral("S256") },
                               })),
        QUrl::StrictMode);
    return authorization;
}

QString QMGoogleAuthorization::challengeForVerifier(const QString& verifier)
{
    // The hash covers the verifier's ASCII characters, not the 32 bytes they encode, as S256
    // requires.
    return QString::fromLatin1(sha256Hash(verifier.toLatin1()).toBase64(base64url));
}

namespace QMGoogleOAuth {

QMResult<QString> codeFromRedirect(const QUrl& redirect, const QString& expectedState)
{
    const QUrlQuery query(redirect);
    const std::optional<QString> state = firstItem(query, QStringLiteral("state"));
    // An empty expected state is refused as well; otherwise a redirect with a bare "state=" would
    // match it.
    if (!state || expectedState.isEmpty() || *state != expectedState) {
        QMLogError("The Google sign-in came back with another sign-in's state to %@; refused.", redirect.path());
        return QMGoogleAuthErrorMake(QMGoogleAuthError::stateMismatch);
    }
    const std::optional<QString> code = firstItem(query, QStringLiteral("code"));
    // A sign-in the user declines comes back with an "error" item in place of the code and ends
    // here.
    if (!code) {
        QMLogError("An error occurred in creating the network request for the auth token from callbackURL: %@",
            redirect.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment).toString());
        return QMGoogleAuthErrorMake(QMGoogleAuthError::invalidCodeExchangeURL);
    }
    return *code;
}

QMURLRequest codeExchangeRequest(const QString& code, const QMGoogleAuthorization& authorization)
{
    const QByteArray body = formEncoded({
        { QStringLiteral("client_id"), QMGoogleSettings::clientID() },
        { QStringLiteral("grant_type"), QStringLiteral("authorization_code") },
        { QStringLiteral("code"), code },
        { QStringLiteral("code_verifier"), authorization.codeVerifier },
        { QStringLiteral("redirect_uri"), authorization.redirectURI },
    });
    QMURLRequest request;
    request.url = QMGoogleSettings::tokenURL();
    request.httpMethod = "POST";
    request.httpBody = body;
    request.setValue("Content-Type", QByteArray("application/x-www-form-urlencoded"));
    request.timeoutInterval = 60.0;
    addBundleIdentifierHeader(request);
    return request;
}

QMResult<QString> accessTokenFromReply(const QMDataTaskResult& reply)
{
    QMResult<QByteArray> body = checkedBody(reply);
    if (!body)
        return body.error();
    // With exceptions turned off, malformed JSON becomes a discarded value. That is not an object,
    // so text() finds nothing and the caller gets the parse error.
    const nlohmann::json json = nlohmann::json::parse(body->cbegin(), body->cend(), nullptr, false);
    const auto text = [&](const char* key) -> const nlohmann::json* {
        if (!json.is_object())
            return nullptr;
        const auto it = json.find(key);
        return it != json.end() && it->is_string() ? &*it : nullptr;
    };
    const nlohmann::json* accessToken = text("access_token");
    if (!accessToken || !text("refresh_token"))
        return QMJSONParseError(QStringLiteral("The token reply lacks access_token or refresh_token."));
    return QString::fromStdString(accessToken->get<std::string>());
}

QMResult<QByteArray> checkedBody(const QMDataTaskResult& reply)
{
    // The transport error goes first because it is the more exact cause; without a response there
    // is no status to check. A reply without data is checked as an empty body.
    if (reply.error)
        return *reply.error;
    const QByteArray body = reply.data.value_or(QByteArray());
    const QMStatus checked = reply.response ? QMWebErrorFilterCheckReply(body, *reply.response)
                                            : QMStatus(QMWebFilterErrorMake(QMWebFilterError::nonHTTPResponse));
    if (!checked)
        return checked.error();
    return body;
}

QByteArray formEncoded(const QList<std::pair<QString, QString>>& items)
{
    QByteArray encoded;
    for (const auto& [name, value] : items) {
        // The first pair always leaves at least "=" behind, so an empty buffer reliably marks the
        // start of the list.
        if (!encoded.isEmpty())
            encoded += '&';
        encoded += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    return encoded;
}

void addBundleIdentifierHeader(QMURLRequest& request)
{
    const QString identifier = platform::Bundle::main().bundleIdentifier();
    if (!identifier.isEmpty())
        request.setValue("X-Ios-Bundle-Identifier", identifier.toUtf8());
}

} // namespace QMGoogleOAuth
