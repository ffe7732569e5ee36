// Schema look-ups: tables and columns found, and a file that is no database is an error.
#include "TestGraph.h"

#include "platform/objectstore/sql/SQLiteConnection.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace platform;

namespace {

// A lookup has two separate outcomes, whether it succeeded and what it found, so each case checks
// ok() first. A missing table or column must come back as a successful false.
TEST(SchemaLookup, tables_and_columns_are_found_in_the_schema)
{
    const std::unique_ptr<SQLiteConnection> db = testgraph::openMemoryDatabase();
    ASSERT_TRUE(db->execute("CREATE TABLE ZENTRY (Z_PK INTEGER PRIMARY KEY, ZTEXT TEXT); "
                            "CREATE INDEX ZENTRY_ZTEXT ON ZENTRY (ZTEXT)")
                    .ok());
    // An empty column asks about the table alone. ZMISSING with ZTEXT must be false although
    // ZENTRY has a ZTEXT, so the column has to be sought in the named table.
    const struct {
        const char* table;
        const char* column;
        bool present;
    } cases[] = {
        { "ZENTRY", "", true }, { "ZENTRY", "ZTEXT", true }, { "ZENTRY", "Z_PK", true },
        { "ZENTRY", "ZMISSING", false }, { "ZMISSING", "", false }, { "ZMISSING", "ZTEXT", false },
        { "ZENTRY_ZTEXT", "", false }, // an index is no table
    };
    for (const auto& c : cases) {
        const QMResult<bool> found = db->hasTable(QString::fromUtf8(c.table), QString::fromUtf8(c.column));
        ASSERT_TRUE(found.ok()) << c.table << "." << c.column;
        EXPECT_EQ(*found, c.present) << c.table << "." << c.column;
    }
}

TEST(SchemaLookup, a_file_that_is_no_database_is_an_error_not_a_missing_table)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("not-a-store.sqlite");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The content matters, since SQLite takes a zero-length file for a new, empty database.
    file.write(QByteArray(4096, 'x'));
    file.close();
    QMResult<std::unique_ptr<SQLiteConnection>> db
        = SQLiteConnection::open(path, SQLiteConnection::OpenMode::ReadWrite);
    // Opening succeeds because SQLite reads the header only when a statement needs it, so the
    // lookup is the first to fail.
    ASSERT_TRUE(db.ok());
    EXPECT_FALSE((*db)->hasTable("Z_METADATA").ok());
}

} // namespace
