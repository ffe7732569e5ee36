// The packed entry texts of earlier index files, deflated where smaller (primed with the file's own
// text dictionary once it has one), and the SQL functions that pack and unpack them.
#include "core/services/Search/tests/QMSearchTextPacking.h"

#include <sqlite3.h>
#include <zlib.h>

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace {

// The first column of a query's first row; -1 when it has none or fails
// (no such table in an older file).
qint64 firstIntegerOf(sqlite3* db, const char* sql)
{
    sqlite3_stmt* query = nullptr;
    qint64 value = -1;
    if (sqlite3_prepare_v2(db, sql, -1, &query, nullptr) == SQLITE_OK && sqlite3_step(query) == SQLITE_ROW)
        value = sqlite3_column_int64(query, 0);
    sqlite3_finalize(query);
    return value;
}

// Raw deflate: no zlib or gzip wrapper, whose 6 or 18 bytes every row would
// pay (QMGzip's streams carry one for their format).
constexpr int kRawDeflateWindowBits = -15;
// Longer texts than SQLite's limit never reach the index.
constexpr uLong kUnpackLimit = 1u << 30;

// The leading byte of a packed blob.
constexpr char kPackedAlone = 0;
constexpr char kPackedWithDictionary = 1;
constexpr int kDictionaryIDBytes = 4;

qint64 dictionaryID(const QByteArray& dictionary)
{
    return qint64(adler32(
        adler32(0, nullptr, 0), reinterpret_cast<const Bytef*>(dictionary.constData()), uInt(dictionary.size())));
}

void appendDictionaryID(QByteArray& bytes, qint64 id)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.append(char((id >> shift) & 0xff));
}

qint64 readDictionaryID(const char* bytes)
{
    qint64 id = 0;
    for (int i = 0; i < kDictionaryIDBytes; ++i)
        id = (id << 8) | static_cast<unsigned char>(bytes[i]);
    return id;
}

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

// Priming a stream with a dictionary hashes all of it, which costs more
// than packing an entry's text: each thread keeps one stream primed with the
// last dictionary used, and each text is packed by a copy of it.
// With a dictionary in the window the default level's match search runs
// long: level 3 packs prose to 40 % of the text where the default gets
// 39 %, in the time the default takes without a dictionary (54 %).
constexpr int kPrimedLevel = 3;

struct PrimedDeflateStream {
    z_stream stream {};
    bool ready = false;
    QByteArray dictionary;
    qint64 id = -1;
    ~PrimedDeflateStream() { end(); }
    void end()
    {
        if (ready)
            deflateEnd(&stream);
        ready = false;
    }
    bool primeWith(const QByteArray& bytes)
    {
        if (ready && bytes == dictionary)
            return true;
        end();
        stream = {};
        if (deflateInit2(&stream, kPrimedLevel, Z_DEFLATED, kRawDeflateWindowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            return false;
        ready = true;
        if (deflateSetDictionary(&stream, reinterpret_cast<const Bytef*>(bytes.constData()), uInt(bytes.size()))
            != Z_OK) {
            end();
            return false;
        }
        dictionary = bytes;
        id = dictionaryID(bytes);
        return true;
    }
};

const PrimedDeflateStream* primedDeflateStream(const QByteArray& dictionary)
{
    thread_local PrimedDeflateStream kept;
    return kept.primeWith(dictionary) ? &kept : nullptr;
}

// A copy of a primed stream, ended when it goes.
struct CopiedDeflateStream {
    z_stream stream {};
    bool ready = false;
    z_stream* copyOf(const PrimedDeflateStream& primed)
    {
        ready = deflateCopy(&stream, const_cast<z_stream*>(&primed.stream)) == Z_OK;
        return ready ? &stream : nullptr;
    }
    ~CopiedDeflateStream()
    {
        if (ready)
            deflateEnd(&stream);
    }
};

z_stream* inflateStream()
{
    thread_local InflateStream kept;
    return kept.ready && inflateReset(&kept.stream) == Z_OK ? &kept.stream : nullptr;
}

// Inflates raw deflate into a malloc'd buffer with room for a terminator;
// null when the stream is damaged or memory runs out. The length goes to
// `length`.
char* inflatedBytes(const char* packed, int packedLength, const QByteArray& dictionary, int& length)
{
    z_stream* stream = inflateStream();
    if (!stream)
        return nullptr;
    if (!dictionary.isEmpty()
        && inflateSetDictionary(stream, reinterpret_cast<const Bytef*>(dictionary.constData()), uInt(dictionary.size()))
            != Z_OK)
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

// The dictionaries of one connection's file, by their identifier: a row of
// text_dictionaries never changes, so one read is kept for the connection.
// The one to pack with is asked of the file at each pack, so a dictionary
// rolled back with its transaction is never used.
class TextDictionaries {
public:
    // Null when the file has none (or no table of them).
    const QByteArray* current(sqlite3* db)
    {
        const qint64 id = firstIntegerOf(db, "SELECT id FROM text_dictionaries LIMIT 1");
        return id < 0 ? nullptr : withID(db, id);
    }

    // Null when the file has no dictionary of that identifier.
    const QByteArray* withID(sqlite3* db, qint64 id)
    {
        if (const auto found = m_read.find(id); found != m_read.end())
            return &found->second;
        sqlite3_stmt* query = nullptr;
        QByteArray bytes;
        if (sqlite3_prepare_v2(db, "SELECT bytes FROM text_dictionaries WHERE id = ?", -1, &query, nullptr) == SQLITE_OK
            && sqlite3_bind_int64(query, 1, id) == SQLITE_OK && sqlite3_step(query) == SQLITE_ROW)
            bytes = QByteArray(static_cast<const char*>(sqlite3_column_blob(query, 0)), sqlite3_column_bytes(query, 0));
        sqlite3_finalize(query);
        // A row whose bytes are not what its identifier says is not used.
        if (bytes.isEmpty() || dictionaryID(bytes) != id)
            return nullptr;
        return &m_read.emplace(id, std::move(bytes)).first->second;
    }

private:
    std::unordered_map<qint64, QByteArray> m_read;
};

// What each of the two functions holds of its connection's dictionaries.
using SharedDictionaries = std::shared_ptr<TextDictionaries>;

void releaseDictionaries(void* held)
{
    delete static_cast<SharedDictionaries*>(held);
}

TextDictionaries& dictionariesOf(sqlite3_context* context)
{
    return **static_cast<SharedDictionaries*>(sqlite3_user_data(context));
}

// The text of a packed blob as a malloc'd, terminated buffer; null when it
// is damaged or its dictionary is missing.
char* unpackedBytes(
    const char* packed, int packedLength, int& length, const std::function<const QByteArray*(qint64)>& dictionaryWithID)
{
    if (packedLength < 1)
        return nullptr;
    switch (packed[0]) {
    case kPackedAlone:
        return inflatedBytes(packed + 1, packedLength - 1, {}, length);
    case kPackedWithDictionary: {
        if (packedLength < 1 + kDictionaryIDBytes)
            return nullptr;
        const QByteArray* dictionary = dictionaryWithID(readDictionaryID(packed + 1));
        if (!dictionary)
            return nullptr;
        return inflatedBytes(
            packed + 1 + kDictionaryIDBytes, packedLength - 1 - kDictionaryIDBytes, *dictionary, length);
    }
    default:
        return nullptr;
    }
}

void packFunction(sqlite3_context* context, int, sqlite3_value** values)
{
    if (sqlite3_value_type(values[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(values[0]));
    const int length = sqlite3_value_bytes(values[0]);
    const QByteArray* dictionary = dictionariesOf(context).current(sqlite3_context_db_handle(context));
    const std::optional<QByteArray> packed
        = QMSearchPackedText(QByteArray::fromRawData(text, length), dictionary ? *dictionary : QByteArray());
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
    const int packedLength = sqlite3_value_bytes(values[0]);
    sqlite3* db = sqlite3_context_db_handle(context);
    TextDictionaries& dictionaries = dictionariesOf(context);
    int length = 0;
    char* bytes = unpackedBytes(packed, packedLength, length, [&](qint64 id) { return dictionaries.withID(db, id); });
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
    const int flags = SQLITE_UTF8 | SQLITE_INNOCUOUS;
    const auto dictionaries = std::make_shared<TextDictionaries>();
    // Not deterministic: what qm_pack_text gives depends on the file's
    // dictionary, and qm_unpack_text reads the file.
    int rc = sqlite3_create_function_v2(db, "qm_pack_text", 1, flags, new SharedDictionaries(dictionaries),
        packFunction, nullptr, nullptr, releaseDictionaries);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(db, "qm_unpack_text", 1, flags, new SharedDictionaries(dictionaries),
            unpackFunction, nullptr, nullptr, releaseDictionaries);
    return rc;
}

std::optional<QByteArray> QMSearchPackedText(const QByteArray& text, const QByteArray& dictionary)
{
    // Only a result shorter than the text is kept: the buffer stops there.
    const int header = dictionary.isEmpty() ? 1 : 1 + kDictionaryIDBytes;
    if (text.size() <= header + 1)
        return std::nullopt;
    z_stream* stream = nullptr;
    CopiedDeflateStream copied;
    const PrimedDeflateStream* primed = nullptr;
    if (dictionary.isEmpty()) {
        stream = deflateStream();
    } else {
        primed = primedDeflateStream(dictionary);
        stream = primed ? copied.copyOf(*primed) : nullptr;
    }
    if (!stream)
        return std::nullopt;
    QByteArray packed;
    packed.reserve(text.size() - 1);
    packed.append(primed ? kPackedWithDictionary : kPackedAlone);
    if (primed)
        appendDictionaryID(packed, primed->id);
    packed.resize(text.size() - 1);
    stream->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.constData()));
    stream->avail_in = uInt(text.size());
    stream->next_out = reinterpret_cast<Bytef*>(packed.data() + header);
    stream->avail_out = uInt(packed.size() - header);
    if (deflate(stream, Z_FINISH) != Z_STREAM_END)
        return std::nullopt;
    packed.truncate(header + qsizetype(stream->total_out));
    return packed;
}

std::optional<QByteArray> QMSearchUnpackedText(const char* packed, int length, const QByteArray& dictionary)
{
    int unpackedLength = 0;
    const qint64 givenID = dictionary.isEmpty() ? -1 : dictionaryID(dictionary);
    char* bytes = unpackedBytes(
        packed, length, unpackedLength, [&](qint64 id) { return id == givenID ? &dictionary : nullptr; });
    if (!bytes)
        return std::nullopt;
    QByteArray text(bytes, unpackedLength);
    std::free(bytes);
    return text;
}

QByteArray QMSearchTextDictionaryFromTexts(const QList<QByteArray>& firstTexts)
{
    QByteArray dictionary;
    for (const QByteArray& text : firstTexts) {
        dictionary.append(text.left(QMSearchTextDictionaryBytes - dictionary.size()));
        if (dictionary.size() == QMSearchTextDictionaryBytes)
            return dictionary;
    }
    return {};
}

bool QMSearchMakeTextDictionaryIfDue(sqlite3* db)
{
    const qint64 made = firstIntegerOf(db, "SELECT count(*) FROM text_dictionaries");
    if (made != 0)
        return made > 0;

    QList<QByteArray> firstTexts;
    qsizetype collected = 0;
    sqlite3_stmt* query = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT qm_unpack_text(packed_text) FROM entry_rows ORDER BY id", -1, &query, nullptr)
        == SQLITE_OK) {
        while (collected < QMSearchTextDictionaryBytes && sqlite3_step(query) == SQLITE_ROW) {
            const QByteArray text(
                static_cast<const char*>(sqlite3_column_blob(query, 0)), sqlite3_column_bytes(query, 0));
            collected += text.size();
            firstTexts.append(text);
        }
    }
    sqlite3_finalize(query);
    const QByteArray dictionary = QMSearchTextDictionaryFromTexts(firstTexts);
    if (dictionary.isEmpty())
        return false;
    bool written = false;
    if (sqlite3_prepare_v2(db, "INSERT INTO text_dictionaries(id, bytes) VALUES(?, ?)", -1, &query, nullptr)
        == SQLITE_OK) {
        written = sqlite3_bind_int64(query, 1, dictionaryID(dictionary)) == SQLITE_OK
            && sqlite3_bind_blob(query, 2, dictionary.constData(), int(dictionary.size()), SQLITE_TRANSIENT)
                == SQLITE_OK
            && sqlite3_step(query) == SQLITE_DONE;
    }
    sqlite3_finalize(query);
    return written;
}

bool QMSearchTextIsUnpackedBuffer(const char* input, int length)
{
    return input && input == lastUnpacked.bytes && length == lastUnpacked.length;
}

bool createPackedSearchEntryTables(sqlite3* db)
{
    static const char* const sql
        = "CREATE VIRTUAL TABLE IF NOT EXISTS entries USING fts4(text, entry_id, address, modified_date, "
          "tokenize=qmsqlite_tokenizer, content=\"entry_texts\", matchinfo=fts3, notindexed=modified_date);"
          "CREATE TABLE IF NOT EXISTS entry_rows(id INTEGER PRIMARY KEY, entry_id TEXT, packed_text, address, "
          "modified_date);"
          "CREATE INDEX IF NOT EXISTS entry_rows_by_entry_id ON entry_rows(entry_id);"
          "CREATE VIEW IF NOT EXISTS entry_texts AS SELECT id AS rowid, entry_id, qm_unpack_text(packed_text) AS text, "
          "address, modified_date FROM entry_rows;"
          "CREATE TRIGGER IF NOT EXISTS entry_rows_before_update BEFORE UPDATE ON entry_rows BEGIN "
          "DELETE FROM entries WHERE docid = old.id; END;"
          "CREATE TRIGGER IF NOT EXISTS entry_rows_before_delete BEFORE DELETE ON entry_rows BEGIN "
          "DELETE FROM entries WHERE docid = old.id; END;"
          "CREATE TRIGGER IF NOT EXISTS entry_rows_after_update AFTER UPDATE ON entry_rows BEGIN "
          "INSERT INTO entries(docid, entry_id, text, address, modified_date) VALUES(new.id, new.entry_id, "
          "qm_unpack_text(new.packed_text), new.address, new.modified_date); END;"
          "CREATE TRIGGER IF NOT EXISTS entry_rows_after_insert AFTER INSERT ON entry_rows BEGIN "
          "INSERT INTO entries(docid, entry_id, text, address, modified_date) VALUES(new.id, new.entry_id, "
          "qm_unpack_text(new.packed_text), new.address, new.modified_date); END;";
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK
        && sqlite3_exec(db, QMSearchTextDictionariesTableSQL, nullptr, nullptr, nullptr) == SQLITE_OK;
}
