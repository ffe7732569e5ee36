// The entries' index tables: the "entry_rows" rows, the FTS4 table "entries" of their term lists,
// the "entry_texts" view it reads and the ids of the retired rows.
#include "core/services/Search/QMSearchIndexEntryTables.h"
#include "core/services/Search/QMSearchTokenizer.h"

#include <sqlite3.h>

#include <string>

#define QM_SEARCH_ENTRY_COLUMNS "text, entry_id, address, modified_date"

namespace {

bool runEntryTablesSQL(sqlite3* db, const char* sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// The first column of a query's first row; -1 when it has none or fails.
qint64 firstIntegerOf(sqlite3* db, const char* sql)
{
    sqlite3_stmt* query = nullptr;
    qint64 value = -1;
    if (sqlite3_prepare_v2(db, sql, -1, &query, nullptr) == SQLITE_OK && sqlite3_step(query) == SQLITE_ROW)
        value = sqlite3_column_int64(query, 0);
    sqlite3_finalize(query);
    return value;
}

// The tokenizer option comes first and ends in a comma, as
// tableUsesTokenizer looks for it. matchinfo=fts3 leaves out the table of
// document sizes, which only ranking would read. The text is the first
// column: the term lists mark every other column's positions with two more
// bytes per term and entry. The date is only read, never searched.
constexpr const char* kEntriesTableSQL
    = "CREATE VIRTUAL TABLE IF NOT EXISTS entries USING fts4(" QM_SEARCH_ENTRY_COLUMNS ", "
      "tokenize=%s, content=\"entry_texts\", matchinfo=fts3, notindexed=modified_date);";

// A retired id is never given to a new row (AUTOINCREMENT): its words stay
// in the term lists. entry_date is the entry's own date, which the matches
// are listed by, so a search orders them without asking the store. The
// dates' index lets a short prefix's first page list the newest rows
// without sorting every row: its equal dates stand in their ids' order,
// as the listing wants them (a file made before it gets it at its next
// open).
constexpr const char* kEntryRowsSQL
    = "CREATE TABLE IF NOT EXISTS entry_rows(id INTEGER PRIMARY KEY AUTOINCREMENT, entry_id TEXT, text_digest "
      "INTEGER, address, modified_date, entry_date);"
      "CREATE INDEX IF NOT EXISTS entry_rows_by_entry_id ON entry_rows(entry_id);"
      "CREATE INDEX IF NOT EXISTS entry_rows_by_date ON entry_rows(entry_date DESC);"
      "CREATE VIEW IF NOT EXISTS entry_texts AS SELECT id AS rowid, entry_id, qm_indexed_text(id) AS text, "
      "address, modified_date FROM entry_rows;"
      "CREATE TABLE IF NOT EXISTS retired_rows(id INTEGER PRIMARY KEY);";

// The statement that made the "entries" table, empty when there is none.
std::string entriesTableSQL(sqlite3* db)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT sql FROM sqlite_master WHERE name = 'entries'", -1, &statement, nullptr)
        != SQLITE_OK)
        return {};
    std::string sql;
    if (sqlite3_step(statement) == SQLITE_ROW) {
        if (const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)))
            sql = text;
    }
    sqlite3_finalize(statement);
    return sql;
}

} // namespace

bool createSearchEntryTables(sqlite3* db)
{
    char* entries = sqlite3_mprintf(kEntriesTableSQL, QMSQLiteTokenizerName);
    const bool created = entries && runEntryTablesSQL(db, entries) && runEntryTablesSQL(db, kEntryRowsSQL);
    sqlite3_free(entries);
    return created;
}

bool searchEntriesAreOlderForm(sqlite3* db)
{
    return entriesTableSQL(db).find("USING fts3(") != std::string::npos;
}

bool searchEntriesNeedTheStore(sqlite3* db)
{
    if (entriesTableSQL(db).find("USING fts4(") == std::string::npos)
        return false;
    const bool digests
        = firstIntegerOf(db, "SELECT count(*) FROM pragma_table_info('entry_rows') WHERE name = 'text_digest'") == 1;
    return !digests || firstIntegerOf(db, "PRAGMA user_version") != QMSearchIndexFileVersion;
}

bool moveOlderSearchEntries(sqlite3* db)
{
    return runEntryTablesSQL(db, "ALTER TABLE entries RENAME TO entries_older_form;") && createSearchEntryTables(db)
        && runEntryTablesSQL(db,
            "INSERT INTO entry_rows(id, entry_id, text_digest, address, modified_date) "
            "SELECT docid, entry_id, qm_text_digest(text), address, modified_date "
            "FROM entries_older_form ORDER BY docid;"
            "INSERT INTO entries(docid, " QM_SEARCH_ENTRY_COLUMNS ") "
            "SELECT docid, " QM_SEARCH_ENTRY_COLUMNS " FROM entries_older_form ORDER BY docid;")
        && runEntryTablesSQL(db, "DROP TABLE entries_older_form;");
}
