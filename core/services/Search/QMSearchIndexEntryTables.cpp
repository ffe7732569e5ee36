// The entries' index tables: the "entry_rows" rows, the FTS4 table "entries", the "entry_texts"
// view it reads and the dictionaries the rows' texts are packed with.
#include "core/services/Search/QMSearchIndexEntryTables.h"
#include "core/services/Search/QMSearchTextPacking.h"
#include "core/services/Search/QMSearchTokenizer.h"

#include <sqlite3.h>

#include <string>

#define QM_SEARCH_ENTRY_COLUMNS "text, entry_id, address, modified_date"

namespace {

bool runEntryTablesSQL(sqlite3* db, const char* sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// The tokenizer option comes first and ends in a comma, as
// tableUsesTokenizer looks for it. matchinfo=fts3 leaves out the table of
// document sizes, which only ranking would read. The text is the first
// column: the term lists mark every other column's positions with two more
// bytes per term and entry. The date is only read, never searched.
constexpr const char* kEntriesTableSQL
    = "CREATE VIRTUAL TABLE IF NOT EXISTS entries USING fts4(" QM_SEARCH_ENTRY_COLUMNS ", "
      "tokenize=%s, content=\"entry_texts\", matchinfo=fts3, notindexed=modified_date);";

constexpr const char* kEntryRowsSQL
    = "CREATE TABLE IF NOT EXISTS entry_rows(id INTEGER PRIMARY KEY, entry_id TEXT, packed_text, address, "
      "modified_date);"
      "CREATE INDEX IF NOT EXISTS entry_rows_by_entry_id ON entry_rows(entry_id);"
      "CREATE VIEW IF NOT EXISTS entry_texts AS SELECT id AS rowid, entry_id, qm_unpack_text(packed_text) AS text, "
      "address, modified_date FROM entry_rows;"
      // The old tokens go while the old text is still there to read.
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

} // namespace

bool createSearchEntryTables(sqlite3* db)
{
    char* entries = sqlite3_mprintf(kEntriesTableSQL, QMSQLiteTokenizerName);
    const bool created = entries && runEntryTablesSQL(db, entries) && runEntryTablesSQL(db, kEntryRowsSQL)
        && runEntryTablesSQL(db, QMSearchTextDictionariesTableSQL);
    sqlite3_free(entries);
    return created;
}

namespace {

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

bool searchEntriesAreOlderForm(sqlite3* db)
{
    return entriesTableSQL(db).find("USING fts3(") != std::string::npos;
}

bool searchEntriesHaveOlderColumns(sqlite3* db)
{
    const std::string sql = entriesTableSQL(db);
    return sql.find("USING fts4(") != std::string::npos
        && sql.find("USING fts4(" QM_SEARCH_ENTRY_COLUMNS ",") == std::string::npos;
}

bool searchEntriesHaveOlderTextPacking(sqlite3* db)
{
    if (entriesTableSQL(db).find("USING fts4(") == std::string::npos)
        return false;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(
            db, "SELECT count(*) FROM sqlite_master WHERE name = 'text_dictionaries'", -1, &statement, nullptr)
        != SQLITE_OK)
        return false;
    const bool older = sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_int(statement, 0) == 0;
    sqlite3_finalize(statement);
    return older;
}

bool moveOlderSearchEntries(sqlite3* db)
{
    return runEntryTablesSQL(db, "ALTER TABLE entries RENAME TO entries_older_form;") && createSearchEntryTables(db)
        && runEntryTablesSQL(db,
            "INSERT INTO entry_rows(id, entry_id, packed_text, address, modified_date) "
            "SELECT docid, entry_id, qm_pack_text(text), address, modified_date "
            "FROM entries_older_form ORDER BY docid;")
        && runEntryTablesSQL(db, "DROP TABLE entries_older_form;");
}
