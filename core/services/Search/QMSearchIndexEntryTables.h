#pragma once
// The entries' part of the index file: "entry_rows" keeps one row per entry
// (identifier, the digest of the text it was written with, address,
// modification date, the entry's date) and the FTS4 table "entries" holds only the term
// lists. The texts stay in the store: FTS reads a row through the view
// "entry_texts", whose text is the one lent for the row while a write or an
// excerpt runs (QMSearchIndexedText.h), so writers write the term lists
// themselves, removing a row's old words by the text it was written with.
// A row whose old text is not known when it changes or goes is retired
// instead: its id moves to "retired_rows", its words stay in the term lists
// under that id and every search leaves them out by reading the live rows,
// until the index is made again from the store.
//
// Files of version 1 and before kept the entries in an FTS3 table with its
// own copy of every text; they move over once, re-tokenized on the way.
// Files of versions 2 to 4 kept each text packed in entry_rows (version 2
// with the identifier in the first column and the date indexed); like a
// file of the current form written by another tokenizer, they are made
// again from the store, as a cleared cache is.

#include "qmcoreservices_export.h"
#include "core/services/Search/QMSearchTokenizer.h"

struct sqlite3;

// The index file's user_version: 1 was the FTS3 form of the entries, whose
// version was the tokenizer's alone; 2 kept the rows apart; 3 made the text
// the first column; 4 packed it with a dictionary; 5 kept only its digest;
// this one adds the entry's date, so a file of 5 is made again from the
// store. A new tokenizer version still gives a new file version.
inline constexpr int QMSearchIndexFileVersion = QMSQLiteTokenizerVersion + 5;

// Creates whatever of the current entry tables is missing. Inside the
// caller's transaction; false on failure.
QMCORESERVICES_TESTING_EXPORT bool createSearchEntryTables(sqlite3* db);
// Whether "entries" is an FTS3 table of an older file (one made before the
// rows were kept apart).
QMCORESERVICES_TESTING_EXPORT bool searchEntriesAreOlderForm(sqlite3* db);
// Whether "entries" is an FTS4 table that only a new file from the store
// can replace: one of versions 2 to 4 (entry rows holding their packed
// texts) or one of this form whose file version is not this build's (its
// words came from another tokenizer and its texts are not there to read).
QMCORESERVICES_TESTING_EXPORT bool searchEntriesNeedTheStore(sqlite3* db);
// Moves an older file's entries into the current tables: the FTS3 table is
// renamed, the current tables made, every row's digest and words written
// from its text with today's tokenizer and the old table dropped. Inside
// the caller's transaction; false on failure.
QMCORESERVICES_TESTING_EXPORT bool moveOlderSearchEntries(sqlite3* db);
