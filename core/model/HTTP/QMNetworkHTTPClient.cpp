// The HTTP client over the transport: each send on its own transport, waited for in a local event
// loop.
#include "core/model/HTTP/QMNetworkHTTPClient.h"
#include "core/model/HTTP/QMHTTPTransport.h"
#include "core/model/HTTP/QMHTTPWireRequest.h"

#include <QEventLoop>
#include <QNetworkReply>

#include <memory>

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
    const QNetworkRequest networkRequest = QMHTTPWireNetworkRequest(request);
    const QMReplyLimits limits = QMHTTPWireReplyLimits(request);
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
