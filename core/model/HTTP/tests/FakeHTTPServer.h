#pragma once
// A tiny HTTP/1.1 server on 127.0.0.1 for tests. It lives on the thread that
// made it and is serviced by that thread's event loop (a blocking
// QMNetworkHTTPClient call on the same thread runs one). Every request is
// recorded whole; the answer comes from the handler (200 with an empty body
// by default). One request per connection. A reply may bring a paced body
// instead (endless or trickling, see FakePacedBody).

#include "core/model/HTTP/tests/FakePacedBody.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <functional>
#include <mutex>
#include <optional>

namespace testsupport {

struct FakeHTTPRequest {
    QByteArray method;
    QByteArray target; // path and query as sent
    QMap<QByteArray, QByteArray> headers; // names lower-cased
    QByteArray body;
};

struct FakeHTTPReply {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    // Replaces `body` when set.
    std::optional<FakePacedBody> paced = std::nullopt;
    // Sent as the "Location" header when not empty (a redirect's target).
    QByteArray location = {};
};

class FakeHTTPServer : public QObject {
public:
    FakeHTTPServer();

    // "http://127.0.0.1:<port>"
    QUrl baseURL() const;

    void setHandler(std::function<FakeHTTPReply(const FakeHTTPRequest&)> handler);
    QList<FakeHTTPRequest> requests() const;

private:
    void serve(QTcpSocket* socket);

    QTcpServer m_server;
    mutable std::mutex m_mutex;
    std::function<FakeHTTPReply(const FakeHTTPRequest&)> m_handler;
    QList<FakeHTTPRequest> m_requests;
};

} // namespace testsupport
