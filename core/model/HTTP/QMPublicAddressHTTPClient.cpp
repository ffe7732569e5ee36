// The public-address HTTP client: every resolved address checked by the guard, at each redirect
// too, and the request pinned to it.
#include "core/model/HTTP/QMPublicAddressHTTPClient.h"

#include "core/model/HTTP/QMHTTPStatus.h"

#include <QDeadlineTimer>
#include <QNetworkReply>

namespace {

// Fetches a URL hop by hop, so that no connection is made to an address the guard has not passed.
// For each hop the URL is checked, its host turned into addresses, all of them put to the guard,
// and the request pinned to the first before the wrapped client sends it. Redirect replies come
// back here, are held to the first request's origin and start the next round. One deadline, fixed
// at the start, is shared by all look-ups and sends.
QMError publicClientError(QNetworkReply::NetworkError code, const QString& description)
{
    return QMError(QMHTTPClientErrorDomain, code, { { QMLocalizedDescriptionKey, description } });
}

bool isFollowedRedirect(int status)
{
    // Other 3xx statuses, 304 for instance, go back to the caller as ordinary responses.
    return status == QMHTTPStatusMovedPermanently || status == QMHTTPStatusFound || status == QMHTTPStatusSeeOther
        || status == QMHTTPStatusTemporaryRedirect || status == QMHTTPStatusPermanentRedirect;
}

bool sameOrigin(const QUrl& a, const QUrl& b)
{
    const int defaultPort = a.scheme() == QLatin1String("https") ? 443 : 80;
    return a.scheme() == b.scheme() && a.host() == b.host() && a.port(defaultPort) == b.port(defaultPort);
}

} // namespace

QMPublicAddressHTTPClient::QMPublicAddressHTTPClient(
    QMHTTPClient& client, QMPublicAddressGuard guard, std::shared_ptr<QMHostResolver> resolver)
    : m_client(client)
    , m_guard(std::move(guard))
    , m_resolver(resolver ? std::move(resolver) : std::make_shared<QMSystemHostResolver>())
{
}

QMResult<QMIPAddress> QMPublicAddressHTTPClient::checkedAddress(
    const QUrl& url, std::chrono::milliseconds timeout) const
{
    const QString scheme = url.scheme();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return publicClientError(QNetworkReply::ProtocolUnknownError,
            QStringLiteral("Only http and https addresses with a host are fetched."));
    const quint16 port = quint16(url.port(scheme == QLatin1String("https") ? 443 : 80));
    // A numeric host needs no look-up but still goes through the guard below.
    const QMIPAddress literal = QMIPAddress::fromString(url.host());
    QList<QMIPAddress> addresses;
    if (!literal.isNull()) {
        addresses = { literal };
    } else {
        // The encoded form gives the resolver an internationalised name in its ASCII spelling.
        QMResult<QList<QMIPAddress>> resolved = m_resolver->resolve(url.host(QUrl::FullyEncoded), timeout);
        if (!resolved.ok())
            return resolved.error();
        addresses = *resolved;
    }
    // A resolver may succeed with an empty list; the loop below would then refuse nothing and
    // first() would have no element to return.
    if (addresses.isEmpty())
        return publicClientError(
            QNetworkReply::HostNotFoundError, QStringLiteral("The host %1 was not found.").arg(url.host()));
    for (const QMIPAddress& address : addresses) {
        if (!m_guard.allows(address, port))
            return QMError(QMHTTPClientErrorDomain, QMHTTPClientAddressRefusedError,
                { { QMLocalizedDescriptionKey,
                    QStringLiteral("%1 names %2, an address of this machine or its local network; nothing was sent.")
                        .arg(url.host(), address.toString()) } });
    }
    // The other addresses are not tried if connecting to this one fails.
    return addresses.first();
}

QMResult<QMHTTPResponse> QMPublicAddressHTTPClient::send(const QMHTTPRequest& request)
{
    // No time-out: none for the requests, and the system's own for the look-ups.
    const bool bounded = request.timeout.count() > 0;
    const QDeadlineTimer deadline = bounded ? QDeadlineTimer(request.timeout) : QDeadlineTimer(QDeadlineTimer::Forever);
    const auto remaining = [&deadline, bounded](std::chrono::milliseconds unbounded) {
        // At least 1 ms while bounded, because 0 would mean no time-out to the client. With 5000
        // ms allowed and 1200 spent on the look-up, the send gets 3800.
        return bounded ? std::chrono::milliseconds(std::max<qint64>(deadline.remainingTime(), 1)) : unbounded;
    };
    QMHTTPRequest hop = request;
    // If the wrapped client followed redirects itself, the next host would be reached without its
    // address being checked.
    hop.followRedirects = false;
    for (int redirects = 0;; ++redirects) {
        const QMResult<QMIPAddress> address = checkedAddress(hop.url, remaining(std::chrono::seconds(30)));
        if (!address.ok())
            return address.error();
        // The look-up may have used up the time; without this test the request would still go out
        // with the 1 ms minimum.
        if (deadline.hasExpired())
            return publicClientError(
                QNetworkReply::TimeoutError, QStringLiteral("The request took longer than its time-out."));
        hop.connectTo = *address;
        hop.timeout = remaining(std::chrono::milliseconds(0));
        QMResult<QMHTTPResponse> reply = m_client.send(hop);
        if (!reply.ok() || !isFollowedRedirect(reply->statusCode) || reply->header("location").isEmpty())
            return reply;
        // A relative location is resolved against the current hop, while the origin is compared
        // with the first request.
        const QUrl next = hop.url.resolved(QUrl::fromEncoded(reply->header("location")));
        if (!sameOrigin(next, request.url))
            return publicClientError(QNetworkReply::InsecureRedirectError,
                QStringLiteral(
                    "The server redirected the request out of its origin, to %1; the redirect was not followed.")
                    .arg(next.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery)));
        // The counter is 0 at the first reply, so the tenth redirect arrives at 9 and is followed,
        // and the eleventh arrives at 10 and fails.
        if (redirects == maximumRedirects)
            return publicClientError(QNetworkReply::TooManyRedirectsError,
                QStringLiteral("The request was redirected more than %1 times.").arg(maximumRedirects));
        const int status = reply->statusCode;
        // A 303 turns any method into GET, a 301 or 302 only POST. With 307 and 308 the method and
        // body are sent again unchanged.
        if (status == QMHTTPStatusSeeOther
            || ((status == QMHTTPStatusMovedPermanently || status == QMHTTPStatusFound) && hop.method == "POST")) {
            hop.method = "GET";
            hop.body.clear();
        }
        // The pinned address still belongs to the old URL here; the next round checks the new one
        // and overwrites it before sending.
        hop.url = next;
    }
}
