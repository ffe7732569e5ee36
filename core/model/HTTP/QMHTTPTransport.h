#pragma once
// The one way the system's clients put an HTTP request on the wire. Every
// QNetworkAccessManager of the core is made here, so the clients (the small
// HTTP client, the web client's network, the URL session, the GraphQL
// client) share one set of rules:
//   - redirects are followed only within the request's origin (same scheme,
//     host and port): a request never carries its headers, the session's
//     token among them, to another host, and never gives up TLS. Any other
//     redirect ends the request as refused (`redirectRefused`);
//   - TLS peers are always verified, against the system's authorities and
//     the ones the owner adds (tests add their own server's);
//   - the proxy is the application's (none unless a process sets one);
//   - each reply is watched by the reply guard: the deadline of the whole
//     request and the cap on what a reply may hold in memory (QMReplyGuard).
//
// A transport belongs to the thread that made it; that thread's event loop
// serves its replies. Replies are children of the transport: destroying it
// ends the ones still out.

#include "qmcoremodel_export.h"
#include "core/model/HTTP/QMReplyGuard.h"

#include <QByteArray>
#include <QList>
#include <QNetworkReply>
#include <QObject>
#include <QSslCertificate>
#include <QString>

class QIODevice;
class QNetworkAccessManager;
class QNetworkRequest;
class QSslConfiguration;

// What came of a finished reply, before each client turns it into its own
// error domain.
struct QMTransportOutcome {
    enum class Kind {
        response, // a status line arrived and the body was read whole
        timedOut, // past the deadline (or the limit on silence)
        tooLarge, // the body passed the in-memory cap
        redirectRefused, // a redirect out of the request's origin
        failed, // no usable reply: refused, reset, TLS, aborted
    };
    Kind kind = Kind::failed;
    // The HTTP status; 0 when none arrived.
    int statusCode = 0;
    // QtNetwork's own error number (NoError for a response).
    QNetworkReply::NetworkError networkError = QNetworkReply::NoError;
    // Why it failed, for the error's description; empty for a response.
    QString description;

    bool isResponse() const { return kind == Kind::response; }
};

class QMCOREMODEL_EXPORT QMHTTPTransport : public QObject {
public:
    explicit QMHTTPTransport(const QList<QSslCertificate>& additionalAuthorities = {}, QObject* parent = nullptr);
    ~QMHTTPTransport() override;
    QMHTTPTransport(const QMHTTPTransport&) = delete;
    QMHTTPTransport& operator=(const QMHTTPTransport&) = delete;

    // The TLS configuration every request gets: the system's, plus
    // `additionalAuthorities`, peers verified.
    static QSslConfiguration tlsConfiguration(const QList<QSslCertificate>& additionalAuthorities);

    // Off: a redirect is not followed at all but ends the reply as its
    // response (the caller checks where it leads before it follows).
    void setFollowsRedirects(bool follows) { m_followsRedirects = follows; }

    // Sends `request` with `method` and no body, a body in memory, or a body
    // read from `body` (which the caller keeps alive until the reply ends),
    // under `limits`. The rules above replace whatever `request` says about
    // redirects and TLS. Called on the transport's thread.
    QNetworkReply* send(QNetworkRequest request, const QByteArray& method, const QMReplyLimits& limits);
    QNetworkReply* send(
        QNetworkRequest request, const QByteArray& method, const QByteArray& body, const QMReplyLimits& limits);
    QNetworkReply* send(
        QNetworkRequest request, const QByteArray& method, QIODevice* body, const QMReplyLimits& limits);

    // Reads a finished reply. Codes of QtNetwork below 100 are failures of
    // the connection itself (refused, reset, timed out, TLS), even after a
    // status line arrived; the others restate an HTTP status (404 becomes a
    // "content not found" error), which is a response.
    static QMTransportOutcome outcome(const QNetworkReply* reply);

private:
    void prepare(QNetworkRequest& request) const;

    QNetworkAccessManager* m_manager;
    QList<QSslCertificate> m_additionalAuthorities;
    bool m_followsRedirects = true;
};
