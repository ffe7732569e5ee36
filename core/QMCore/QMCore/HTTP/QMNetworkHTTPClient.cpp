#include "QMCore/HTTP/QMNetworkHTTPClient.h"
#include "QMCore/HTTP/QMHTTPTransport.h"

#include <QEventLoop>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <algorithm>
#include <memory>

QMResult<QMHTTPResponse> QMNetworkHTTPClient::send(const QMHTTPRequest& request)
{
    QMHTTPTransport transport(m_additionalAuthorities);
    QNetworkRequest networkRequest(request.url);
    for (const auto& [name, value] : request.headers)
        networkRequest.setRawHeader(name, value);

    QMReplyLimits limits = QMReplyLimits::inMemory(request.timeout);
    if (request.maximumBodyBytes)
        limits.maximumBodyBytes = std::min(*limits.maximumBodyBytes, std::max<qint64>(*request.maximumBodyBytes, 0));
    std::unique_ptr<QNetworkReply> reply(transport.send(networkRequest, request.method, request.body, limits));
    if (!reply->isFinished()) {
        QEventLoop loop;
        QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }

    const QMTransportOutcome outcome = QMHTTPTransport::outcome(reply.get());
    switch (outcome.kind) {
    case QMTransportOutcome::Kind::response:
        break;
    case QMTransportOutcome::Kind::timedOut:
        return QMError(QMHTTPClientErrorDomain, int(QNetworkReply::TimeoutError),
            { { QMLocalizedDescriptionKey, outcome.description } });
    case QMTransportOutcome::Kind::tooLarge:
        return QMError(QMHTTPClientErrorDomain, QMHTTPClientReplyTooLargeError,
            { { QMLocalizedDescriptionKey, outcome.description } });
    case QMTransportOutcome::Kind::redirectRefused:
    case QMTransportOutcome::Kind::failed:
        return QMError(QMHTTPClientErrorDomain, int(outcome.networkError),
            { { QMLocalizedDescriptionKey, outcome.description } });
    }
    QMHTTPResponse response;
    response.statusCode = outcome.statusCode;
    for (const auto& pair : reply->rawHeaderPairs())
        response.headers.append(pair);
    response.body = reply->readAll();
    return response;
}
