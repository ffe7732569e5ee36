#pragma once
// An HTTPS/1.1 server on 127.0.0.1 for tests of every client that talks to the
// sync service. Its certificate is self-signed and made in memory when the
// first server starts; only clients that add `certificate()` to their CA list
// trust it, so the clients keep full TLS verification.
//
// The server runs on a thread of its own. Each request is recorded whole
// (method, path and query as sent, headers, body bytes) and answered with the
// next scripted reply, else by the handler, else with 404. Replies can also
// drop the connection, never answer (the client then times out), stream
// the body in pieces or pace it (a body that never ends or trickles).

#include "core/model/HTTP/tests/FakePacedBody.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QUrl>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

class QThread;

namespace testsupport {

struct QMFakeRequest {
    QByteArray method;
    QByteArray path; // as sent, still percent-encoded, without the query
    QByteArray query; // without "?"; empty when none
    bool hasQuery = false; // "?" present, even with nothing after it
    QList<QPair<QByteArray, QByteArray>> headers; // in order, names as sent
    QByteArray body;

    // The first header of that name (compared without case), else empty.
    QByteArray header(const QByteArray& name) const;
    bool hasHeader(const QByteArray& name) const;
    // path, then "?" and the query when there is one.
    QByteArray target() const;
};

struct QMFakeReply {
    enum class Kind {
        Answer, // send status, headers, body
        Drop, // close the connection in the middle of the reply
        NoAnswer, // keep the connection open and stay silent
        Streamed, // status and headers, then `chunks` one at a time (chunked encoding)
        Paced, // status and headers, then `paced`
    };

    Kind kind = Kind::Answer;
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // Streamed: the body's pieces, each written and flushed on its own turn
    // of the server's event loop, so the client reads them as they come.
    QList<QByteArray> chunks;
    // Streamed: the connection closes after the chunks, without the final
    // empty chunk, as when the server goes away in the middle of the body.
    bool cutShort = false;
    // Streamed: after the chunks the connection stays open and silent, as
    // when the server stalls in the middle of the body (wins over cutShort).
    bool holdOpen = false;
    // Streamed: while this answers true for the index of the next chunk, the
    // server waits before writing it (about ten seconds at most), so a test
    // can let the client read what came so far before more arrives.
    std::function<bool(qsizetype next)> holdChunk;
    FakePacedBody paced;

    static QMFakeReply json(int status, const QByteArray& body);
    static QMFakeReply bytes(int status, const QByteArray& body, const QByteArray& contentType);
    static QMFakeReply empty(int status);
    // The server's error document {"code", "error"[, "key"][, "fields"]}.
    static QMFakeReply errorDocument(
        int status, int code, const QByteArray& message, const QByteArray& key = {}, const QByteArray& fieldsJSON = {});
    static QMFakeReply html(int status, const QByteArray& html);
    static QMFakeReply dropped();
    static QMFakeReply noAnswer();
    static QMFakeReply streamed(
        int status, const QList<QByteArray>& chunks, const QByteArray& contentType, bool cutShort = false);

    static QMFakeReply pacedBody(int status, const FakePacedBody& body, const QByteArray& contentType);

    QMFakeReply& withHeader(const QByteArray& name, const QByteArray& value);
};

class QMFakeHTTPSServer {
public:
    using Handler = std::function<QMFakeReply(const QMFakeRequest&)>;

    // Plain HTTP serves the programs a test starts, which cannot be told
    // to trust the server's certificate; the loopback keeps it local.
    enum class Transport { tls, plainHTTP };

    // Listens at once on an ephemeral port of 127.0.0.1.
    explicit QMFakeHTTPSServer(Transport transport = Transport::tls);
    ~QMFakeHTTPSServer();
    QMFakeHTTPSServer(const QMFakeHTTPSServer&) = delete;
    QMFakeHTTPSServer& operator=(const QMFakeHTTPSServer&) = delete;

    // "https://127.0.0.1:<port>" (no path); "http://…" in plain HTTP.
    QUrl baseURL() const;
    quint16 port() const { return m_port; }

    // The server's certificate, to be trusted by the client under test.
    static QSslCertificate certificate();
    // The default configuration with `certificate()` added to its CAs.
    static QSslConfiguration trustingConfiguration();

    // Replies in order, one per request; consumed before the handler is asked.
    void enqueue(const QMFakeReply& reply);
    void setHandler(Handler handler);

    QList<QMFakeRequest> requests() const;
    int requestCount() const;
    // Blocks until `count` requests have arrived; false when `limitMs` passed
    // first (a safety net for a broken client, not a timing check).
    bool waitForRequests(int count, int limitMs = 20000) const;
    void clearRequests();

private:
    class Worker;
    friend class Worker;

    void record(const QMFakeRequest& request);
    QMFakeReply replyFor(const QMFakeRequest& request);

    std::unique_ptr<QThread> m_thread;
    Worker* m_worker = nullptr; // lives on m_thread
    quint16 m_port = 0;
    Transport m_transport = Transport::tls;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_arrived;
    QList<QMFakeRequest> m_requests;
    QList<QMFakeReply> m_script;
    Handler m_handler;
};

} // namespace testsupport
