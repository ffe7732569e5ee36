// The plain IP address: every notation a host may be written in read as the system reads it, and
// what the loopback check says of each.
#include "core/model/HTTP/QMIPAddress.h"

#include <gtest/gtest.h>

#include <QHostAddress>

namespace {

struct AddressCase {
    const char* text;
    const char* written; // nullptr: no address
    bool loopback;
};

// Short, octal and hexadecimal IPv4 forms, white space, scopes, mapped and
// compatible IPv6, and texts next to valid ones that are none.
const AddressCase addressCases[] = {
    { "127.0.0.1", "127.0.0.1", true },
    { "127.1", "127.0.0.1", true },
    { "0x7f.0.0.1", "127.0.0.1", true },
    { "0X7F.1", "127.0.0.1", true },
    { "0177.0.0.1", "127.0.0.1", true },
    { "127.000.000.001", "127.0.0.1", true },
    { "+127.1", "127.0.0.1", true },
    { "2130706433", "127.0.0.1", true },
    { " 127.0.0.1", "127.0.0.1", true },
    { "127.0.0.1\t", "127.0.0.1", true },
    { "1. 2.3.4", "1.2.3.4", false },
    { "1", "0.0.0.1", false },
    { "1.16777215", "1.255.255.255", false },
    { "255.65535", "255.0.255.255", false },
    { "01.2.3.4", "1.2.3.4", false },
    { "0xffffffff", "255.255.255.255", false },
    { "8.8.8.8", "8.8.8.8", false },
    { "::1", "::1", true },
    { "0:0:0:0:0:0:0:1", "::1", true },
    { "::ffff:127.0.0.1", "::ffff:127.0.0.1", true },
    { "::127.0.0.1", "::127.0.0.1", false },
    { "FE80::1", "fe80::1", false },
    { "fe80::1%eth0", "fe80::1%eth0", false },
    { "::1%", "::1", true },
    { "1:0:0:1:0:0:0:1", "1:0:0:1::1", false },
    { "::", "::", false },
    { "localhost", nullptr, false },
    { "", nullptr, false },
    { "256.0.0.1", nullptr, false },
    { "1.2.3.4.5", nullptr, false },
    { "1.2.3.4.", nullptr, false },
    { "1..2", nullptr, false },
    { "1.2.3.08", nullptr, false },
    { "1.16777216", nullptr, false },
    { "0x100000000", nullptr, false },
    { "4294967296", nullptr, false },
    { "1.2.3.4 junk", nullptr, false },
    { "++1.2.3.4", nullptr, false },
    { "1.-2.3.4", nullptr, false },
    { "0x", nullptr, false },
    { "1.2.3.4%x", nullptr, false },
    { "[::1]", nullptr, false },
    { "+::1", nullptr, false },
    { "fe80::1%%x", nullptr, false },
    { "1::2::3", nullptr, false },
    { "1:2:3:4:5:6:7:8:9", nullptr, false },
};

} // namespace

TEST(QMIPAddress, reads_each_notation_as_the_system_does_and_knows_loopback)
{
    for (const AddressCase& c : addressCases) {
        const QString text = QString::fromLatin1(c.text);
        const QMIPAddress address = QMIPAddress::fromString(text);
        EXPECT_EQ(address.isNull(), c.written == nullptr) << c.text;
        EXPECT_EQ(address.toString(), c.written ? QString::fromLatin1(c.written) : QString()) << c.text;
        EXPECT_EQ(address.isLoopback(), c.loopback) << c.text;
        // The name is no address, yet names the machine itself.
        EXPECT_EQ(QMIsLoopbackHost(text), c.loopback || text == QLatin1String("localhost")) << c.text;
        // The network library, which the windows still use for the same
        // hosts, must read each one alike.
        const QHostAddress library(text);
        EXPECT_EQ(library.isNull(), address.isNull()) << c.text;
        EXPECT_EQ(library.toString(), address.toString()) << c.text;
        EXPECT_EQ(library.isLoopback(), address.isLoopback()) << c.text;
    }
    EXPECT_TRUE(QMIsLoopbackHost(QStringLiteral("LocalHost")));
}

TEST(QMIPAddress, families_bytes_and_equality_follow_the_address_read)
{
    const QMIPAddress ipv4 = QMIPAddress::fromString(QStringLiteral("10.1.2.3"));
    EXPECT_EQ(ipv4.family(), QMIPAddress::Family::ipv4);
    EXPECT_EQ(ipv4.toIPv4(), 0x0A010203u);
    EXPECT_EQ(ipv4, QMIPAddress::fromIPv4(0x0A010203));
    EXPECT_EQ(QMIPAddress::localHostIPv4(), QMIPAddress::fromString(QStringLiteral("127.1")));

    const QMIPAddress ipv6 = QMIPAddress::fromString(QStringLiteral("2001:db8::ff"));
    EXPECT_EQ(ipv6.family(), QMIPAddress::Family::ipv6);
    EXPECT_EQ(ipv6.toIPv4(), 0u);
    EXPECT_EQ(ipv6.ipv6Bytes()[0], 0x20);
    EXPECT_EQ(ipv6.ipv6Bytes()[1], 0x01);
    EXPECT_EQ(ipv6.ipv6Bytes()[15], 0xFF);
    // A mapped address is not the IPv4 one, nor is a scoped one the
    // address without its scope.
    EXPECT_NE(QMIPAddress::fromString(QStringLiteral("::ffff:10.1.2.3")), ipv4);
    EXPECT_NE(
        QMIPAddress::fromString(QStringLiteral("fe80::1%eth0")), QMIPAddress::fromString(QStringLiteral("fe80::1")));
    EXPECT_EQ(QMIPAddress().family(), QMIPAddress::Family::none);
}
