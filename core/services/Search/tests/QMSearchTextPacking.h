#pragma once
// The entries' texts as index files of versions 3 and 4 kept them beside
// their term lists, for the tests that write files of those forms (the
// index keeps no texts any more; QMSearchIndexedText.h): raw
// deflate where that is smaller, else the UTF-8 text itself. A packed blob
// opens with its form: 0, deflate alone; 1, deflate primed with one of the
// file's text dictionaries, named by the four bytes that follow (the
// dictionary's Adler-32, big-endian). The file makes its one dictionary
// from its own first texts (table "text_dictionaries", rows never
// changed), so words and phrases its entries share pack to a few bits;
// a blob whose dictionary the file lacks is damaged, never misread.
// SQL functions over that form, registered on the tests' connections:
//   qm_pack_text(text)     the stored form (a blob, or the text unchanged),
//                          primed with the file's dictionary when it has one
//   qm_unpack_text(value)  the text again (a text value passes through;
//                          NULL stays NULL; a damaged blob is an error)
// The table of those files' entry texts read its text column through
// qm_unpack_text, so snippets and the removal of an entry's old tokens saw
// the text as written.

#include <QByteArray>
#include <QList>

#include <optional>

struct sqlite3;

// The table of the file's dictionaries; its absence marks a file whose
// blobs are of the form before the leading byte.
inline constexpr const char* QMSearchTextDictionariesTableSQL
    = "CREATE TABLE IF NOT EXISTS text_dictionaries(id INTEGER PRIMARY KEY, bytes BLOB NOT NULL);";

// A dictionary's size: deflate looks back no further than this.
inline constexpr int QMSearchTextDictionaryBytes = 32 * 1024;

// SQLite result code.
int registerQMSearchTextPacking(sqlite3* db);

// Creates whatever of a version 4 file's entry tables is missing: the FTS4
// table "entries" (text first), the rows holding their packed texts, the
// view the term lists read them through, the triggers that kept the term
// lists in step and the table of dictionaries. Inside the caller's
// transaction; false on failure.
bool createPackedSearchEntryTables(sqlite3* db);

// The packed blob of `text` (leading byte included), primed with
// `dictionary` when one is given; none when it would not be smaller.
std::optional<QByteArray> QMSearchPackedText(const QByteArray& text, const QByteArray& dictionary = {});
// The text of a packed blob; none when the blob is damaged or names a
// dictionary other than `dictionary`.
std::optional<QByteArray> QMSearchUnpackedText(const char* packed, int length, const QByteArray& dictionary = {});

// The dictionary made from a file's first texts, in the order they were
// written; empty while they come to less than QMSearchTextDictionaryBytes.
QByteArray QMSearchTextDictionaryFromTexts(const QList<QByteArray>& firstTexts);
// Gives the file its dictionary once its rows hold enough text; texts
// packed after that use it. True when the file has one. Inside the
// caller's transaction, if any.
bool QMSearchMakeTextDictionaryIfDue(sqlite3* db);

// Whether `input` is the text qm_unpack_text last handed SQLite on this
// thread and that SQLite still holds (the buffer itself, not an equal text).
bool QMSearchTextIsUnpackedBuffer(const char* input, int length);
