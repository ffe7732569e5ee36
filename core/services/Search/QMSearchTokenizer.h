#pragma once
// The tokenizer every connection to the search index registers with SQLite's
// FTS3 module, and the checks that tell whether a table was made with it.
//
// Words and the runs between them come from ICU word breaks; each is folded
// (combining marks removed, lower-cased for the input's best language) and
// trimmed of white space and punctuation at its ends; what is left empty is
// skipped. Start and end offsets count bytes of the caller's UTF-8 input, so
// snippets mark the words as written ("Café" is indexed as "cafe").

#include "qmcoreservices_export.h"
#include <QString>

struct sqlite3;

// SQLite's FTS3 tokenizer interface (fts3_tokenizer.h; the header is not
// installed with the library, the layout is part of SQLite's stable ABI).
extern "C" {
struct sqlite3_tokenizer_module;
struct sqlite3_tokenizer {
    const sqlite3_tokenizer_module* pModule;
};
struct sqlite3_tokenizer_cursor {
    sqlite3_tokenizer* pTokenizer;
};
struct QMCORESERVICES_TESTING_EXPORT sqlite3_tokenizer_module {
    int iVersion;
    int (*xCreate)(int argc, const char* const* argv, sqlite3_tokenizer** ppTokenizer);
    int (*xDestroy)(sqlite3_tokenizer* pTokenizer);
    int (*xOpen)(sqlite3_tokenizer* pTokenizer, const char* pInput, int nBytes, sqlite3_tokenizer_cursor** ppCursor);
    int (*xClose)(sqlite3_tokenizer_cursor* pCursor);
    int (*xNext)(sqlite3_tokenizer_cursor* pCursor, const char** ppToken, int* pnBytes, int* piStartOffset,
        int* piEndOffset, int* piPosition);
};
}

// The version of the tokens this tokenizer produces. A change of them needs
// a new value, which gives the index file a new version
// (QMSearchIndexEntryTables.h), so that existing indexes are rebuilt.
inline constexpr int QMSQLiteTokenizerVersion = 1;
inline constexpr const char* QMSQLiteTokenizerName = "qmsqlite_tokenizer";
// Version 0 module: create, destroy, open, close, next.
extern QMCORESERVICES_TESTING_EXPORT const sqlite3_tokenizer_module QMSQLiteTokenizerModule;

// While one lives on a thread, a cursor the tokenizer opens on the very
// text qm_indexed_text handed SQLite (QMSearchIndexedText.h) gives its
// tokens' places and positions without folding their words: all that
// snippets read. Only around queries that make snippets (an external-content
// table never defers tokens to its rows), never around writes, which need
// the tokens themselves.
class QMCORESERVICES_TESTING_EXPORT QMSearchTokenPlacesScope {
public:
    QMSearchTokenPlacesScope();
    ~QMSearchTokenPlacesScope();
    QMSearchTokenPlacesScope(const QMSearchTokenPlacesScope&) = delete;
    QMSearchTokenPlacesScope& operator=(const QMSearchTokenPlacesScope&) = delete;
};

// The work the tokenizer has done in this process, on every thread: texts
// opened and languages looked for by the language identifier (not found
// among the ones kept).
struct QMSearchTokenizerWork {
    long long textsOpened = 0;
    long long languageDetections = 0;
};
QMCORESERVICES_TESTING_EXPORT QMSearchTokenizerWork QMSearchTokenizerWorkDone();

// Registers the tokenizer under QMSQLiteTokenizerName on `db` ("SELECT
// fts3_tokenizer(?, ?)"); allows the two-argument form only for the call.
// An SQLite result code.
QMCORESERVICES_TESTING_EXPORT int registerQMSQLiteTokenizer(sqlite3* db);

// Whether the table's CREATE statement names this tokenizer
// ("tokenize=qmsqlite_tokenizer,"). False when there is no such table.
QMCORESERVICES_TESTING_EXPORT bool tableUsesTokenizer(sqlite3* db, const QString& tableName);

// Re-tokenizes every row of the FTS table with the registered tokenizer (the
// FTS 'rebuild' command). False on failure or for a name that is not a plain
// identifier.
QMCORESERVICES_TESTING_EXPORT bool upgradeSearchTable(sqlite3* db, const QString& tableName);

// Null when this SQLite has what the index needs (FTS3, the enhanced query
// syntax); else a text naming what is missing.
QMCORESERVICES_TESTING_EXPORT QString QMSearchIndexMissingSQLiteFeature();
