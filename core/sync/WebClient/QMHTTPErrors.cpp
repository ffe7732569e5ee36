// The HTTP and web error values of unsuccessful replies, with their domains and codes.
#include "core/sync/WebClient/QMHTTPErrors.h"
#include "core/foundation/Text/QMStrictUTF8.h"

#include "platform/foundation/Archives/QMVariantJSON.h"

#include <nlohmann/json.hpp>

#include <QHash>

// Builds the error values for unsuccessful replies and reads them back. The makers put the facts
// of a reply into an error's domain, code and userInfo; the readers look under the same keys and
// answer nothing when an entry is missing or is not a string. Validation builds its error through
// QMHTTPErrorFromResponse, so both have the same shape. The only state is a constant table of
// reason phrases, filled on first use.
QString QMHTTPReasonPhrase(int status)
{
    static const QHash<int, QString> phrases = {
        { 100, QStringLiteral("Continue") },
        { 101, QStringLiteral("Switching Protocols") },
        { 200, QStringLiteral("OK") },
        { 201, QStringLiteral("Created") },
        { 202, QStringLiteral("Accepted") },
        { 203, QStringLiteral("Non-Authoritative Information") },
        { 204, QStringLiteral("No Content") },
        { 205, QStringLiteral("Reset Content") },
        { 206, QStringLiteral("Partial Content") },
        { 300, QStringLiteral("Multiple Choices") },
        { 301, QStringLiteral("Moved Permanently") },
        { 302, QStringLiteral("Found") },
        { 303, QStringLiteral("See Other") },
        { 304, QStringLiteral("Not Modified") },
        { 307, QStringLiteral("Temporary Redirect") },
        { 308, QStringLiteral("Permanent Redirect") },
        { 400, QStringLiteral("Bad Request") },
        { 401, QStringLiteral("Unauthorized") },
        { 402, QStringLiteral("Payment Required") },
        { 403, QStringLiteral("Forbidden") },
        { 404, QStringLiteral("Not Found") },
        { 405, QStringLiteral("Method Not Allowed") },
        { 406, QStringLiteral("Not Acceptable") },
        { 407, QStringLiteral("Proxy Authentication Required") },
        { 408, QStringLiteral("Request Timeout") },
        { 409, QStringLiteral("Conflict") },
        { 410, QStringLiteral("Gone") },
        { 411, QStringLiteral("Length Required") },
        { 412, QStringLiteral("Precondition Failed") },
        { 413, QStringLiteral("Content Too Large") },
        { 414, QStringLiteral("URI Too Long") },
        { 415, QStringLiteral("Unsupported Media Type") },
        { 416, QStringLiteral("Range Not Satisfiable") },
        { 417, QStringLiteral("Expectation Failed") },
        { 422, QStringLiteral("Unprocessable Content") },
        { 426, QStringLiteral("Upgrade Required") },
        { 428, QStringLiteral("Precondition Required") },
        { 429, QStringLiteral("Too Many Requests") },
        { 431, QStringLiteral("Request Header Fields Too Large") },
        { 500, QStringLiteral("Internal Server Error") },
        { 501, QStringLiteral("Not Implemented") },
        { 502, QStringLiteral("Bad Gateway") },
        { 503, QStringLiteral("Service Unavailable") },
        { 504, QStringLiteral("Gateway Timeout") },
        { 505, QStringLiteral("HTTP Version Not Supported") },
    };
    // A status missing from the table, such as 418, gives an empty string, and
    // QMHTTPErrorFromResponse relies on that to choose its fallback text.
    return phrases.value(status);
}

QMError QMHTTPErrorFromResponse(const QMURLResponse& response, const std::optional<QByteArray>& body)
{
    QVariantMap userInfo;
    const QString reason = QMHTTPReasonPhrase(response.statusCode);
    // Status 404 is described as "Not Found", while 418 becomes "HTTP response code 418".
    userInfo.insert(QMLocalizedDescriptionKey,
        reason.isEmpty() ? QStringLiteral("HTTP response code %1").arg(response.statusCode) : reason);
    userInfo.insert(QMURLErrorFailingURLStringErrorKey, response.url.toString());
    if (body) {
        // The key is set only when the body decodes strictly, so its absence means either no body
        // or one that is not text.
        if (const std::optional<QString> text = QMStrictUTF8Text(*body))
            userInfo.insert(QMHTTPErrorResponseStringKey, *text);
    }
    return QMError(QMHTTPErrorDomain, QMHTTPStatusCode(response.statusCode), userInfo);
}

bool QMHTTPValidateResponse(const QMURLResponse& response, const std::optional<QSet<int>>& successCodes,
    const std::optional<QByteArray>& body, QMError* error)
{
    // A given set replaces the 2xx test rather than widening it: with {304}, a 200 fails, and an
    // empty set refuses every status.
    const bool success
        = successCodes ? successCodes->contains(response.statusCode) : QMHTTPStatusIsSuccess(response.statusCode);
    // On success `error` is left untouched, so callers must go by the return value and not by what
    // `error` holds.
    if (!success && error)
        *error = QMHTTPErrorFromResponse(response, body);
    return success;
}

QMError QMInvalidObjectError(const QString& expectedClass, const QString& actualClass, const QMURLResponse& response)
{
    // The two-argument arg() fills both places in one pass, so a "%2" inside the first class name
    // would stay as it is.
    return QMError(QMWebErrorDomain, QMWebErrorInvalidResponse,
        { { QMLocalizedDescriptionKey,
              QStringLiteral("Invalid object. Expected %1 but got %2").arg(expectedClass, actualClass) },
            { QMURLErrorFailingURLStringErrorKey, response.url.toString() } });
}

// Stores the URL as a QUrl under QMURLErrorFailingURLErrorKey, whereas the other makers here store
// its text under the string key; a reader has to pick the matching one.
QMError QMInvalidResponseWebError(const QUrl& url)
{
    return QMError(QMWebErrorDomain, QMWebErrorInvalidResponse,
        { { QMLocalizedDescriptionKey,
              QStringLiteral("Response was well-formed but contained invalid data for this request") },
            { QMURLErrorFailingURLErrorKey, url } });
}

std::optional<QString> QMWebErrorResponseBody(const QMError& error)
{
    const QVariant body = error.userInfo().value(QMWebErrorResponseBodyKey);
    // A missing key yields an invalid QVariant, so absence and a wrong type leave by the same
    // exit.
    if (body.typeId() != QMetaType::QString)
        return std::nullopt;
    return body.toString();
}

bool QMWebErrorIsInvalidToken(const QMError& error)
{
    // An HTTP error can carry 401 or 403 too, so the domain has to match as well. An error without
    // body text compares unequal, because an empty optional never equals a string.
    return error.domain() == QMWebErrorDomain
        && (error.code() == QMHTTPStatusUnauthorized || error.code() == QMHTTPStatusForbidden)
        && QMWebErrorResponseBody(error) == QMWebErrorResponseInvalidToken;
}

std::optional<QString> QMHTTPErrorResponseString(const QMError& error)
{
    const QVariant text = error.userInfo().value(QMHTTPErrorResponseStringKey);
    if (text.typeId() != QMetaType::QString)
        return std::nullopt;
    return text.toString();
}

// For the key "code", the body {"code":7} gives 7, [1] gives nothing, and the bare number 42 gives
// the text "42".
std::optional<QVariant> getValueFromQMHTTPErrorResponseStringKey(const QMError& error, const QString& key)
{
    const std::optional<QString> text = QMHTTPErrorResponseString(error);
    if (!text)
        return std::nullopt;
    // Text that is no JSON document (a bare word, a bare number) is the value.
    const QMResult<nlohmann::json> document = qm_ParseJSON(text->toUtf8());
    if (!document || !document->is_structured())
        return QVariant(*text);
    if (!document->is_object())
        return std::nullopt;
    const auto entry = document->find(key.toStdString());
    if (entry == document->end())
        return std::nullopt;
    const QMResult<QVariant> value = qm_VariantFromJSON(*entry);
    return value ? std::optional<QVariant>(*value) : std::nullopt;
}
