#pragma once
// The OAuth 2.0 sign-in of an installed application to Google: the
// authorization-code flow with PKCE (S256) and a random `state`, its
// redirect to a loopback address on 127.0.0.1, and the exchange of the code
// for an access token. The verifier, the code and the tokens live in memory
// for one operation and never reach a log.

#include "qmcoresync_export.h"
#include "core/sync/WebClient/QMNetwork.h"

#include <QString>
#include <QUrl>

struct QMCORESYNC_TESTING_EXPORT QMGoogleAuthorization {
    QString state; // 32 random bytes, base64url without padding
    QString codeVerifier; // 32 random bytes, base64url without padding (43 characters)
    QString codeChallenge; // base64url of the verifier's SHA-256, without padding
    QString redirectURI;
    QUrl url; // the page the browser opens

    // A fresh authorization toward `redirectURI`, from the system's random
    // source: client_id, response_type "code", redirect_uri, scope (the
    // Drive application-data scope), state, code_challenge and
    // code_challenge_method "S256", in that order.
    static QMGoogleAuthorization make(const QString& redirectURI);
    static QString challengeForVerifier(const QString& verifier);
};

namespace QMGoogleOAuth {

// The authorization code of a redirect: its first "code" item (decoded; an
// empty value is the empty code). stateMismatch unless its first "state"
// item equals `expectedState`, checked before anything else is read;
// invalidCodeExchangeURL when there is no "code" item. The failure is
// logged with the redirect's path only, never its query.
QMCORESYNC_TESTING_EXPORT QMResult<QString> codeFromRedirect(const QUrl& redirect, const QString& expectedState);

// POST to the token endpoint, a form body of client_id, grant_type
// "authorization_code", code, code_verifier and redirect_uri; 60 s.
QMCORESYNC_TESTING_EXPORT QMURLRequest codeExchangeRequest(
    const QString& code, const QMGoogleAuthorization& authorization);
// The access token of the reply: a 2xx JSON object with the texts
// "access_token" and "refresh_token" (the latter required, then dropped).
QMCORESYNC_TESTING_EXPORT QMResult<QString> accessTokenFromReply(const QMDataTaskResult& reply);

// The reply's body after the transport's error, a non-HTTP reply and an
// unsuccessful status (the web error filter) are turned into errors.
QMCORESYNC_TESTING_EXPORT QMResult<QByteArray> checkedBody(const QMDataTaskResult& reply);

// name=value pairs joined by "&", every name and value percent-encoded
// (all but the unreserved characters), in the order given.
QMCORESYNC_TESTING_EXPORT QByteArray formEncoded(const QList<std::pair<QString, QString>>& items);

// "X-Ios-Bundle-Identifier" with the main bundle's identifier; nothing when
// it has none.
QMCORESYNC_TESTING_EXPORT void addBundleIdentifierHeader(QMURLRequest& request);

} // namespace QMGoogleOAuth
