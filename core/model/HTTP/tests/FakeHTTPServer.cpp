// A tiny HTTP/1.1 test server on 127.0.0.1 that records every request and answers through a
// handler.
#include "core/model/HTTP/tests/FakeHTTPServer.h"

#include <QHostAddress>
#include <QTcpSocket>

#include <memory>

namespace testsupport {

namespace {

// Accepts connections on a loopback port, collects each one's bytes until a whole request is
// there, records it and writes back the handler's reply. The path runs from serve() through
// parseRequest() to the handler, then either to one write with a Content-Length or to
// writePacedBody() for a paced body. The request list and the handler are shared state behind one
// mutex, so a test may set or read them from another thread. The sockets depend on the event loop
// of the server's thread, so nothing is answered unless that loop runs. A status without its own
// phrase goes out as "Status".
const char* reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 202:
        return "Accepted";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 307:
        return "Temporary Redirect";
    case 308:
        return "Permanent Redirect";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 404:
        return "Not Found";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

// Parses a complete request out of `buffer`; false while more bytes are needed.
bool parseRequest(const QByteArray& buffer, FakeHTTPRequest& request)
{
    // The whole buffer is parsed afresh on each call. For "GET / HTTP/1.1" and a blank line
    // headerEnd is 14, so the body starts at 18.
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return false;
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    request.target = requestLine.value(1);
    // Names are stored in lower case, so look them up that way. Only the first colon splits, which
    // keeps the port in a Host value, and a repeated name keeps its last value.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    // A request without Content-Length counts as having no body and is complete at the blank line.
    const qsizetype length = request.headers.value("content-length", "0").toLongLong();
    if (buffer.size() - (headerEnd + 4) < length)
        return false;
    request.body = buffer.mid(headerEnd + 4, length);
    return true;
}

} // namespace

FakeHTTPServer::FakeHTTPServer()
{
    // Port 0 lets the system pick a free port, so several servers can run side by side; baseURL()
    // tells which one it was.
    m_server.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = m_server.nextPendingConnection())
            serve(socket);
    });
}

QUrl FakeHTTPServer::baseURL() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()));
}

void FakeHTTPServer::setHandler(std::function<FakeHTTPReply(const FakeHTTPRequest&)> handler)
{
    std::lock_guard lock(m_mutex);
    m_handler = std::move(handler);
}

QList<FakeHTTPRequest> FakeHTTPServer::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

void FakeHTTPServer::serve(QTcpSocket* socket)
{
    // Shared with the lambda below, because one request may arrive over several readyRead signals.
    auto buffer = std::make_shared<QByteArray>();
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
        buffer->append(socket->readAll());
        FakeHTTPRequest request;
        if (!parseRequest(*buffer, request))
            return;
        buffer->clear();
        FakeHTTPReply reply;
        {
            // The handler runs with the mutex held, so it must not call requests() or setHandler()
            // on this server: std::mutex is not recursive.
            std::lock_guard lock(m_mutex);
            m_requests.append(request);
            if (m_handler)
                reply = m_handler(request);
        }
        QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
        out += "Content-Type: " + reply.contentType + "\r\n";
        if (!reply.location.isEmpty())
            out += "Location: " + reply.location + "\r\n";
        if (reply.paced) {
            // The header goes out first with the framing that suits the body; the connection
            // closes only once the last piece is written.
            socket->write(out + reply.paced->framingHeader() + "Connection: close\r\n\r\n");
            writePacedBody(socket, *reply.paced, [socket] { socket->disconnectFromHost(); });
            return;
        }
        out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
        out += "Connection: close\r\n\r\n";
        out += reply.body;
        socket->write(out);
        // Closes only after the pending bytes are written, so the client still gets the whole
        // body.
        socket->disconnectFromHost();
    });
}

} // namespace testsupport
