#pragma once
// The entries' part of the index file: "entry_rows" keeps one row per entry
// (identifier, text packed by QMSearchTextPacking.h, address, modification
// date), and the FTS4 table "entries" holds only the term lists, reading the
// rows through the view "entry_texts" whenever it needs a text (snippets,
// removing an entry's old tokens). Triggers on entry_rows keep the term
// lists true to every insert, update and delete, so writers touch
// entry_rows alone.
//
// Files of version 1 and before kept the entries in an FTS3 table with its
// own copy of every text; they move over once, re-tokenized on the way.
// Files of version 2 gave the identifier the first column and indexed the
// date, and files of version 3 packed the texts without a leading byte or a
// dictionary (QMSearchTextPacking.h); both are made again from the store,
// as a cleared cache is.

#include "qmcoreservices_export.h"
#include "core/services/Search/QMSearchTokenizer.h"

struct sqlite3;

// The index file's user_version: 1 was the FTS3 form of the entries, whose
// version was the tokenizer's alone; 2 kept the rows apart; 3 made the text
// the first column. The packed texts' dictionaries add one more, so a new
// tokenizer version still gives a new file version and existing files are
// re-tokenized.
inline constexpr int QMSearchIndexFileVersion = QMSQLiteTokenizerVersion + 3;

// Creates whatever of the current entry tables is missing. Inside the
// caller's transaction; false on failure.
QMCORESERVICES_TESTING_EXPORT bool createSearchEntryTables(sqlite3* db);
// Whether "entries" is an FTS3 table of an older file (one made before the
// rows were kept apart).
QMCORESERVICES_TESTING_EXPORT bool searchEntriesAreOlderForm(sqlite3* db);
// Whether "entries" is an FTS4 table of a version 2 file, whose columns are
// in another order (and whose dates are indexed).
QMCORESERVICES_TESTING_EXPORT bool searchEntriesHaveOlderColumns(sqlite3* db);
// Whether "entries" is an FTS4 table of a version 3 file, whose packed texts
// have no leading byte (it has no table of text dictionaries).
QMCORESERVICES_TESTING_EXPORT bool searchEntriesHaveOlderTextPacking(sqlite3* db);
// Moves an older file's entries into the current tables: the FTS3 table is
// renamed, the current tables made, every row copied (the triggers index it
// with today's tokenizer) and the old table dropped. Inside the caller's
// transaction; false on failure.
QMCORESERVICES_TESTING_EXPORT bool moveOlderSearchEntries(sqlite3* db);
