#pragma once
// HTTP status codes by name, and the classes of status callers test: the
// server's replies (and the HTTP and web errors made from them, whose code
// is the status) are read through these, never through bare numbers.

enum QMHTTPStatusCode : int {
    QMHTTPStatusOK = 200,
    QMHTTPStatusMovedPermanently = 301,
    QMHTTPStatusFound = 302,
    QMHTTPStatusSeeOther = 303,
    QMHTTPStatusTemporaryRedirect = 307,
    QMHTTPStatusPermanentRedirect = 308,
    QMHTTPStatusBadRequest = 400,
    QMHTTPStatusUnauthorized = 401,
    QMHTTPStatusForbidden = 403,
    QMHTTPStatusNotFound = 404,
    QMHTTPStatusConflict = 409,
    QMHTTPStatusGone = 410,
    // A status of the sync server's own, outside the standard ones, that its
    // media services answer for a failure worth a later try.
    QMHTTPStatusRetryableMediaError = 480,
    QMHTTPStatusInternalServerError = 500,
};

// 2xx.
constexpr bool QMHTTPStatusIsSuccess(int status)
{
    return status >= 200 && status <= 299;
}
// 3xx.
constexpr bool QMHTTPStatusIsRedirection(int status)
{
    return status >= 300 && status <= 399;
}
// 4xx.
constexpr bool QMHTTPStatusIsClientError(int status)
{
    return status >= 400 && status <= 499;
}
// 500 and above: the server failed, a later try may succeed.
constexpr bool QMHTTPStatusIsServerError(int status)
{
    return status >= 500;
}
