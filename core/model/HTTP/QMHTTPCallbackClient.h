#pragma once
// Requests that must not block their thread: each is sent on a transport of
// the thread that made the client, and its outcome and body come back to a
// callback on that thread once the reply ends. The transport's rules hold
// (QMHTTPTransport.h); the request's time-out and body bound are read as
// QMNetworkHTTPClient reads them. Callers see outcomes, never the network
// library's replies.

#include "qmcoremodel_export.h"
#include "core/model/HTTP/QMHTTPClient.h"
#include "core/model/HTTP/QMHTTPTransport.h"

#include <QByteArray>

#include <functional>
#include <memory>

class QMCOREMODEL_EXPORT QMHTTPCallbackClient {
public:
    using Completion = std::function<void(const QMTransportOutcome& outcome, const QByteArray& body)>;

    // The transport is made at the first send.
    QMHTTPCallbackClient();
    // Ends the requests still out; their completions never run. On the
    // client's thread.
    ~QMHTTPCallbackClient();
    QMHTTPCallbackClient(const QMHTTPCallbackClient&) = delete;
    QMHTTPCallbackClient& operator=(const QMHTTPCallbackClient&) = delete;

    // Returns at once; on the client's thread, whose event loop serves the
    // reply.
    void send(const QMHTTPRequest& request, Completion completion);

private:
    std::unique_ptr<QMHTTPTransport> m_transport;
};
