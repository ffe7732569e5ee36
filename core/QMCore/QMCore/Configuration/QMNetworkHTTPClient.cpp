/*
 * Performs one blocking HTTP exchange with QtNetwork. It builds the request, puts the reply under
 * QMReplyGuard's limits and waits until it finishes. The guard's verdict is read first, then
 * transport failures; whatever remains with a status is returned as a response, 4xx and 5xx
 * included.
 */
#include "QMCore/Configuration/QMNetworkHTTPClient.h"
#include "QMCore/Configuration/QMReplyGuard.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <memory>

QMResult<QMHTTPResponse> QMNetworkHTTPClient::send(const QMHTTPRequest& request)
{
    // Declared before the reply so that it is destroyed after it: the manager is the parent of its
    // replies, and the other order would delete the reply twice.
    QNetworkAccessManager manager;
    QNetworkRequest networkRequest(request.url);
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    if (m_ssl)
        networkRequest.setSslConfiguration(*m_ssl);
    for (const auto& [name, value] : request.headers)
        networkRequest.setRawHeader(name, value);

    std::unique_ptr<QNetworkReply> reply(manager.sendCustomRequest(networkRequest, request.method, request.body));
    QMReplyGuard::watch(reply.get(), QMReplyLimits::inMemory(request.timeout));
    // A reply that is already finished has emitted its signal, and the loop would then never quit.
    if (!reply->isFinished()) {
        QEventLoop loop;
        QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }

    // Codes below 100 are failures of the connection itself (refused, reset,
    // timed out, TLS), even after a status line arrived; the others restate
    // an HTTP status (400 becomes a "protocol" error), which is a response.
    const QNetworkReply::NetworkError error = reply->error();
    const bool transportFailed = error != QNetworkReply::NoError && error < 100;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A reply stopped by the guard may also carry a network error or a status, so this test comes
    // before the general one to keep the guard's own code and description.
    if (const QMReplyFailure bound = QMReplyGuard::failure(reply.get()); bound != QMReplyFailure::none) {
        return QMError(QMHTTPClientErrorDomain,
            bound == QMReplyFailure::timedOut ? int(QNetworkReply::TimeoutError) : QMHTTPClientReplyTooLargeError,
            { { QMLocalizedDescriptionKey, QMReplyGuard::failureDescription(reply.get()) } });
    }
    if (!status.isValid() || transportFailed) {
        return QMError(QMHTTPClientErrorDomain, static_cast<int>(reply->error()),
            { { QMLocalizedDescriptionKey, reply->errorString() } });
    }
    QMHTTPResponse response;
    response.statusCode = status.toInt();
    for (const auto& pair : reply->rawHeaderPairs())
        response.headers.append(pair);
    response.body = reply->readAll();
    return response;
}
