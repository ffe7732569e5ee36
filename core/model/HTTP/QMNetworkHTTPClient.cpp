// The HTTP client over the transport: each send on its own transport, waited for in a local event
// loop.
#include "core/model/HTTP/QMNetworkHTTPClient.h"
#include "core/model/HTTP/QMHTTPTransport.h"

#include <QEventLoop>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <algorithm>
#include <memory>

namespace {

// The request goes to `address`; the server still hears the URL's host and
// a TLS peer must still prove that name.
void pinToAddress(QNetworkRequest& networkRequest, const QUrl& url, const QMIPAddress& address)
{
    QUrl pinned = url;
    const QString text = address.toString();
    pinned.setHost(address.family() == QMIPAddress::Family::ipv6 ? QLatin1Char('[') + text + QLatin1Char(']') : text);
    networkRequest.setUrl(pinned);
    networkRequest.setRawHeader("Host", url.authority(QUrl::FullyEncoded | QUrl::RemoveUserInfo).toLatin1());
    networkRequest.setPeerVerifyName(url.host(QUrl::FullyEncoded));
    // HTTP/2 names the host from the URL alone.
    networkRequest.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
}

} // namespace

QMNetworkHTTPClient::QMNetworkHTTPClient() = default;

QMNetworkHTTPClient::QMNetworkHTTPClient(QList<QSslCertificate> additionalAuthorities)
    : m_additionalAuthorities(std::move(additionalAuthorities))
{
}

QMNetworkHTTPClient::~QMNetworkHTTPClient() = default;

QMResult<QMHTTPResponse> QMNetworkHTTPClient::send(const QMHTTPRequest& request)
{
    QMHTTPTransport transport(m_additionalAuthorities);
    transport.setFollowsRedirects(request.followRedirects);
    QNetworkRequest networkRequest(request.url);
    for (const auto& [name, value] : request.headers)
        networkRequest.setRawHeader(name, value);
    if (request.connectTo)
        pinToAddress(networkRequest, request.url, *request.connectTo);

    QMReplyLimits limits = QMReplyLimits::inMemory(request.timeout);
    if (request.maximumBodyBytes)
        limits.maximumBodyBytes = std::min(*limits.maximumBodyBytes, std::max<qint64>(*request.maximumBodyBytes, 0));
    // The loop first: it gives a worker thread of the dispatch pool its event
    // dispatcher, without which the reply's time-out timers would never start.
    QEventLoop loop;
    std::unique_ptr<QNetworkReply> reply(transport.send(networkRequest, request.method, request.body, limits));
    if (!reply->isFinished()) {
        QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }

    const QMTransportOutcome outcome = QMHTTPTransport::outcome(reply.get());
    switch (outcome.kind) {
    case QMTransportOutcome::Kind::response:
        break;
    case QMTransportOutcome::Kind::timedOut:
        return QMError(QMHTTPClientErrorDomain, QNetworkReply::TimeoutError,
            { { QMLocalizedDescriptionKey, outcome.description } });
    case QMTransportOutcome::Kind::tooLarge:
        return QMError(QMHTTPClientErrorDomain, QMHTTPClientReplyTooLargeError,
            { { QMLocalizedDescriptionKey, outcome.description } });
    case QMTransportOutcome::Kind::redirectRefused:
    case QMTransportOutcome::Kind::failed:
        return QMError(
            QMHTTPClientErrorDomain, outcome.networkError, { { QMLocalizedDescriptionKey, outcome.description } });
    }
    QMHTTPResponse response;
    response.statusCode = outcome.statusCode;
    for (const auto& pair : reply->rawHeaderPairs())
        response.headers.append(pair);
    response.body = reply->readAll();
    return response;
}
