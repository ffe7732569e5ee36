// The address guard: the machine's own and local ranges in every notation, and a test server's one
// loopback address.
#include "core/model/HTTP/QMAddressGuard.h"

#include <gtest/gtest.h>

// Checks two rules about addresses through tables of cases: which ones count as local, and which
// address and port a guard lets through. The first test feeds textual addresses through
// QMIPAddress::fromString() to QMIsLocalNetworkAddress(). The second puts the same cases to three
// guards, one without an endpoint, one with a loopback endpoint and one with a private endpoint,
// to show what an endpoint changes.
TEST(QMAddressGuard, the_machine_s_own_and_local_ranges_are_local_in_every_notation)
{
    const struct {
        const char* address;
        bool local;
    } cases[] = {
        { "127.0.0.1", true },
        { "127.255.255.254", true },
        { "0.0.0.0", true },
        { "0.1.2.3", true },
        { "10.0.0.1", true },
        { "10.255.255.255", true },
        { "172.16.0.1", true },
        { "172.31.255.255", true },
        { "192.168.1.1", true },
        { "169.254.169.254", true },
        { "169.254.0.1", true },
        { "::1", true },
        { "::", true },
        { "fe80::1", true },
        { "febf::1", true },
        { "fc00::", true },
        { "fd12:3456::1", true },
        { "::ffff:127.0.0.1", true },
        { "::ffff:10.1.2.3", true },
        { "::ffff:169.254.169.254", true },
        { "::ffff:192.168.0.1", true },
        // Next to the ranges, and the public internet.
        { "8.8.8.8", false },
        { "172.15.255.255", false },
        { "172.32.0.1", false },
        { "192.169.0.1", false },
        { "169.255.0.1", false },
        { "11.0.0.1", false },
        { "126.255.255.255", false },
        { "128.0.0.1", false },
        { "1.0.0.1", false },
        { "::ffff:8.8.8.8", false },
        { "2001:4860:4860::8888", false },
        { "fec0::1", false },
        { "fe00::1", false },
        { "::2", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(QMIsLocalNetworkAddress(QMIPAddress::fromString(QString::fromLatin1(c.address))), c.local)
            << c.address;
    // An address that holds nothing counts as local, so a guard built on this check refuses it
    // instead of letting it pass.
    EXPECT_TRUE(QMIsLocalNetworkAddress(QMIPAddress())) << "no address reaches nothing outside";
    EXPECT_TRUE(QMIsLocalNetworkAddress(QMIPAddress::fromIPv4(0)));
}

TEST(QMAddressGuard, a_test_server_lets_through_its_one_loopback_address_and_port)
{
    const QMPublicAddressGuard strict;
    const QMPublicAddressGuard withServer(
        QMLoopbackEndpoint { QMIPAddress::fromString(QStringLiteral("127.0.0.1")), 8123 });
    // Only loopback can stand in for a server outside.
    const QMPublicAddressGuard privateServer(
        QMLoopbackEndpoint { QMIPAddress::fromString(QStringLiteral("10.0.0.5")), 8123 });
    const struct {
        const char* address;
        quint16 port;
        bool strictAllows;
        bool serverAllows;
    } cases[] = {
        { "8.8.8.8", 443, true, true },
        { "127.0.0.1", 8123, false, true },
        { "127.0.0.1", 8124, false, false },
        { "127.0.0.2", 8123, false, false },
        { "::1", 8123, false, false },
        { "::ffff:127.0.0.1", 8123, false, false },
        { "10.0.0.5", 8123, false, false },
    };
    for (const auto& c : cases) {
        const QMIPAddress address = QMIPAddress::fromString(QString::fromLatin1(c.address));
        EXPECT_EQ(strict.allows(address, c.port), c.strictAllows) << c.address << ":" << c.port;
        EXPECT_EQ(withServer.allows(address, c.port), c.serverAllows) << c.address << ":" << c.port;
        EXPECT_EQ(privateServer.allows(address, c.port), c.strictAllows) << c.address << ":" << c.port;
    }
}
