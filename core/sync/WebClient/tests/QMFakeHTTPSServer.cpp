// A local HTTPS test server with a self-signed certificate: recorded requests, scripted replies,
// streams and failures.
#include "core/sync/WebClient/tests/QMFakeHTTPSServer.h"

#include <QDateTime>
#include <QHostAddress>
#include <QPointer>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QThread>
#include <QTimer>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <chrono>
#include <stdexcept>

namespace testsupport {

namespace fake_https_detail {

// Serves scripted HTTP/1.1 replies from a thread of its own, where Worker owns the listener and
// the sockets. Bytes of a connection collect in a per-socket buffer; serve() cuts whole requests
// off its front, gets a reply from the owner, records the request and writes according to the
// reply's kind. Script, handler and recorded requests are shared with the test's threads under one
// mutex, and a condition variable announces new requests. One key and certificate, made on first
// use, serve the whole process.
struct Identity {
    QSslCertificate certificate;
    QSslKey key;
};

// Copies the bytes out of the BIO's own memory, so the result stays valid after BIO_free.
QByteArray bioBytes(BIO* bio)
{
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio, &data);
    return QByteArray(data, static_cast<qsizetype>(length));
}

void addExtension(X509* cert, int nid, const char* value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // The certificate is passed as both issuer and subject because it signs itself; the "hash"
    // extension value needs the subject here to find its public key.
    X509V3_set_ctx(&context, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    if (!extension)
        throw std::runtime_error("test certificate extension");
    // X509_add_ext stores a duplicate at the end of the list, so the extension made here still has
    // to be freed.
    X509_add_ext(cert, extension, -1);
    X509_EXTENSION_free(extension);
}

// A P-256 key and a self-signed certificate for 127.0.0.1 and localhost,
// made once per test process and never written anywhere.
Identity makeIdentity()
{
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    if (!key || !cert)
        throw std::runtime_error("test certificate key");
    // The version field counts from zero: 2 means X.509 v3, the version that allows extensions.
    X509_set_version(cert, 2);
    // The mask keeps the low 31 bits, so the serial is never negative and fits a 32-bit long.
    ASN1_INTEGER_set(X509_get_serialNumber(cert), static_cast<long>(QDateTime::currentSecsSinceEpoch() & 0x7fffffff));
    // Starting a day in the past keeps the certificate valid for a client whose clock runs
    // somewhat behind.
    X509_gmtime_adj(X509_getm_notBefore(cert), -24 * 3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 7 * 24 * 3600);
    // The key must be set before the subject key identifier is added below, since that extension
    // is a hash of it.
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(
        name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(
        name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Test Sync Service"), -1, -1, 0);
    X509_set_issuer_name(cert, name);
    // Marked as a CA because clients put this same certificate in their CA list and verify it as
    // its own issuer.
    addExtension(cert, NID_basic_constraints, "critical,CA:TRUE");
    addExtension(cert, NID_subject_key_identifier, "hash");
    // Clients compare the host in the URL with these names; the IP entry is the one that matches
    // baseURL().
    addExtension(cert, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
    // Signing comes last because the signature covers the fields and extensions set above; a later
    // change would invalidate it.
    if (X509_sign(cert, key, EVP_sha256()) <= 0)
        throw std::runtime_error("test certificate signature");

    BIO* certBIO = BIO_new(BIO_s_mem());
    BIO* keyBIO = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(certBIO, cert);
    PEM_write_bio_PrivateKey(keyBIO, key, nullptr, nullptr, 0, nullptr, nullptr);
    Identity identity { QSslCertificate(bioBytes(certBIO), QSsl::Pem), QSslKey(bioBytes(keyBIO), QSsl::Ec) };
    BIO_free(certBIO);
    BIO_free(keyBIO);
    X509_free(cert);
    EVP_PKEY_free(key);
    // Qt reports unreadable PEM as a null object rather than an exception, so failure has to be
    // asked for.
    if (identity.certificate.isNull() || identity.key.isNull())
        throw std::runtime_error("test certificate import");
    return identity;
}

const Identity& identity()
{
    // Initialisation of a local static is thread-safe and happens once; if makeIdentity() throws,
    // the next call tries again.
    static const Identity made = makeIdentity();
    return made;
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 409:
        return "Conflict";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

// NeedMore leaves the buffer untouched for another attempt when more bytes come, Done has removed
// exactly one request, and Bad makes serve() abort the connection.
enum class Parse { NeedMore, Done, Bad };

// Takes one whole request off the front of `buffer`.
Parse parseRequest(QByteArray& buffer, QMFakeRequest& request)
{
    // No progress is kept between calls: an incomplete request is parsed again from its first byte
    // each time.
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return Parse::NeedMore;
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    if (requestLine.size() != 3)
        return Parse::Bad;
    request = {};
    request.method = requestLine[0];
    const QByteArray target = requestLine[1];
    const qsizetype question = target.indexOf('?');
    // Kept apart from the query text so that "/p?" and "/p" remain distinguishable and target()
    // can rebuild either.
    request.hasQuery = question >= 0;
    request.path = request.hasQuery ? target.left(question) : target;
    request.query = request.hasQuery ? target.mid(question + 1) : QByteArray();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].endsWith('\r') ? lines[i].chopped(1) : lines[i];
        const qsizetype colon = line.indexOf(':');
        // Lines without a colon, or with nothing before it, are skipped rather than failing the
        // request.
        if (colon > 0)
            request.headers.append({ line.left(colon), line.mid(colon + 1).trimmed() });
    }
    qsizetype position = headerEnd + 4;
    // For "5\r\nhello\r\n0\r\n\r\n", counting from the body's start, the first size line ends at
    // 1, the data begins at 3 and position moves to 1+2+5+2 = 10. There the zero chunk is read,
    // position becomes 15, and the body is "hello".
    if (request.header("transfer-encoding").toLower() == "chunked") {
        QByteArray body;
        for (;;) {
            const qsizetype lineEnd = buffer.indexOf("\r\n", position);
            if (lineEnd < 0)
                return Parse::NeedMore;
            bool ok = false;
            // Sizes are hexadecimal; anything after a semicolon is a chunk extension and is
            // dropped.
            const qsizetype size = buffer.mid(position, lineEnd - position).split(';').value(0).toLongLong(&ok, 16);
            if (!ok)
                return Parse::Bad;
            // Waits for the chunk's data and its closing line break together, so a chunk is never
            // taken in part.
            if (buffer.size() < lineEnd + 2 + size + 2)
                return Parse::NeedMore;
            body += buffer.mid(lineEnd + 2, size);
            position = lineEnd + 2 + size + 2;
            if (size == 0)
                break;
        }
        request.body = body;
    } else {
        // Without the header the text is empty and converts to 0, so the request has no body and
        // is complete at once.
        const qsizetype length = request.header("content-length").toLongLong();
        if (buffer.size() - position < length)
            return Parse::NeedMore;
        request.body = buffer.mid(position, length);
        position += length;
    }
    // Bytes beyond this request belong to the next one on the connection and stay at the front of
    // the buffer.
    buffer.remove(0, position);
    return Parse::Done;
}

// Adds Content-Length from the actual body, so the client knows where the reply ends and the
// connection can stay open for another request.
QByteArray serialise(const QMFakeReply& reply)
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
    for (const auto& [name, value] : reply.headers)
        out += name + ": " + value + "\r\n";
    out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n\r\n";
    return out + reply.body;
}

} // namespace fake_https_detail

using namespace fake_https_detail;

// An absent header and one with an empty value both give empty bytes; hasHeader() tells them
// apart.
QByteArray QMFakeRequest::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

bool QMFakeRequest::hasHeader(const QByteArray& name) const
{
    for (const auto& entry : headers) {
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QByteArray QMFakeRequest::target() const
{
    return hasQuery ? path + '?' + query : path;
}

QMFakeReply QMFakeReply::json(int status, const QByteArray& body)
{
    return bytes(status, body, "application/json; charset=utf-8");
}

QMFakeReply QMFakeReply::bytes(int status, const QByteArray& body, const QByteArray& contentType)
{
    QMFakeReply reply;
    reply.status = status;
    reply.body = body;
    reply.headers.append({ "Content-Type", contentType });
    return reply;
}

QMFakeReply QMFakeReply::empty(int status)
{
    QMFakeReply reply;
    reply.status = status;
    return reply;
}

// The message and key are put between quotes as they are, so they must need no JSON escaping, and
// fieldsJSON must already be a JSON value. Code 42 with "Bad thing" and "bad_thing" gives
// {"code":42,"error":"Bad thing","key":"bad_thing"}.
QMFakeReply QMFakeReply::errorDocument(
    int status, int code, const QByteArray& message, const QByteArray& key, const QByteArray& fieldsJSON)
{
    QByteArray body = "{\"code\":" + QByteArray::number(code) + ",\"error\":\"" + message + '"';
    if (!key.isEmpty())
        body += ",\"key\":\"" + key + '"';
    if (!fieldsJSON.isEmpty())
        body += ",\"fields\":" + fieldsJSON;
    return json(status, body + '}');
}

QMFakeReply QMFakeReply::html(int status, const QByteArray& html)
{
    return bytes(status, html, "text/html; charset=utf-8");
}

// The status, headers and body of this reply are not used: serve() writes a fixed, truncated reply
// for this kind.
QMFakeReply QMFakeReply::dropped()
{
    QMFakeReply reply;
    reply.kind = Kind::Drop;
    return reply;
}

QMFakeReply QMFakeReply::noAnswer()
{
    QMFakeReply reply;
    reply.kind = Kind::NoAnswer;
    return reply;
}

QMFakeReply QMFakeReply::streamed(
    int status, const QList<QByteArray>& chunks, const QByteArray& contentType, bool cutShort)
{
    QMFakeReply reply = bytes(status, {}, contentType);
    reply.kind = Kind::Streamed;
    reply.chunks = chunks;
    reply.cutShort = cutShort;
    return reply;
}

QMFakeReply QMFakeReply::pacedBody(int status, const FakePacedBody& body, const QByteArray& contentType)
{
    QMFakeReply reply = bytes(status, {}, contentType);
    reply.kind = Kind::Paced;
    reply.paced = body;
    return reply;
}

// Appends without replacing, so a name given twice goes out as two header lines.
QMFakeReply& QMFakeReply::withHeader(const QByteArray& name, const QByteArray& value)
{
    headers.append({ name, value });
    return *this;
}

// Owns the listening socket and the connections; every call runs on the
// server's thread.
class QMFakeHTTPSServer::Worker : public QObject {
public:
    // QSslServer is a QTcpServer, so after this choice both transports share the same accept and
    // serve path. The listener is a child of the worker and therefore moves to the server thread
    // with it.
    Worker(QMFakeHTTPSServer& owner, Transport transport)
        : m_owner(owner)
    {
        if (transport == Transport::tls) {
            auto* tls = new QSslServer(this);
            QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
            configuration.setLocalCertificate(identity().certificate);
            configuration.setPrivateKey(identity().key);
            // The server asks clients for no certificate; whether the client verifies the server
            // is the client's own setting.
            configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
            tls->setSslConfiguration(configuration);
            m_server = tls;
        } else {
            m_server = new QTcpServer(this);
        }
        // With TLS this signal comes after the handshake, so accept() gets sockets that are
        // already encrypted.
        QObject::connect(m_server, &QTcpServer::pendingConnectionAvailable, this, [this] { accept(); });
    }

    // Port 0 lets the system pick a free port, which keeps parallel tests apart; a returned 0
    // therefore means failure.
    quint16 listen()
    {
        if (!m_server->listen(QHostAddress::LocalHost, 0))
            return 0;
        return m_server->serverPort();
    }

private:
    void accept()
    {
        while (QTcpSocket* socket = m_server->nextPendingConnection()) {
            // The buffer and the flag are owned by the readyRead connection below and so live as
            // long as the socket. Delayed steps hold plain references to them and must check that
            // the socket still exists first.
            auto buffer = std::make_shared<QByteArray>();
            auto silent = std::make_shared<bool>(false);
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QTcpSocket::readyRead, socket,
                [this, socket, buffer, silent] { serve(socket, *buffer, *silent); });
            // Bytes that arrived before readyRead was connected would raise no further signal, so
            // they are read here.
            serve(socket, *buffer, *silent);
        }
    }

    void serve(QTcpSocket* socket, QByteArray& buffer, bool& silent)
    {
        // Reads even while the connection is silent, so requests sent during a stream or paced
        // body are kept for later.
        buffer += socket->readAll();
        // One read may hold several requests; they are answered in order until the buffer runs
        // short or a reply silences the connection.
        while (!silent) {
            QMFakeRequest request;
            const Parse state = parseRequest(buffer, request);
            if (state == Parse::NeedMore)
                return;
            if (state == Parse::Bad) {
                socket->abort();
                return;
            }
            const QMFakeReply reply = m_owner.replyFor(request);
            // Recorded after the reply is chosen, so a test that waits for
            // the request sees the script already consumed.
            m_owner.record(request);
            // By now the request is recorded, so a client that holds its reply finds it in
            // requests().
            switch (reply.kind) {
            case QMFakeReply::Kind::Answer:
                socket->write(serialise(reply));
                break;
            case QMFakeReply::Kind::Drop:
                // A reply cut short: clients do not resend a request whose
                // reply had begun, so the failure reaches the caller.
                socket->write("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\npartial");
                // Closes after the pending bytes are written, so the client does see the start of
                // the reply; abort() would discard them.
                socket->disconnectFromHost();
                silent = true;
                return;
            case QMFakeReply::Kind::NoAnswer:
                silent = true;
                return;
            case QMFakeReply::Kind::Streamed:
                // Later requests on this connection wait until the stream ends.
                silent = true;
                stream(socket, reply, 0, buffer, silent);
                return;
            case QMFakeReply::Kind::Paced: {
                silent = true;
                QByteArray head
                    = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
                for (const auto& [name, value] : reply.headers)
                    head += name + ": " + value + "\r\n";
                socket->write(head + reply.paced.framingHeader() + "\r\n");
                QPointer<QTcpSocket> guarded(socket);
                // When the paced body is done, the connection is opened again and requests that
                // queued meanwhile are served. If the socket has gone, so have buffer and silent,
                // hence the check before either is touched.
                writePacedBody(socket, reply.paced, [this, guarded, &buffer, &silent] {
                    if (!guarded)
                        return;
                    silent = false;
                    serve(guarded, buffer, silent);
                });
                return;
            }
            }
        }
    }

    // Sends one chunk per call and schedules itself for the next. With "first ", "" and "third",
    // index 0 writes the head and a chunk of size 6, index 1 writes nothing, index 2 a chunk of
    // size 5, and index 3 ends the body.
    void stream(QTcpSocket* socket, const QMFakeReply& reply, qsizetype next, QByteArray& buffer, bool& silent,
        int heldRounds = 0)
    {
        // The first chunk is never held. 2000 rounds of 5 ms give the ten-second limit, after
        // which the chunk is sent anyway; the count starts afresh for each chunk.
        if (next > 0 && next < reply.chunks.size() && reply.holdChunk && heldRounds < 2000 && reply.holdChunk(next)) {
            QPointer<QTcpSocket> guarded(socket);
            // The reply is captured by value because the caller's copy is gone when the timer
            // fires.
            QTimer::singleShot(5, socket, [this, guarded, reply, next, &buffer, &silent, heldRounds] {
                if (guarded)
                    stream(guarded, reply, next, buffer, silent, heldRounds + 1);
            });
            return;
        }
        if (next == 0) {
            QByteArray head
                = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
            for (const auto& [name, value] : reply.headers)
                head += name + ": " + value + "\r\n";
            socket->write(head + "Transfer-Encoding: chunked\r\n\r\n");
        }
        if (next < reply.chunks.size()) {
            const QByteArray& chunk = reply.chunks[next];
            // An empty chunk must not be written: size 0 is the end marker of chunked encoding and
            // would finish the body early.
            if (!chunk.isEmpty())
                socket->write(QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n");
            socket->flush();
            QPointer<QTcpSocket> guarded(socket);
            QTimer::singleShot(1, socket, [this, guarded, reply, next, &buffer, &silent] {
                if (guarded)
                    stream(guarded, reply, next + 1, buffer, silent);
            });
            return;
        }
        // The flag stays set, so later requests on this connection are buffered but not answered.
        if (reply.holdOpen)
            return;
        if (reply.cutShort) {
            socket->disconnectFromHost();
            return;
        }
        socket->write("0\r\n\r\n");
        silent = false;
        // Requests already in the buffer raise no new readyRead, so they must be taken up from
        // here.
        serve(socket, buffer, silent);
    }

    QMFakeHTTPSServer& m_owner;
    QTcpServer* m_server = nullptr;
};

QMFakeHTTPSServer::QMFakeHTTPSServer(Transport transport)
    : m_thread(std::make_unique<QThread>())
    , m_transport(transport)
{
    identity(); // made here, so a failure shows on the test's own thread
    m_thread->setObjectName(QStringLiteral("fake-https-server"));
    // The worker is built on the caller's thread but moved before it listens, so its sockets are
    // created on the thread that uses them. The blocking call makes m_port final before the
    // constructor goes on.
    m_worker = new Worker(*this, transport);
    m_worker->moveToThread(m_thread.get());
    m_thread->start();
    QMetaObject::invokeMethod(
        m_worker, [this] { m_port = m_worker->listen(); }, Qt::BlockingQueuedConnection);
    if (m_port == 0)
        throw std::runtime_error("the fake HTTPS server could not listen");
}

QMFakeHTTPSServer::~QMFakeHTTPSServer()
{
    // Sockets must be destroyed on their own thread, and blocking ensures that no request reaches
    // this object afterwards. Destroying the server from a handler would deadlock, as handlers run
    // on that same thread.
    QMetaObject::invokeMethod(
        m_worker, [this] { delete m_worker; }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
}

QUrl QMFakeHTTPSServer::baseURL() const
{
    return QUrl(
        (m_transport == Transport::tls ? QStringLiteral("https://127.0.0.1:%1") : QStringLiteral("http://127.0.0.1:%1"))
            .arg(m_port));
}

QSslCertificate QMFakeHTTPSServer::certificate()
{
    return identity().certificate;
}

QSslConfiguration QMFakeHTTPSServer::trustingConfiguration()
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificate(certificate());
    return configuration;
}

void QMFakeHTTPSServer::enqueue(const QMFakeReply& reply)
{
    std::lock_guard lock(m_mutex);
    m_script.append(reply);
}

void QMFakeHTTPSServer::setHandler(Handler handler)
{
    std::lock_guard lock(m_mutex);
    m_handler = std::move(handler);
}

QList<QMFakeRequest> QMFakeHTTPSServer::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

int QMFakeHTTPSServer::requestCount() const
{
    std::lock_guard lock(m_mutex);
    return static_cast<int>(m_requests.size());
}

// Counts requests since the last clearRequests(), not since this call, so it returns at once when
// enough are already there.
bool QMFakeHTTPSServer::waitForRequests(int count, int limitMs) const
{
    std::unique_lock lock(m_mutex);
    return m_arrived.wait_for(lock, std::chrono::milliseconds(limitMs), [&] { return m_requests.size() >= count; });
}

// Clears only the record; replies still in the script and the handler stay.
void QMFakeHTTPSServer::clearRequests()
{
    std::lock_guard lock(m_mutex);
    m_requests.clear();
}

void QMFakeHTTPSServer::record(const QMFakeRequest& request)
{
    {
        std::lock_guard lock(m_mutex);
        m_requests.append(request);
    }
    // Notified after the lock is released, so a woken waiter can take the mutex straight away.
    m_arrived.notify_all();
}

QMFakeReply QMFakeHTTPSServer::replyFor(const QMFakeRequest& request)
{
    Handler handler;
    {
        std::lock_guard lock(m_mutex);
        if (!m_script.isEmpty())
            return m_script.takeFirst();
        // The handler is copied and called without the lock, so it may itself call enqueue() or
        // requests(), which take the same non-recursive mutex. It runs on the server thread, and
        // while it blocks no connection is served.
        handler = m_handler;
    }
    if (handler)
        return handler(request);
    return QMFakeReply::json(404, "{\"code\":404,\"error\":\"No reply scripted\"}");
}

} // namespace testsupport
