// The shared HTTP transport: every network access manager made here, with its TLS configuration,
// request preparation, sending and outcomes.
#include "core/model/HTTP/QMHTTPTransport.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QSslSocket>

// Puts requests on the wire through one network access manager and classifies what comes back. A
// send applies the redirect and TLS rules to its own copy of the request, hands that to the
// manager and places the reply under the guard before returning it, so the limits hold before the
// caller's event loop runs. Once the reply has finished, the static outcome function reads it,
// asking the guard first and QtNetwork second. The redirect switch is read at each send, so
// changing it affects later requests only.
QMHTTPTransport::QMHTTPTransport(const QList<QSslCertificate>& additionalAuthorities, QObject* parent)
    : QObject(parent)
    , m_manager(new QNetworkAccessManager(this))
    , m_additionalAuthorities(additionalAuthorities)
{
    // Same origin only: QtNetwork's "no less safe" policy would follow a
    // redirect to any host with every header of the request.
    m_manager->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
}

QMHTTPTransport::~QMHTTPTransport() = default;

QSslConfiguration QMHTTPTransport::tlsConfiguration(const QList<QSslCertificate>& additionalAuthorities)
{
    // This is a copy, so the authorities added below stay out of the process-wide default.
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    if (!additionalAuthorities.isEmpty())
        ssl.addCaCertificates(additionalAuthorities);
    // Set explicitly, so a default configuration changed elsewhere to a laxer mode does not carry
    // over.
    ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
    return ssl;
}

void QMHTTPTransport::prepare(QNetworkRequest& request) const
{
    // A request's own attribute overrides the manager's policy, so it is written in both cases;
    // otherwise a policy the caller had set would win.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
        m_followsRedirects ? QNetworkRequest::SameOriginRedirectPolicy : QNetworkRequest::ManualRedirectPolicy);
    request.setSslConfiguration(tlsConfiguration(m_additionalAuthorities));
}

QNetworkReply* QMHTTPTransport::send(QNetworkRequest request, const QByteArray& method, const QMReplyLimits& limits)
{
    prepare(request);
    QNetworkReply* reply = m_manager->sendCustomRequest(request, method);
    QMReplyGuard::watch(reply, limits);
    return reply;
}

QNetworkReply* QMHTTPTransport::send(
    QNetworkRequest request, const QByteArray& method, const QByteArray& body, const QMReplyLimits& limits)
{
    prepare(request);
    QNetworkReply* reply = m_manager->sendCustomRequest(request, method, body);
    QMReplyGuard::watch(reply, limits);
    return reply;
}

QNetworkReply* QMHTTPTransport::send(
    QNetworkRequest request, const QByteArray& method, QIODevice* body, const QMReplyLimits& limits)
{
    prepare(request);
    QNetworkReply* reply = m_manager->sendCustomRequest(request, method, body);
    QMReplyGuard::watch(reply, limits);
    return reply;
}

QMTransportOutcome QMHTTPTransport::outcome(const QNetworkReply* reply)
{
    QMTransportOutcome outcome;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    outcome.statusCode = status.isValid() ? status.toInt() : 0;
    outcome.networkError = reply->error();
    // Must come before the other tests: a reply can carry a valid status such as 200 and still
    // have passed a limit.
    if (const QMReplyFailure bound = QMReplyGuard::failure(reply); bound != QMReplyFailure::none) {
        // Every failure other than timedOut ends up as tooLarge, so a new QMReplyFailure value
        // needs its own case here.
        outcome.kind = bound == QMReplyFailure::timedOut ? QMTransportOutcome::Kind::timedOut
                                                         : QMTransportOutcome::Kind::tooLarge;
        outcome.description = QMReplyGuard::failureDescription(reply);
        return outcome;
    }
    // This error is itself below 100, so testing it after the connection check would turn it into
    // a plain failure.
    if (outcome.networkError == QNetworkReply::InsecureRedirectError) {
        const QUrl target = QUrl::fromEncoded(reply->rawHeader("Location"));
        outcome.kind = QMTransportOutcome::Kind::redirectRefused;
        // A relative Location such as "/login" is resolved against the reply's URL. User info and
        // query are dropped to keep credentials and tokens out of the message.
        outcome.description
            = QStringLiteral(
                "The server redirected the request out of its origin, to %1; the redirect was not followed.")
                  .arg(reply->url().resolved(target).toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery));
        return outcome;
    }
    // A connection closed halfway through a 200 body gives error 2 and fails despite its status; a
    // 404 gives error 203 and passes on as a response.
    const bool connectionFailed = outcome.networkError != QNetworkReply::NoError && outcome.networkError < 100;
    if (connectionFailed || !status.isValid()) {
        outcome.kind = QMTransportOutcome::Kind::failed;
        outcome.description = reply->errorString();
        return outcome;
    }
    outcome.kind = QMTransportOutcome::Kind::response;
    // Clears the error that merely restates the status, so callers must read statusCode to tell a
    // 404 from a 200.
    outcome.networkError = QNetworkReply::NoError;
    return outcome;
}
