#pragma once
// QMHTTPClient over QtNetwork. Each send() makes its own network access
// manager on the calling thread and waits in a local event loop, so it works
// on the main thread and on dispatch queue threads alike. Redirects are
// followed only when they do not lower security (https to http is refused).

#include "QMCore/Configuration/QMHTTPClient.h"

class QMNetworkHTTPClient : public QMHTTPClient {
public:
    QMResult<QMHTTPResponse> send(const QMHTTPRequest& request) override;
};
