// The packed entry texts of the index, deflated where smaller, and the SQL functions that pack and
// unpack them.
#include "core/services/Search/QMSearchTextPacking.h"

#include <sqlite3.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Raw deflate: no zlib or gzip wrapper, whose 6 or 18 bytes every row would
// pay (QMGzip's streams carry one for their format).
constexpr int kRawDeflateWindowBits = -15;
// Longer texts than SQLite's limit never reach the index.
constexpr uLong kUnpackLimit = 1u << 30;

struct UnpackedBuffer {
    const char* bytes = nullptr;
    int length = 0;
};

thread_local UnpackedBuffer lastUnpacked;

// Every row written packs its text and every snippet unpacks one: each
// thread keeps one stream of each kind and resets it, since making one
// allocates its window and state afresh (tens to hundreds of KB).
struct DeflateStream {
    z_stream stream {};
    bool ready = false;
    DeflateStream()
    {
        ready = deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kRawDeflateWindowBits, 8, Z_DEFAULT_STRATEGY)
            == Z_OK;
    }
    ~DeflateStream()
    {
        if (ready)
            deflateEnd(&stream);
    }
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

z_stream* deflateStream()
{
    thread_local DeflateStream kept;
    return kept.ready && deflateReset(&kept.stream) == Z_OK ? &kept.stream : nullptr;
}

z_stream* inflateStream()
{
    thread_local InflateStream kept;
    return kept.ready && inflateReset(&kept.stream) == Z_OK ? &kept.stream : nullptr;
}

// Inflates into a malloc'd buffer with room for a terminator; null when the
// blob is damaged or memory runs out. The length goes to `length`.
char* unpackedBytes(const char* packed, int packedLength, int& length)
{
    z_stream* stream = inflateStream();
    if (!stream)
        return nullptr;
    stream->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed));
    stream->avail_in = uInt(packedLength);
    size_t capacity = std::max<size_t>(4096, size_t(packedLength) * 4);
    auto* bytes = static_cast<char*>(std::malloc(capacity));
    size_t done = 0;
    int rc = Z_OK;
    while (bytes) {
        stream->next_out = reinterpret_cast<Bytef*>(bytes + done);
        stream->avail_out = uInt(capacity - done - 1);
        rc = inflate(stream, Z_NO_FLUSH);
        done = capacity - 1 - stream->avail_out;
        if (rc != Z_OK && !(rc == Z_BUF_ERROR && stream->avail_in > 0))
            break;
        if (stream->avail_out > 0 && stream->avail_in == 0)
            break; // input ended before the stream did
        if (capacity >= kUnpackLimit)
            break;
        capacity *= 2;
        auto* grown = static_cast<char*>(std::realloc(bytes, capacity));
        if (!grown) {
            std::free(bytes);
            bytes = nullptr;
        } else {
            bytes = grown;
        }
    }
    if (!bytes)
        return nullptr;
    if (rc != Z_STREAM_END || stream->avail_in != 0) {
        std::free(bytes);
        return nullptr;
    }
    bytes[done] = '\0';
    length = int(done);
    return bytes;
}

void freeUnpacked(void* bytes)
{
    if (lastUnpacked.bytes == bytes)
        lastUnpacked = {};
    std::free(bytes);
}

void packFunction(sqlite3_context* context, int, sqlite3_value** values)
{
    if (sqlite3_value_type(values[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(values[0]));
    const int length = sqlite3_value_bytes(values[0]);
    const std::optional<QByteArray> packed = QMSearchPackedText(QByteArray::fromRawData(text, length));
    if (packed)
        sqlite3_result_blob(context, packed->constData(), int(packed->size()), SQLITE_TRANSIENT);
    else
        sqlite3_result_text(context, text, length, SQLITE_TRANSIENT);
}

void unpackFunction(sqlite3_context* context, int, sqlite3_value** values)
{
    switch (sqlite3_value_type(values[0])) {
    case SQLITE_NULL:
        sqlite3_result_null(context);
        return;
    case SQLITE_BLOB:
        break;
    default:
        sqlite3_result_value(context, values[0]);
        return;
    }
    const auto* packed = static_cast<const char*>(sqlite3_value_blob(values[0]));
    int length = 0;
    char* bytes = unpackedBytes(packed, sqlite3_value_bytes(values[0]), length);
    if (!bytes) {
        sqlite3_result_error(context, "a packed entry text of the search index is damaged", -1);
        return;
    }
    // A text with a NUL inside goes as a copy of its full length.
    if (std::memchr(bytes, '\0', size_t(length))) {
        sqlite3_result_text(context, bytes, length, SQLITE_TRANSIENT);
        std::free(bytes);
        return;
    }
    // Handed over terminated, with our own free: SQLite then passes this
    // very buffer on (a length would have it copied to add the terminator),
    // and it is known as this function's output while SQLite holds it.
    lastUnpacked = { bytes, length };
    sqlite3_result_text(context, bytes, -1, freeUnpacked);
}

} // namespace

int registerQMSearchTextPacking(sqlite3* db)
{
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    int rc = sqlite3_create_function_v2(db, "qm_pack_text", 1, flags, nullptr, packFunction, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(
            db, "qm_unpack_text", 1, flags, nullptr, unpackFunction, nullptr, nullptr, nullptr);
    return rc;
}

std::optional<QByteArray> QMSearchPackedText(const QByteArray& text)
{
    // Only a result shorter than the text is kept: the buffer stops there.
    if (text.size() < 2)
        return std::nullopt;
    z_stream* stream = deflateStream();
    if (!stream)
        return std::nullopt;
    QByteArray packed(text.size() - 1, Qt::Uninitialized);
    stream->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.constData()));
    stream->avail_in = uInt(text.size());
    stream->next_out = reinterpret_cast<Bytef*>(packed.data());
    stream->avail_out = uInt(packed.size());
    if (deflate(stream, Z_FINISH) != Z_STREAM_END)
        return std::nullopt;
    packed.truncate(qsizetype(stream->total_out));
    return packed;
}

std::optional<QByteArray> QMSearchUnpackedText(const char* packed, int length)
{
    int unpackedLength = 0;
    char* bytes = unpackedBytes(packed, length, unpackedLength);
    if (!bytes)
        return std::nullopt;
    QByteArray text(bytes, unpackedLength);
    std::free(bytes);
    return text;
}

bool QMSearchTextIsUnpackedBuffer(const char* input, int length)
{
    return input && input == lastUnpacked.bytes && length == lastUnpacked.length;
}
