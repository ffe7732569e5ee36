#pragma once
// An HTTP client for addresses that outside input names (a preview's
// pictures): before each request, and again at each redirect, the host is
// looked up and every address it names must pass the guard
// (QMAddressGuard.h); the request then connects to the address that was
// checked, so a second look-up cannot lead it elsewhere. A name with one
// refused address is refused (QMHTTPClientAddressRefusedError) without
// connecting anywhere.
//
// Redirects are followed here, at most ten, and only within the first
// request's origin, as the transport's rule has it (QMHTTPTransport.h); one
// out of it fails with InsecureRedirectError. The request's time-out bounds
// the whole: look-ups, redirects and bodies.

#include "qmcoremodel_export.h"
#include "core/model/HTTP/QMAddressGuard.h"
#include "core/model/HTTP/QMHTTPClient.h"
#include "core/model/HTTP/QMHostResolver.h"

#include <memory>

class QMCOREMODEL_EXPORT QMPublicAddressHTTPClient : public QMHTTPClient {
public:
    // Sends through `client` (kept alive by the caller), which must honour
    // connectTo and followRedirects as QMNetworkHTTPClient does; null
    // `resolver`: the system's.
    QMPublicAddressHTTPClient(
        QMHTTPClient& client, QMPublicAddressGuard guard, std::shared_ptr<QMHostResolver> resolver = nullptr);

    QMResult<QMHTTPResponse> send(const QMHTTPRequest& request) override;

    static constexpr int maximumRedirects = 10;

private:
    // The address to connect to for `url`, or why there is none.
    QMResult<QMIPAddress> checkedAddress(const QUrl& url, std::chrono::milliseconds timeout) const;

    QMHTTPClient& m_client;
    QMPublicAddressGuard m_guard;
    std::shared_ptr<QMHostResolver> m_resolver;
};
