#pragma once
// QMHTTPClient over QtNetwork. Each send() makes its own network access
// manager on the calling thread and waits in a local event loop, so it works
// on the main thread and on dispatch queue threads alike. Redirects are
// followed only when they do not lower security (https to http is refused).

#include "QMCore/Configuration/QMHTTPClient.h"

#include <QSslConfiguration>

#include <optional>

class QMNetworkHTTPClient : public QMHTTPClient {
public:
    // `ssl` replaces the default TLS configuration (for example to trust one
    // more authority); peers are verified either way.
    explicit QMNetworkHTTPClient(std::optional<QSslConfiguration> ssl = std::nullopt)
        : m_ssl(std::move(ssl))
    {
    }

    QMResult<QMHTTPResponse> send(const QMHTTPRequest& request) override;

private:
    std::optional<QSslConfiguration> m_ssl;
};
