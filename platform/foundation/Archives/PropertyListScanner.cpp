// The property-list pre-check: nesting depth and expanded size measured without recursion, binary
// object tables walked and checked.
#include "platform/foundation/Archives/PropertyListScanner.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace platform::detail {

namespace {

constexpr std::size_t kHeaderSize = 8;
constexpr std::size_t kTrailerSize = 32;

PropertyListShape broken(const QString& problem)
{
    PropertyListShape shape;
    shape.problem = problem;
    return shape;
}

std::uint64_t readBigEndian(const unsigned char* p, std::size_t width)
{
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i)
        value = (value << 8) | p[i];
    return value;
}

std::uint64_t saturatingAdd(std::uint64_t a, std::uint64_t b)
{
    const std::uint64_t sum = a + b;
    return sum < a ? UINT64_MAX : sum;
}

std::uint64_t saturatingMultiply(std::uint64_t a, std::uint64_t b)
{
    return b != 0 && a > UINT64_MAX / b ? UINT64_MAX : a * b;
}

// The binary layout, as far as the scan needs it: an object table of
// offsets, and containers (array, ordered set, set, dictionary) holding
// fixed-width references into that table.
class BinaryScan {
public:
    BinaryScan(const QByteArray& data, const PropertyListReadLimits& limits)
        : m_bytes(reinterpret_cast<const unsigned char*>(data.constData()))
        , m_size(static_cast<std::size_t>(data.size()))
        , m_maxDepth(limits.maxDepth)
        , m_maxValues(std::min(limits.maxValues, saturatingAdd(m_size, limits.maxExtraValues)))
        , m_maxExpandedBytes(saturatingAdd(
              saturatingMultiply(m_size, PropertyListReadLimits::kExpandedBytesPerInputByte), limits.maxExtraBytes))
    {
    }

    PropertyListShape run();

private:
    struct Children {
        bool container = false;
        std::size_t refsAt = 0; // byte position of the first reference
        std::uint64_t count = 0; // number of references
        std::uint64_t keys = 0; // leading references that are dictionary keys
        std::uint64_t payload = 0; // bytes of a string or data object
    };
    struct Frame {
        std::uint64_t object;
        Children children;
        std::uint64_t next = 0;
        int deepestChild = 0;
        std::uint64_t values = 1;
        std::uint64_t bytes = 0;
    };

    bool readTrailer(QString& problem);
    bool sizeOf(std::size_t& pos, std::uint64_t& count, QString& problem) const;
    bool childrenOf(std::uint64_t object, Children& out, QString& problem) const;
    bool checkKey(std::uint64_t object, QString& problem) const;
    bool objectOffset(std::uint64_t object, std::size_t& out) const;
    // Adds one use of a finished object to `frame`; false over a limit.
    bool addUse(Frame& frame, std::uint64_t values, std::uint64_t bytes, QString& problem) const;

    const unsigned char* m_bytes;
    std::size_t m_size;
    int m_maxDepth;
    std::uint64_t m_maxValues;
    std::uint64_t m_maxExpandedBytes;

    std::size_t m_offsetWidth = 0;
    std::size_t m_refWidth = 0;
    std::uint64_t m_objectCount = 0;
    std::uint64_t m_topObject = 0;
    std::size_t m_offsetTable = 0;
};

bool BinaryScan::readTrailer(QString& problem)
{
    if (m_size < kHeaderSize + kTrailerSize + 1) {
        problem = QStringLiteral("binary property list is truncated");
        return false;
    }
    const unsigned char* trailer = m_bytes + m_size - kTrailerSize;
    m_offsetWidth = trailer[6];
    m_refWidth = trailer[7];
    m_objectCount = readBigEndian(trailer + 8, 8);
    m_topObject = readBigEndian(trailer + 16, 8);
    const std::uint64_t offsetTable = readBigEndian(trailer + 24, 8);

    if (m_offsetWidth < 1 || m_offsetWidth > 8 || m_refWidth < 1 || m_refWidth > 8) {
        problem = QStringLiteral("binary property list has invalid integer widths");
        return false;
    }
    const std::size_t tableEnd = m_size - kTrailerSize;
    // Every object takes at least one byte, which bounds the table size by
    // the input size before anything is allocated from it.
    if (m_objectCount == 0 || m_objectCount > tableEnd || m_topObject >= m_objectCount) {
        problem = QStringLiteral("binary property list has an invalid object count");
        return false;
    }
    if (offsetTable < kHeaderSize || offsetTable > tableEnd
        || m_objectCount > (tableEnd - offsetTable) / m_offsetWidth) {
        problem = QStringLiteral("binary property list has an invalid offset table");
        return false;
    }
    m_offsetTable = static_cast<std::size_t>(offsetTable);
    return true;
}

bool BinaryScan::objectOffset(std::uint64_t object, std::size_t& out) const
{
    const std::uint64_t offset = readBigEndian(m_bytes + m_offsetTable + object * m_offsetWidth, m_offsetWidth);
    if (offset < kHeaderSize || offset >= m_offsetTable)
        return false;
    out = static_cast<std::size_t>(offset);
    return true;
}

bool BinaryScan::sizeOf(std::size_t& pos, std::uint64_t& count, QString& problem) const
{
    count = m_bytes[pos] & 0x0F;
    ++pos;
    if (count != 0x0F)
        return true;
    if (pos >= m_offsetTable || (m_bytes[pos] >> 4) != 0x1) {
        problem = QStringLiteral("binary property list has an invalid object size");
        return false;
    }
    const std::size_t width = std::size_t { 1 } << (m_bytes[pos] & 0x0F);
    ++pos;
    if (width > 8 || width > m_offsetTable - pos) {
        problem = QStringLiteral("binary property list has an invalid object size");
        return false;
    }
    count = readBigEndian(m_bytes + pos, width);
    pos += width;
    return true;
}

bool BinaryScan::childrenOf(std::uint64_t object, Children& out, QString& problem) const
{
    out = {};
    std::size_t pos = 0;
    if (!objectOffset(object, pos)) {
        problem = QStringLiteral("binary property list has an object outside the data");
        return false;
    }
    const unsigned kind = m_bytes[pos] >> 4;
    const bool container = kind == 0xA || kind == 0xB || kind == 0xC || kind == 0xD;
    if (!container) {
        // Data, ASCII, UTF-16 and UTF-8 strings: the parser copies the
        // payload for every use.
        if (kind == 0x4 || kind == 0x5 || kind == 0x6 || kind == 0x7) {
            std::uint64_t count = 0;
            if (!sizeOf(pos, count, problem))
                return false;
            out.payload = kind == 0x6 ? saturatingMultiply(count, 2) : count;
            if (out.payload > m_offsetTable - pos) {
                problem = QStringLiteral("binary property list has a string or data object that runs past the data");
                return false;
            }
        }
        return true;
    }

    std::uint64_t count = 0;
    if (!sizeOf(pos, count, problem))
        return false;
    std::uint64_t refs = count;
    if (kind == 0xD) {
        if (count > UINT64_MAX / 2) {
            problem = QStringLiteral("binary property list has an invalid container size");
            return false;
        }
        refs *= 2; // keys, then values
    }
    if (refs > (m_offsetTable - pos) / m_refWidth) {
        problem = QStringLiteral("binary property list has a container that runs past the data");
        return false;
    }
    out.container = true;
    out.refsAt = pos;
    out.count = refs;
    out.keys = kind == 0xD ? count : 0;
    return true;
}

// The parser aborts on dictionary keys that are not strings or that hold a
// NUL character, so such keys are refused here.
bool BinaryScan::checkKey(std::uint64_t object, QString& problem) const
{
    std::size_t pos = 0;
    if (!objectOffset(object, pos)) {
        problem = QStringLiteral("binary property list has an object outside the data");
        return false;
    }
    const unsigned kind = m_bytes[pos] >> 4;
    std::size_t unit = 0;
    if (kind == 0x5 || kind == 0x7)
        unit = 1; // ASCII, UTF-8
    else if (kind == 0x6)
        unit = 2; // UTF-16
    if (unit == 0) {
        problem = QStringLiteral("binary property list has a dictionary key that is not a string");
        return false;
    }
    std::uint64_t count = 0;
    if (!sizeOf(pos, count, problem))
        return false;
    if (count > (m_offsetTable - pos) / unit) {
        problem = QStringLiteral("binary property list has a string that runs past the data");
        return false;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned char* at = m_bytes + pos + i * unit;
        if (at[0] == 0 && (unit == 1 || at[1] == 0)) {
            problem = QStringLiteral("binary property list has a dictionary key with a NUL character");
            return false;
        }
    }
    return true;
}

bool BinaryScan::addUse(Frame& frame, std::uint64_t values, std::uint64_t bytes, QString& problem) const
{
    frame.values = saturatingAdd(frame.values, values);
    frame.bytes = saturatingAdd(frame.bytes, bytes);
    if (frame.values > m_maxValues) {
        problem = QStringLiteral("property list holds more than %1 values").arg(m_maxValues);
        return false;
    }
    if (frame.bytes > m_maxExpandedBytes) {
        problem
            = QStringLiteral("property list expands to more than %1 bytes of strings and data").arg(m_maxExpandedBytes);
        return false;
    }
    return true;
}

PropertyListShape BinaryScan::run()
{
    QString problem;
    if (!readTrailer(problem))
        return broken(problem);

    enum : unsigned char { Unvisited, OnStack, Done };
    std::vector<unsigned char> state(m_objectCount, Unvisited);
    std::vector<int> depthOf(m_objectCount, 0);
    std::vector<std::uint64_t> valuesOf(m_objectCount, 0);
    std::vector<std::uint64_t> bytesOf(m_objectCount, 0);
    std::vector<Frame> stack;

    // Scalars are finished at once (depth 0, one value); containers go on
    // the stack, whose height is the current nesting.
    auto visit = [&](std::uint64_t object) -> bool {
        Frame frame { object, {} };
        if (!childrenOf(object, frame.children, problem))
            return false;
        if (!frame.children.container) {
            state[object] = Done;
            depthOf[object] = 0;
            valuesOf[object] = 1;
            bytesOf[object] = frame.children.payload;
            return true;
        }
        if (static_cast<int>(stack.size()) >= m_maxDepth) {
            problem = QStringLiteral("property list nesting exceeds %1 levels").arg(m_maxDepth);
            return false;
        }
        state[object] = OnStack;
        stack.push_back(frame);
        return true;
    };

    if (!visit(m_topObject))
        return broken(problem);

    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next < frame.children.count) {
            const std::size_t at = frame.children.refsAt + frame.next * m_refWidth;
            const std::uint64_t child = readBigEndian(m_bytes + at, m_refWidth);
            const bool isKey = frame.next < frame.children.keys;
            ++frame.next;
            if (child >= m_objectCount)
                return broken(QStringLiteral("binary property list refers to a missing object"));
            if (isKey && !checkKey(child, problem))
                return broken(problem);
            if (state[child] == OnStack)
                return broken(QStringLiteral("binary property list contains a reference cycle"));
            if (state[child] == Unvisited && !visit(child))
                return broken(problem);
            if (state[child] == Done) {
                // `frame` may have moved if visit() pushed; this branch only
                // runs when it did not.
                Frame& current = stack.back();
                current.deepestChild = std::max(current.deepestChild, depthOf[child]);
                if (!addUse(current, valuesOf[child], bytesOf[child], problem))
                    return broken(problem);
            }
            continue;
        }

        const std::uint64_t object = frame.object;
        depthOf[object] = frame.deepestChild + 1;
        valuesOf[object] = frame.values;
        bytesOf[object] = frame.bytes;
        state[object] = Done;
        stack.pop_back();
        if (!stack.empty()) {
            Frame& parent = stack.back();
            parent.deepestChild = std::max(parent.deepestChild, depthOf[object]);
            if (!addUse(parent, valuesOf[object], bytesOf[object], problem))
                return broken(problem);
        }
    }

    PropertyListShape shape;
    shape.depth = depthOf[m_topObject];
    shape.values = valuesOf[m_topObject];
    shape.bytes = bytesOf[m_topObject];
    if (shape.values > m_maxValues)
        shape.problem = QStringLiteral("property list holds more than %1 values").arg(m_maxValues);
    else if (shape.bytes > m_maxExpandedBytes)
        shape.problem
            = QStringLiteral("property list expands to more than %1 bytes of strings and data").arg(m_maxExpandedBytes);
    shape.wellFormed = shape.problem.isEmpty();
    return shape;
}

bool isNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'
        || c == ':' || c == '.';
}

} // namespace

PropertyListShape scanBinaryPropertyList(const QByteArray& data, const PropertyListReadLimits& limits)
{
    return BinaryScan(data, limits).run();
}

PropertyListShape scanXmlPropertyList(const QByteArray& data, const PropertyListReadLimits& limits)
{
    const int maxDepth = limits.maxDepth;
    const std::uint64_t maxValues = limits.maxValues;
    const char* p = data.constData();
    const qsizetype size = data.size();
    // XML cannot contain NUL; the parser would cut text at it.
    if (std::memchr(p, 0, std::size_t(size)) != nullptr)
        return broken(QStringLiteral("XML property list contains a NUL byte"));
    int depth = 0;
    int deepest = 0;
    std::uint64_t values = 0;

    auto startsAt = [&](qsizetype at, const char* text) {
        const qsizetype length = qsizetype(qstrlen(text));
        return at + length <= size && std::memcmp(p + at, text, std::size_t(length)) == 0;
    };
    auto skipPast = [&](qsizetype from, const char* terminator) -> qsizetype {
        const qsizetype at = data.indexOf(terminator, from);
        return at < 0 ? size : at + qsizetype(qstrlen(terminator));
    };

    qsizetype i = 0;
    while (i < size) {
        if (p[i] != '<') {
            ++i;
            continue;
        }
        if (startsAt(i, "<!--")) {
            i = skipPast(i + 4, "-->");
            continue;
        }
        if (startsAt(i, "<![CDATA[")) {
            i = skipPast(i + 9, "]]>");
            continue;
        }
        if (i + 1 < size && (p[i + 1] == '?' || p[i + 1] == '!')) {
            i = skipPast(i + 2, ">");
            continue;
        }
        const bool closing = i + 1 < size && p[i + 1] == '/';
        qsizetype nameStart = i + (closing ? 2 : 1);
        qsizetype nameEnd = nameStart;
        while (nameEnd < size && isNameChar(p[nameEnd]))
            ++nameEnd;
        const QByteArrayView name(p + nameStart, nameEnd - nameStart);
        const qsizetype tagEnd = data.indexOf('>', nameEnd);
        if (tagEnd < 0)
            break; // an unterminated tag: the parser will reject it
        const bool selfClosing = !closing && tagEnd > nameEnd && p[tagEnd - 1] == '/';
        const bool container = name == "array" || name == "dict";
        if (closing) {
            if (container && depth > 0)
                --depth;
        } else {
            if (name != "plist" && name != "key")
                ++values;
            if (container) {
                // An empty element ("<array/>") is a level too, as in binary form.
                const int level = depth + 1;
                deepest = std::max(deepest, level);
                if (level > maxDepth)
                    return broken(QStringLiteral("property list nesting exceeds %1 levels").arg(maxDepth));
                if (!selfClosing)
                    depth = level;
            }
            if (values > maxValues)
                return broken(QStringLiteral("property list holds more than %1 values").arg(maxValues));
        }
        i = tagEnd + 1;
    }

    PropertyListShape shape;
    shape.wellFormed = true;
    shape.depth = deepest;
    shape.values = values;
    return shape;
}

} // namespace platform::detail
