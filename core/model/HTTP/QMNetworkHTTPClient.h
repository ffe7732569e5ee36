#pragma once
// QMHTTPClient over the HTTP transport. Each send() makes its own transport
// on the calling thread and waits in a local event loop, so it works on the
// main thread and on dispatch queue threads alike. Redirects, TLS and the
// reply's bounds follow the transport's rules (QMHTTPTransport.h); a
// redirect the transport refuses fails with QNetworkReply's
// InsecureRedirectError. A request with an address to connect to reaches
// that address under the URL's host name (QMHTTPRequest::connectTo).

#include "qmcoremodel_export.h"
#include "core/model/HTTP/QMHTTPClient.h"

#include <QList>
#include <QSslCertificate>

class QMCOREMODEL_EXPORT QMNetworkHTTPClient : public QMHTTPClient {
public:
    // Out of line, so that making and dropping a client needs the network
    // library only where the client itself is built.
    QMNetworkHTTPClient();
    // `additionalAuthorities` are trusted besides the system's (for a test's
    // own server); peers are verified either way.
    explicit QMNetworkHTTPClient(QList<QSslCertificate> additionalAuthorities);
    ~QMNetworkHTTPClient() override;

    QMResult<QMHTTPResponse> send(const QMHTTPRequest& request) override;

private:
    QList<QSslCertificate> m_additionalAuthorities;
};
