// The plain IP address value: reading, writing and classifying addresses with the C library alone.
#include "core/model/HTTP/QMIPAddress.h"

#include <arpa/inet.h>

#include <cctype>
#include <optional>

namespace {

// Turns address text into a family tag plus bytes in network order, and back. Text with a colon
// goes to inet_pton as IPv6; the rest is read by hand, part by part, joined into one 32-bit number
// and stored in the first four bytes. Failed reads give the null address rather than an error, so
// callers have to test for it. Classifying and writing look at the family first, since the same
// bytes mean different things in each.
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// One dot-separated part as strtoul reads it (leading white space, an
// optional "+", then octal after "0", hexadecimal after "0x", else
// decimal), up to the next dot or the end.
bool readIPv4Part(const char*& cursor, const char* end, std::uint64_t& value)
{
    while (cursor != end && isSpace(*cursor))
        ++cursor;
    if (cursor != end && *cursor == '+')
        ++cursor;
    int base = 10;
    if (cursor != end && *cursor == '0') {
        base = 8;
        // The "0x" counts only with a hexadecimal digit after it; a bare "0x" stays octal and
        // fails at the "x". The length test keeps cursor[2] inside the text.
        if (end - cursor > 2 && (cursor[1] == 'x' || cursor[1] == 'X')
            && std::isxdigit(static_cast<unsigned char>(cursor[2]))) {
            base = 16;
            cursor += 2;
        }
    }
    // The "0" of an octal part is still ahead of the cursor, so a lone "0" counts as a digit and
    // reads as zero.
    const char* digits = cursor;
    value = 0;
    for (; cursor != end && *cursor != '.'; ++cursor) {
        const unsigned char c = static_cast<unsigned char>(*cursor);
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && std::isxdigit(c))
            digit = std::tolower(c) - 'a' + 10;
        // Also refuses digits too large for the base: "08" fails because 8 is no octal digit.
        if (digit < 0 || digit >= base)
            return false;
        value = value * std::uint64_t(base) + std::uint64_t(digit);
        // Checked after each digit, so the 64-bit value cannot overflow however long the part is.
        if (value > 0xFFFFFFFFu)
            return false;
    }
    // A part without digits fails, which rules out empty text, "1..2" and a trailing dot.
    return cursor != digits;
}

// The forms inet_aton reads: a.b.c.d, a.b.16 bits, a.24 bits, 32 bits.
std::optional<std::uint32_t> parseIPv4(const QByteArray& text)
{
    const char* cursor = text.constData();
    const char* end = cursor + text.size();
    std::uint64_t parts[4] = {};
    int count = 0;
    while (true) {
        // The count is tested first, so a fifth part is refused before anything is written past
        // the array.
        if (count == 4 || !readIPv4Part(cursor, end, parts[count]))
            return std::nullopt;
        ++count;
        if (cursor == end)
            break;
        ++cursor; // the dot
    }
    std::uint32_t address = 0;
    for (int i = 0; i < count - 1; ++i) {
        if (parts[i] > 0xFF)
            return std::nullopt;
        address |= std::uint32_t(parts[i]) << (24 - 8 * i);
    }
    const int lastBits = 32 - 8 * (count - 1);
    if (lastBits < 32 && parts[count - 1] >> lastBits)
        return std::nullopt;
    return address | std::uint32_t(parts[count - 1]);
}

} // namespace

QMIPAddress QMIPAddress::fromString(const QString& text)
{
    const QString trimmed = text.trimmed();
    // Has to precede toLatin1, which would replace characters it cannot represent.
    for (const QChar c : trimmed) {
        if (c.unicode() > 0x7F)
            return {};
    }
    if (trimmed.contains(QLatin1Char(':'))) {
        QMIPAddress address;
        const qsizetype percent = trimmed.indexOf(QLatin1Char('%'));
        // Without a "%" the index is -1: left() then returns the whole text, and the search below
        // for a second "%" starts at 0.
        const QByteArray numeric = trimmed.left(percent).toLatin1();
        if (::inet_pton(AF_INET6, numeric.constData(), address.m_bytes.data()) != 1
            || trimmed.indexOf(QLatin1Char('%'), percent + 1) > 0)
            return {};
        address.m_family = Family::ipv6;
        if (percent >= 0)
            address.m_scope = trimmed.mid(percent + 1);
        return address;
    }
    const std::optional<std::uint32_t> ipv4 = parseIPv4(trimmed.toLatin1());
    return ipv4 ? fromIPv4(*ipv4) : QMIPAddress();
}

QMIPAddress QMIPAddress::fromIPv4(std::uint32_t value)
{
    QMIPAddress address;
    address.m_family = Family::ipv4;
    address.m_bytes[0] = std::uint8_t(value >> 24);
    address.m_bytes[1] = std::uint8_t(value >> 16);
    address.m_bytes[2] = std::uint8_t(value >> 8);
    address.m_bytes[3] = std::uint8_t(value);
    return address;
}

std::uint32_t QMIPAddress::toIPv4() const
{
    if (m_family != Family::ipv4)
        return 0;
    return std::uint32_t(m_bytes[0]) << 24 | std::uint32_t(m_bytes[1]) << 16 | std::uint32_t(m_bytes[2]) << 8
        | m_bytes[3];
}

bool QMIPAddress::isLoopback() const
{
    if (m_family == Family::ipv4)
        return m_bytes[0] == 127;
    if (m_family != Family::ipv6)
        return false;
    bool zeroFirstTen = true;
    for (int i = 0; i < 10; ++i)
        zeroFirstTen = zeroFirstTen && m_bytes[i] == 0;
    if (zeroFirstTen && m_bytes[10] == 0xFF && m_bytes[11] == 0xFF)
        return m_bytes[12] == 127;
    bool zeroFirstFifteen = zeroFirstTen;
    for (int i = 10; i < 15; ++i)
        zeroFirstFifteen = zeroFirstFifteen && m_bytes[i] == 0;
    return zeroFirstFifteen && m_bytes[15] == 1;
}

QString QMIPAddress::toString() const
{
    if (m_family == Family::none)
        return {};
    char text[INET6_ADDRSTRLEN] = {};
    const bool ipv4 = m_family == Family::ipv4;
    // For IPv4 inet_ntop reads just the first four bytes, where fromIPv4 put them.
    if (!::inet_ntop(ipv4 ? AF_INET : AF_INET6, m_bytes.data(), text, sizeof text))
        return {};
    QString written = QString::fromLatin1(text);
    if (!m_scope.isEmpty())
        written += QLatin1Char('%') + m_scope;
    return written;
}

bool QMIsLoopbackHost(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    return QMIPAddress::fromString(host).isLoopback();
}
