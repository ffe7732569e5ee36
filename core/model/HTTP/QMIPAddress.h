#pragma once
// An IPv4 or IPv6 address as a plain value: read from and written as text in
// the notations the system's resolver uses, compared and classified without
// the network library, so the checks on where a request may go need nothing
// loaded to answer.

#include "qmcoremodel_export.h"

#include <QString>

#include <array>
#include <cstdint>

class QMCOREMODEL_EXPORT QMIPAddress {
public:
    enum class Family { none, ipv4, ipv6 };

    // No address (isNull()).
    QMIPAddress() = default;

    // Reads a numeric address, surrounding white space ignored: IPv4 in
    // any of the forms the C library's inet_aton takes ("127.0.0.1",
    // "127.1", "0x7f.0.0.1", "0177.0.0.1"), IPv6 with an optional
    // "%scope". Anything else, a host name among them, is no address.
    static QMIPAddress fromString(const QString& text);
    static QMIPAddress fromIPv4(std::uint32_t address);
    static QMIPAddress localHostIPv4() { return fromIPv4(0x7F000001); }

    bool isNull() const { return m_family == Family::none; }
    Family family() const { return m_family; }
    // The address in host order; 0 when it is not IPv4.
    std::uint32_t toIPv4() const;
    // The sixteen bytes of an IPv6 address; all zero when it is not IPv6.
    const std::array<std::uint8_t, 16>& ipv6Bytes() const { return m_bytes; }
    // 127.0.0.0/8, ::1, and 127.0.0.0/8 mapped into IPv6.
    bool isLoopback() const;
    // Dotted decimal, or the shortest IPv6 text with its scope; empty for
    // no address.
    QString toString() const;

    friend bool operator==(const QMIPAddress&, const QMIPAddress&) = default;

private:
    Family m_family = Family::none;
    // IPv4 in the first four bytes, network order.
    std::array<std::uint8_t, 16> m_bytes {};
    QString m_scope;
};

// "localhost" (in any case) or a numeric loopback address: a host a plain
// http request may go to without leaving the machine.
QMCOREMODEL_EXPORT bool QMIsLoopbackHost(const QString& host);
