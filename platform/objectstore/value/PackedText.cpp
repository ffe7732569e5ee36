// Packing a long text into its deflated BLOB form and reading either form back, refusing bytes that
// are not a packed text.
#include "platform/objectstore/value/PackedText.h"

#include <zlib.h>

#include <algorithm>
#include <limits>
#include <memory>

namespace platform {

namespace {

constexpr char kFormat = 1;
constexpr qsizetype kHeaderSize = 5;
// Below this a text's deflate stream saves too little to pay for its header
// and the inflate on every read.
constexpr qsizetype kShortestPacked = 160;
// No row holds more than SQLite's largest value.
constexpr qsizetype kLongestText = 1 << 30;
// Raw deflate: a zlib wrapper would add six bytes to every row.
constexpr int kRawDeflateWindowBits = -15;

// Each thread keeps its streams and resets them: making one allocates its
// window and state afresh every time. A reset clears the stream's whole
// hash table, which at the library's default size (32,768 entries) costs
// more than deflating a text of a few hundred bytes: a text shorter than
// 2^14 bytes is deflated by a stream sized to it, one size class per power
// of two. Its block takes the whole text and its window twice that, as the
// default stream's do, so it packs about as small; longer texts take the
// default stream. Any raw deflate reader takes every window size.
constexpr int kSmallestClass = 9;
// From here on the library's defaults: a 32 KB window, memory level 8.
constexpr int kDefaultClass = 14;

struct DeflateStream {
    z_stream stream {};
    bool ready = false;
    explicit DeflateStream(int sizeClass)
    {
        // A block ends after 2^(memLevel + 6) - 1 symbols (here 2^sizeClass - 1,
        // every byte of the text at most); the hash table has twice as many
        // entries.
        const int memoryLevel = std::min(8, sizeClass - 6);
        const int windowBits = std::min(15, sizeClass + 1);
        ready = deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -windowBits, memoryLevel, Z_DEFAULT_STRATEGY)
            == Z_OK;
    }
    ~DeflateStream()
    {
        if (ready)
            deflateEnd(&stream);
    }
    DeflateStream(const DeflateStream&) = delete;
    DeflateStream& operator=(const DeflateStream&) = delete;
};

struct InflateStream {
    z_stream stream {};
    bool ready = false;
    InflateStream() { ready = inflateInit2(&stream, kRawDeflateWindowBits) == Z_OK; }
    ~InflateStream()
    {
        if (ready)
            inflateEnd(&stream);
    }
};

// The stream for `length` bytes of input: the smallest class that holds
// them all, or the default one.
z_stream* deflateStream(qsizetype length)
{
    int sizeClass = kSmallestClass;
    while (sizeClass < kDefaultClass && (qsizetype(1) << sizeClass) <= length)
        ++sizeClass;
    thread_local std::unique_ptr<DeflateStream> kept[kDefaultClass - kSmallestClass + 1];
    std::unique_ptr<DeflateStream>& slot = kept[sizeClass - kSmallestClass];
    if (!slot)
        slot = std::make_unique<DeflateStream>(sizeClass);
    return slot->ready && deflateReset(&slot->stream) == Z_OK ? &slot->stream : nullptr;
}

z_stream* inflateStream()
{
    thread_local InflateStream kept;
    return kept.ready && inflateReset(&kept.stream) == Z_OK ? &kept.stream : nullptr;
}

} // namespace

QByteArray packedText(const QString& text)
{
    if (text.size() < kShortestPacked / 3)
        return {};
    const QByteArray utf8 = text.toUtf8();
    if (utf8.size() < kShortestPacked || utf8.size() > kLongestText)
        return {};
    z_stream* stream = deflateStream(utf8.size());
    if (!stream)
        return {};
    // Packing pays only when it saves at least an eighth.
    const qsizetype worthIt = utf8.size() - utf8.size() / 8;
    QByteArray packed(qsizetype(kHeaderSize + deflateBound(stream, uLong(utf8.size()))), Qt::Uninitialized);
    packed[0] = kFormat;
    const auto length = quint32(utf8.size());
    for (int i = 0; i < 4; ++i)
        packed[1 + i] = char((length >> (8 * i)) & 0xff);
    stream->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(utf8.constData()));
    stream->avail_in = uInt(utf8.size());
    stream->next_out = reinterpret_cast<Bytef*>(packed.data() + kHeaderSize);
    stream->avail_out = uInt(packed.size() - kHeaderSize);
    if (deflate(stream, Z_FINISH) != Z_STREAM_END)
        return {};
    const qsizetype size = kHeaderSize + qsizetype(stream->total_out);
    if (size > worthIt)
        return {};
    packed.truncate(size);
    return packed;
}

std::optional<QByteArray> unpackedUtf8(const char* bytes, qsizetype length)
{
    if (length < kHeaderSize || bytes[0] != kFormat || length - kHeaderSize > std::numeric_limits<uInt>::max())
        return std::nullopt;
    quint32 textLength = 0;
    for (int i = 0; i < 4; ++i)
        textLength |= quint32(quint8(bytes[1 + i])) << (8 * i);
    if (qsizetype(textLength) > kLongestText)
        return std::nullopt;
    z_stream* stream = inflateStream();
    if (!stream)
        return std::nullopt;
    // One byte more than the header promises: a stream that fills it is
    // longer than its header says, and is refused.
    QByteArray utf8(qsizetype(textLength) + 1, Qt::Uninitialized);
    stream->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes + kHeaderSize));
    stream->avail_in = uInt(length - kHeaderSize);
    stream->next_out = reinterpret_cast<Bytef*>(utf8.data());
    stream->avail_out = uInt(utf8.size());
    if (inflate(stream, Z_FINISH) != Z_STREAM_END || stream->total_out != textLength || stream->avail_in != 0)
        return std::nullopt;
    utf8.truncate(qsizetype(textLength));
    return utf8;
}

std::optional<QString> unpackedText(const QByteArray& bytes)
{
    const std::optional<QByteArray> utf8 = unpackedUtf8(bytes.constData(), bytes.size());
    if (!utf8)
        return std::nullopt;
    return QString::fromUtf8(*utf8);
}

} // namespace platform
