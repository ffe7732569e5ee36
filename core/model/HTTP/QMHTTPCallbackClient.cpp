// The callback HTTP client: requests on the calling thread's transport, outcomes handed to a callback.
#include "core/model/HTTP/QMHTTPCallbackClient.h"

#include "core/model/HTTP/QMHTTPWireRequest.h"

#include <QNetworkReply>

QMHTTPCallbackClient::QMHTTPCallbackClient() = default;

QMHTTPCallbackClient::~QMHTTPCallbackClient() = default;

void QMHTTPCallbackClient::send(const QMHTTPRequest& request, Completion completion)
{
    if (!m_transport)
        m_transport = std::make_unique<QMHTTPTransport>();
    m_transport->setFollowsRedirects(request.followRedirects);
    QNetworkReply* reply = m_transport->send(
        QMHTTPWireNetworkRequest(request), request.method, request.body, QMHTTPWireReplyLimits(request));
    // The reply is the connection's context: destroying the transport (and
    // with it the reply) drops the outcome.
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, completion = std::move(completion)]() {
        reply->deleteLater();
        completion(QMHTTPTransport::outcome(reply), reply->readAll());
    });
}
