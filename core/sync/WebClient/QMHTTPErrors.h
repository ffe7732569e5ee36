#pragma once
// The two kinds of error value the network layer makes for an unsuccessful
// reply: HTTP errors (code = the status) and web errors (code = the server's
// error code, the status, or one of the client's own negative codes below).
// Callers test these domains, codes and keys, so they are fixed.

#include "qmcoresync_export.h"
#include "core/model/HTTP/QMHTTPStatus.h"
#include "core/sync/WebClient/QMURLRequest.h"

#include "platform/foundation/QMError.h"

#include <QSet>
#include <QVariant>

inline const QMErrorDomainOf<QMHTTPStatusCode> QMHTTPErrorDomain = QStringLiteral("QMHTTPErrorDomain");
enum QMWebErrorCode : int;
inline const QMErrorDomainOf<QMWebErrorCode> QMWebErrorDomain = QStringLiteral("QMWebErrorDomain");

inline const QString QMHTTPErrorResponseStringKey = QStringLiteral("QMHTTPErrorResponseStringKey");
inline const QString QMWebErrorKey = QStringLiteral("QMWebErrorKey");
inline const QString QMWebErrorFieldsKey = QStringLiteral("QMWebErrorFieldsKey");
inline const QString QMWebErrorResponseBodyKey = QStringLiteral("QMWebErrorResponseBody");
inline const QString QMURLErrorFailingURLErrorKey = QStringLiteral("NSErrorFailingURLKey");
inline const QString QMURLErrorFailingURLStringErrorKey = QStringLiteral("NSErrorFailingURLStringKey");

// Server message texts other parts compare reply bodies with.
inline const QString QMWebErrorResponseInvalidToken = QStringLiteral("Token is invalid");
inline const QString QMWebErrorResponseDeactivatedAccount = QStringLiteral("Account is deactivated.");
inline const QString QMWebErrorResponseEditUnauthorized
    = QStringLiteral("Unauthorized to make changes to shared entry");

enum QMWebErrorCode : int {
    // A sync pass that did not end in time.
    QMWebErrorSyncTimedOut = -1,
    QMWebErrorInvalidResponse = -100,
    QMWebErrorDeletedUser = -101,
    // A text reply (the SMS registration code) that is not UTF-8.
    QMWebErrorUndecodableText = -104,
};
// A web error's code may be the reply's status.
template <> inline constexpr bool QMErrorCodeBelongsTo<QMHTTPStatusCode, QMWebErrorCode> = true;

// A web error's negative code is the client's own (above), not a status.
constexpr bool QMWebErrorCodeIsClientSide(int code)
{
    return code < 0;
}

// The standard reason phrase of `status`, else empty.
QMCORESYNC_EXPORT QString QMHTTPReasonPhrase(int status);

// The HTTP error for `response` and `body`, whatever the status.
QMCORESYNC_EXPORT QMError QMHTTPErrorFromResponse(const QMURLResponse& response, const std::optional<QByteArray>& body);

// True when the status is in `successCodes` (200...299 when absent);
// otherwise false and, when `error` is given, the HTTP error.
QMCORESYNC_EXPORT bool QMHTTPValidateResponse(const QMURLResponse& response,
    const std::optional<QSet<int>>& successCodes, const std::optional<QByteArray>& body, QMError* error);

// -100: "Invalid object. Expected %1 but got %2".
QMCORESYNC_EXPORT QMError QMInvalidObjectError(
    const QString& expectedClass, const QString& actualClass, const QMURLResponse& response);
// -100: a well-formed reply with invalid data for this request.
QMCORESYNC_EXPORT QMError QMInvalidResponseWebError(const QUrl& url);

// The reply body a web error carries as text (QMWebErrorResponseBodyKey):
// only a body that was not a server error document.
QMCORESYNC_EXPORT std::optional<QString> QMWebErrorResponseBody(const QMError& error);
// True for a web error that says the session token is no longer valid: 401
// or 403 with the body "Token is invalid", compared exactly.
QMCORESYNC_EXPORT bool QMWebErrorIsInvalidToken(const QMError& error);

// The reply body an HTTP or web error carries as text
// (QMHTTPErrorResponseStringKey), else none.
QMCORESYNC_EXPORT std::optional<QString> QMHTTPErrorResponseString(const QMError& error);
// The value under `key` of that body's JSON object. A body that is not JSON
// (a proxy's plain sentence) answers the body text itself, for any key.
// Nothing when the error carries no body text, the JSON is not an object, or
// the object lacks `key`.
QMCORESYNC_EXPORT std::optional<QVariant> getValueFromQMHTTPErrorResponseStringKey(
    const QMError& error, const QString& key);
