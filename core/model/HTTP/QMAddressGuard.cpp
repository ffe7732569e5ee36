// The public address guard: refusing loopback, the any-address and private-network addresses for
// requests made on outside say-so.
#include "core/model/HTTP/QMAddressGuard.h"

namespace {

// Decides whether a request may go to an address. QMPublicAddressGuard::allows asks
// QMIsLocalNetworkAddress first, which sends IPv4 and IPv4-mapped addresses through this one range
// table and tests the other IPv6 ranges by their leading bytes. Only an address found local goes
// on to the test server exception.
bool isLocalIPv4(quint32 address)
{
    const struct {
        quint32 network;
        int prefix;
    } ranges[] = {
        { 0x00000000, 8 }, // "this network": 0.0.0.0 reaches the machine
        { 0x7F000000, 8 }, // loopback
        { 0x0A000000, 8 }, // private
        { 0xAC100000, 12 }, // private
        { 0xC0A80000, 16 }, // private
        { 0xA9FE0000, 16 }, // link-local
    };
    for (const auto& range : ranges) {
        const quint32 mask = ~quint32(0) << (32 - range.prefix);
        if ((address & mask) == range.network)
            return true;
    }
    return false;
}

} // namespace

bool QMIsLocalNetworkAddress(const QMIPAddress& address)
{
    if (address.family() == QMIPAddress::Family::ipv4)
        return isLocalIPv4(address.toIPv4());
    if (address.family() != QMIPAddress::Family::ipv6)
        return true; // no address: nothing to reach outside
    const auto& bytes = address.ipv6Bytes();
    bool zeroFirstTen = true;
    for (int i = 0; i < 10; ++i)
        zeroFirstTen = zeroFirstTen && bytes[i] == 0;
    if (zeroFirstTen && bytes[10] == 0xFF && bytes[11] == 0xFF)
        return isLocalIPv4(quint32(bytes[12]) << 24 | quint32(bytes[13]) << 16 | quint32(bytes[14]) << 8 | bytes[15]);
    const bool zeroFirstFifteen
        = zeroFirstTen && bytes[10] == 0 && bytes[11] == 0 && bytes[12] == 0 && bytes[13] == 0 && bytes[14] == 0;
    if (zeroFirstFifteen && bytes[15] <= 1)
        return true; // :: and ::1
    if ((bytes[0] & 0xFE) == 0xFC)
        return true; // unique-local fc00::/7
    // The mask keeps the top two bits, so second bytes 0x80 to 0xBF match.
    return bytes[0] == 0xFE && (bytes[1] & 0xC0) == 0x80; // link-local fe80::/10
}

QMPublicAddressGuard::QMPublicAddressGuard(const QMLoopbackEndpoint& testServer)
{
    if (testServer.address.isLoopback() && testServer.port != 0)
        m_testServer = testServer;
}

bool QMPublicAddressGuard::allows(const QMIPAddress& address, quint16 port) const
{
    if (!QMIsLocalNetworkAddress(address))
        return true;
    return m_testServer && m_testServer->port == port && m_testServer->address == address;
}
