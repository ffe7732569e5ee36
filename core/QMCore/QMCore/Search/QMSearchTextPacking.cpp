#include "QMCore/Search/QMSearchTextPacking.h"

#include <sqlite3.h>
#include <zlib.h>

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
    const std::optional<QByteArray> text = QMSearchUnpackedText(packed, sqlite3_value_bytes(values[0]));
    if (!text) {
        sqlite3_result_error(context, "a packed entry text of the search index is damaged", -1);
        return;
    }
    // A text with a NUL inside goes as a copy of its full length.
    if (std::memchr(text->constData(), '\0', size_t(text->size()))) {
        sqlite3_result_text(context, text->constData(), int(text->size()), SQLITE_TRANSIENT);
        return;
    }
    // Handed over terminated, with our own free: SQLite then passes this
    // very buffer on (a length would have it copied to add the terminator),
    // and it is known as this function's output while SQLite holds it.
    auto* bytes = static_cast<char*>(std::malloc(size_t(text->size()) + 1));
    if (!bytes) {
        sqlite3_result_error_nomem(context);
        return;
    }
    std::memcpy(bytes, text->constData(), size_t(text->size()));
    bytes[text->size()] = '\0';
    lastUnpacked = { bytes, int(text->size()) };
    sqlite3_result_text(context, bytes, -1, freeUnpacked);
}

} // namespace

int registerQMSearchTextPacking(sqlite3* db)
{
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    int rc = sqlite3_create_function_v2(db, "qm_pack_text", 1, flags, nullptr, packFunction, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(db, "qm_unpack_text", 1, flags, nullptr, unpackFunction, nullptr, nullptr,
                                        nullptr);
    return rc;
}

std::optional<QByteArray> QMSearchPackedText(const QByteArray& text)
{
    // Only a result shorter than the text is kept: the buffer stops there.
    if (text.size() < 2)
        return std::nullopt;
    z_stream stream {};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kRawDeflateWindowBits, 8, Z_DEFAULT_STRATEGY)
        != Z_OK)
        return std::nullopt;
    QByteArray packed(text.size() - 1, Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.constData()));
    stream.avail_in = uInt(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(packed.data());
    stream.avail_out = uInt(packed.size());
    const int rc = deflate(&stream, Z_FINISH);
    const uLong written = stream.total_out;
    deflateEnd(&stream);
    if (rc != Z_STREAM_END)
        return std::nullopt;
    packed.truncate(qsizetype(written));
    return packed;
}

std::optional<QByteArray> QMSearchUnpackedText(const char* packed, int length)
{
    z_stream stream {};
    if (inflateInit2(&stream, kRawDeflateWindowBits) != Z_OK)
        return std::nullopt;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed));
    stream.avail_in = uInt(length);
    QByteArray text;
    int rc = Z_OK;
    while (rc == Z_OK) {
        const qsizetype done = text.size();
        if (uLong(done) >= kUnpackLimit)
            break;
        text.resize(done + std::max<qsizetype>(4096, qsizetype(length) * 3));
        stream.next_out = reinterpret_cast<Bytef*>(text.data() + done);
        stream.avail_out = uInt(text.size() - done);
        rc = inflate(&stream, Z_NO_FLUSH);
        text.truncate(qsizetype(stream.total_out));
        if (rc == Z_BUF_ERROR && stream.avail_in > 0)
            rc = Z_OK;
    }
    inflateEnd(&stream);
    if (rc != Z_STREAM_END || stream.avail_in != 0)
        return std::nullopt;
    return text;
}

bool QMSearchTextIsUnpackedBuffer(const char* input, int length)
{
    return input && input == lastUnpacked.bytes && length == lastUnpacked.length;
}
