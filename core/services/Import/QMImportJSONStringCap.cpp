// A stream buffer that passes JSON through while bounding the length of its strings.
#include "core/services/Import/QMImportJSONStringCap.h"

namespace {

bool isContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// \uD800 to \uDBFF: the first half of a pair, whose second half must follow.
bool isHighSurrogateEscape(const std::array<char, 6>& escape)
{
    const auto lower = [](char c) { return char(c | 0x20); };
    return lower(escape[2]) == 'd'
        && (escape[3] == '8' || escape[3] == '9' || lower(escape[3]) == 'a' || lower(escape[3]) == 'b');
}

} // namespace

QMImportJSONStringCap::QMImportJSONStringCap(QIODevice& device, qint64 maximumUnits)
    : m_device(device)
    , m_maximumUnits(maximumUnits)
{
}

QMImportJSONStringCap::int_type QMImportJSONStringCap::underflow()
{
    // A piece may be dropped whole; read on until something is left.
    for (;;) {
        const qint64 read = m_device.read(m_input.data(), qint64(m_input.size()));
        if (read <= 0)
            return traits_type::eof();
        char* out = m_output.data();
        for (qint64 i = 0; i < read; ++i)
            take(m_input[size_t(i)], out);
        if (out != m_output.data()) {
            setg(m_output.data(), m_output.data(), out);
            return traits_type::to_int_type(m_output[0]);
        }
    }
}

void QMImportJSONStringCap::take(char byte, char*& out)
{
    const auto c = static_cast<unsigned char>(byte);
    switch (m_state) {
    case State::Outside:
        *out++ = byte;
        if (byte == '"') {
            m_state = State::Inside;
            m_units = 0;
            m_afterHighSurrogate = false;
        }
        return;
    case State::Inside:
        if (byte == '"') {
            *out++ = byte;
            m_state = State::Outside;
            return;
        }
        if (byte == '\\') {
            m_escape[0] = byte;
            m_escapeLength = 1;
            m_state = State::Escape;
            return;
        }
        // A character is cut only at its first byte.
        if (!isContinuation(c) && m_units >= m_maximumUnits) {
            ++m_cutStrings;
            m_state = State::Dropping;
            return;
        }
        if (!isContinuation(c))
            m_units += c >= 0xF0 ? 2 : 1; // four bytes: a surrogate pair
        m_afterHighSurrogate = false;
        *out++ = byte;
        return;
    case State::Escape:
        m_escape[size_t(m_escapeLength++)] = byte;
        if (byte == 'u') {
            m_state = State::Unicode;
            return;
        }
        break;
    case State::Unicode:
        m_escape[size_t(m_escapeLength++)] = byte;
        if (m_escapeLength < 6)
            return;
        break;
    case State::Dropping:
        if (byte == '\\')
            m_state = State::DroppingEscape;
        else if (byte == '"') {
            *out++ = byte;
            m_state = State::Outside;
        }
        return;
    case State::DroppingEscape:
        // The escaped character is dropped too; hex digits that may follow
        // are never a quote or a backslash.
        m_state = State::Dropping;
        return;
    }

    // A whole escape: kept when it fits, or when it is the second half of
    // a pair whose first half was kept.
    const bool unicode = m_escapeLength == 6;
    if (m_units >= m_maximumUnits && !m_afterHighSurrogate) {
        ++m_cutStrings;
        m_state = State::Dropping;
        return;
    }
    const bool pairFinished = m_afterHighSurrogate;
    for (int i = 0; i < m_escapeLength; ++i)
        *out++ = m_escape[size_t(i)];
    ++m_units;
    m_afterHighSurrogate = unicode && !pairFinished && isHighSurrogateEscape(m_escape);
    m_state = State::Inside;
}
