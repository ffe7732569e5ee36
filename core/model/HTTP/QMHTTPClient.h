#pragma once
// The least HTTP the core services need before the web client exists: one
// request in, one response (or a transport failure) out.
//
// A response with any status code is a response; only failures to reach the
// server or to read its answer (refused connection, time-out, TLS failure)
// are errors, of QMHTTPClientErrorDomain with the QtNetwork error number as
// code (a request past its time-out fails with QNetworkReply::TimeoutError),
// or QMHTTPClientReplyTooLargeError for a body past the in-memory cap
// (QMReplyGuard), or QMHTTPClientAddressRefusedError for a host that leads
// where the request may not go. Callers decide what a non-2xx status means.

#include "qmcoremodel_export.h"
#include "core/model/HTTP/QMHTTPStatus.h"
#include "core/model/HTTP/QMIPAddress.h"
#include "platform/foundation/QMError.h"

#include <QByteArray>
#include <QList>
#include <QNetworkReply>
#include <QPair>
#include <QUrl>

#include <chrono>
#include <optional>

enum QMHTTPClientErrorCode : int;
inline const QMErrorDomainOf<QMHTTPClientErrorCode> QMHTTPClientErrorDomain = QStringLiteral("QMHTTPClientErrorDomain");
// Above every QtNetwork error number.
enum QMHTTPClientErrorCode : int {
    QMHTTPClientReplyTooLargeError = 1001,
    // The host's address was not one the request may reach (QMPublicAddressHTTPClient.h).
    QMHTTPClientAddressRefusedError = 1002,
};
// The rest of its codes are QtNetwork's.
template <> inline constexpr bool QMErrorCodeBelongsTo<QNetworkReply::NetworkError, QMHTTPClientErrorCode> = true;

using QMHTTPHeaders = QList<QPair<QByteArray, QByteArray>>;

struct QMHTTPRequest {
    QByteArray method = "GET";
    QUrl url;
    QMHTTPHeaders headers;
    QByteArray body;
    // The longest the whole request may take, from sending to the last byte
    // of the reply.
    std::chrono::milliseconds timeout { 30000 };
    // The most body bytes this reply may bring, below the in-memory cap of
    // every reply (QMReplyGuard.h); none: that cap alone.
    std::optional<qint64> maximumBodyBytes;
    // Connect to this address instead of looking up the URL's host, which
    // still goes into the Host header and is the name a TLS peer must prove
    // (an address checked before the request cannot change under it).
    std::optional<QMIPAddress> connectTo;
    // False: a redirect is the response, for the caller to follow or not.
    bool followRedirects = true;
};

struct QMCOREMODEL_EXPORT QMHTTPResponse {
    int statusCode = 0;
    QMHTTPHeaders headers;
    QByteArray body;

    bool isSuccess() const { return QMHTTPStatusIsSuccess(statusCode); }
    // The first header of that name (compared without case), else empty.
    QByteArray header(const QByteArray& name) const;
};

// Replaces the query of `url` with `items`, every name and value
// percent-encoded whole ("+", "&", "=" and "%" included), so that outside
// text never changes the shape of a request.
QMCOREMODEL_EXPORT void QMSetQueryItems(QUrl& url, const QList<QPair<QString, QString>>& items);

class QMCOREMODEL_EXPORT QMHTTPClient {
public:
    virtual ~QMHTTPClient() = default;

    // Sends `request` and blocks until the whole response is in or the
    // request failed. Callable from any thread.
    virtual QMResult<QMHTTPResponse> send(const QMHTTPRequest& request) = 0;

    QMResult<QMHTTPResponse> get(const QUrl& url, const QMHTTPHeaders& headers = {});
    QMResult<QMHTTPResponse> post(const QUrl& url, const QMHTTPHeaders& headers, const QByteArray& body);
};
