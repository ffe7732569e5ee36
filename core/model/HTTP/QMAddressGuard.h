#pragma once
// Which addresses a request made on outside say-so may reach. A preview's
// picture address comes from whatever page the user typed, so fetching it
// must not let a page make the machine probe itself or its own network:
// loopback, the unspecified address (which reaches the machine itself),
// link-local (169.254.169.254 among them), private and unique-local ranges
// are refused, in IPv4, IPv6 and IPv4 mapped into IPv6.
//
// A test stands its own server on loopback in for the outside one: a guard
// may let exactly that one loopback address and port through, nothing more.

#include "qmcoremodel_export.h"
#include "core/model/HTTP/QMIPAddress.h"

#include <optional>

// The address lies in one of the ranges above.
QMCOREMODEL_EXPORT bool QMIsLocalNetworkAddress(const QMIPAddress& address);

struct QMLoopbackEndpoint {
    QMIPAddress address;
    quint16 port = 0;
};

class QMCOREMODEL_EXPORT QMPublicAddressGuard {
public:
    QMPublicAddressGuard() = default;
    // Also lets `testServer` through when it is a loopback address; any
    // other endpoint is ignored.
    explicit QMPublicAddressGuard(const QMLoopbackEndpoint& testServer);

    bool allows(const QMIPAddress& address, quint16 port) const;

private:
    std::optional<QMLoopbackEndpoint> m_testServer;
};
