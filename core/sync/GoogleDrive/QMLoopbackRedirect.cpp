// The sign-in redirect listener on 127.0.0.1 waiting for "/quillmark2" and handing its URL to the
// caller.
#include "core/sync/GoogleDrive/QMLoopbackRedirect.h"

#include "core/sync/GoogleDrive/QMGoogleAuthError.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

// Receives one browser redirect over plain HTTP on a local port. listen() must come first, then
// redirectURI() for the sign-in page, then waitForRedirect(), which serves connections one after
// another until one asks for the path below. The query is passed on uninterpreted;
// QMGoogleOAuth::codeFromRedirect reads it. A successful wait closes the server, so another
// sign-in needs a new listen().
const QByteArray redirectPath = "/quillmark2";
// A browser's request line and headers fit well within this.
constexpr qsizetype maximumRequestBytes = 16 * 1024;

// The request target of the request line, once the headers are in; empty
// when the request is not a GET or does not arrive complete.
QByteArray readRequestTarget(QTcpSocket& socket, QElapsedTimer& clock, std::chrono::milliseconds limit)
{
    QByteArray request;
    while (!request.contains("\r\n\r\n")) {
        // The clock is the caller's and keeps running across connections, so a slow request uses
        // up the same limit as the wait itself.
        const qint64 left = limit.count() - clock.elapsed();
        if (left <= 0 || request.size() > maximumRequestBytes)
            return {};
        // A wait that merely runs out leaves the socket connected and the loop goes on; a closed
        // connection ends it.
        if (!socket.waitForReadyRead(int(std::min<qint64>(left, 1000)))
            && socket.state() != QAbstractSocket::ConnectedState)
            return {};
        request += socket.readAll();
    }
    // "GET /quillmark2?code=x HTTP/1.1" splits into three pieces, and the middle one is the
    // target.
    const QList<QByteArray> requestLine = request.left(request.indexOf("\r\n")).split(' ');
    if (requestLine.size() != 3 || requestLine[0] != "GET")
        return {};
    return requestLine[1];
}

void answer(QTcpSocket& socket, const QByteArray& status, const QByteArray& html)
{
    socket.write("HTTP/1.1 " + status + "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: "
        + QByteArray::number(html.size()) + "\r\nConnection: close\r\n\r\n" + html);
    // The blocking waits push the page out before the caller destroys the socket.
    socket.waitForBytesWritten(2000);
    socket.disconnectFromHost();
    if (socket.state() != QAbstractSocket::UnconnectedState)
        socket.waitForDisconnected(1000);
}

} // namespace

QMLoopbackRedirect::QMLoopbackRedirect() = default;
QMLoopbackRedirect::~QMLoopbackRedirect() = default;

QMStatus QMLoopbackRedirect::listen()
{
    m_server = std::make_unique<QTcpServer>();
    // Port 0 lets the system choose a free one, which redirectURI() then reads back.
    if (!m_server->listen(QHostAddress::LocalHost, 0))
        return QMError::withDescription(QMGoogleAuthErrorDomain, QMGoogleAuthError::missingCallbackURL,
            QStringLiteral("No local port for the sign-in redirect: %1").arg(m_server->errorString()));
    return {};
}

QString QMLoopbackRedirect::redirectURI() const
{
    // The port is 0 before listen() and again after the server has closed, so the URI must be
    // taken in between.
    const quint16 port = m_server ? m_server->serverPort() : 0;
    return QStringLiteral("http://127.0.0.1:%1").arg(port) + QString::fromLatin1(redirectPath);
}

QMResult<QUrl> QMLoopbackRedirect::waitForRedirect(std::chrono::milliseconds limit)
{
    QElapsedTimer clock;
    clock.start();
    while (m_server && clock.elapsed() < limit.count()) {
        const qint64 left = limit.count() - clock.elapsed();
        // Connections already queued are taken without waiting. Otherwise the wait runs in slices
        // of at most a second.
        if (!m_server->hasPendingConnections() && !m_server->waitForNewConnection(int(std::min<qint64>(left, 1000))))
            continue;
        std::unique_ptr<QTcpSocket> socket(m_server->nextPendingConnection());
        if (!socket)
            continue;
        const QByteArray target = readRequestTarget(*socket, clock, limit);
        const QUrl url(QStringLiteral("http://127.0.0.1") + QString::fromLatin1(target), QUrl::StrictMode);
        // A browser may also ask for something like "/favicon.ico"; that gets its 404 and the wait
        // goes on.
        if (target.isEmpty() || !url.isValid() || url.path(QUrl::FullyEncoded).toLatin1() != redirectPath) {
            answer(*socket, "404 Not Found", "<!DOCTYPE html><title>Not found</title>");
            continue;
        }
        answer(*socket, "200 OK",
            "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Quillmark</title></head>"
            "<body><p>You can close this window and return to Quillmark.</p></body></html>");
        m_server->close();
        return url;
    }
    return QMGoogleAuthErrorMake(
        QMGoogleAuthError::signInTimedOut, QStringLiteral("The Google sign-in did not come back in time."));
}
