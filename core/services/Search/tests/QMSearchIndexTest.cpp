// The index file: where it lives, preparing new, current, outdated and
// foreign files, opening and the database queue.

#include "core/services/Search/QMSearchIndex.h"
#include "core/services/Search/QMSearchIndexEntryTables.h"
#include "core/services/Search/QMSearchIndexQueue.h"
#include "core/services/Search/QMSearchIndexedText.h"
#include "core/services/Search/tests/QMSearchTextPacking.h"
#include "core/services/Search/QMSearchTokenizer.h"

#include "platform/defaults/UserDefaults.h"
#include "platform/objectstore/sql/SQLiteConnection.h"
#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <memory>
#include <vector>

namespace {

// A raw connection, for making files as older versions and other programs
// left them and for looking at what preparation wrote.
struct SearchIndexRawFile {
    sqlite3* db = nullptr;
    explicit SearchIndexRawFile(const QString& path) { sqlite3_open(path.toUtf8().constData(), &db); }
    ~SearchIndexRawFile() { sqlite3_close(db); }
    bool run(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
    QString text(const char* sql)
    {
        sqlite3_stmt* statement = nullptr;
        QString result;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW)
            result = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
        return result;
    }
};

QString scratchIndexPath()
{
    return QDir(testsupport::makeScratchDirectory(QStringLiteral("search-index"))).filePath(QStringLiteral("fts.db"));
}

QStringList uuidsInFile(const QString& path, const QString& search)
{
    QMSearchIndex index(path);
    EXPECT_TRUE(index.openAndReturnError().ok());
    return index.uuidsForSearchString(search);
}

// An outdated file is made again, empty and in the current form, for the
// rebuild from the store; the caller checks what else its version lacked.
void expectMadeAgainEmptyInTheCurrentForm(const QString& path)
{
    EXPECT_TRUE(QMSearchIndex::databaseAtURLIsOutdated(path));

    const QMStatus prepared = QMSearchIndex::prepareIndexAtFileURL(path);
    ASSERT_FALSE(prepared.ok());
    EXPECT_TRUE(prepared.error().is(kQMSearchIndexDomain, QMSearchIndexErrorCreatedEmpty))
        << prepared.error().description().toStdString();
    EXPECT_FALSE(QMSearchIndex::databaseAtURLIsOutdated(path));
    SearchIndexRawFile file(path);
    EXPECT_EQ(file.text("PRAGMA user_version"), QStringLiteral("6"));
    EXPECT_EQ(file.text("SELECT count(*) FROM entry_rows"), QStringLiteral("0"));
    EXPECT_EQ(file.text("SELECT count(*) FROM pragma_table_info('entry_rows') WHERE name = 'packed_text'"),
        QStringLiteral("0"));
    EXPECT_EQ(file.text("PRAGMA integrity_check"), QStringLiteral("ok"));
}

} // namespace

TEST(QMSearchIndexTest, a_new_file_gets_the_entry_and_metadata_tables_version_6_and_code_1)
{
    const QString path = scratchIndexPath();
    const QMStatus created = QMSearchIndex::prepareIndexAtFileURL(path);
    ASSERT_FALSE(created.ok());
    EXPECT_TRUE(created.error().is(kQMSearchIndexDomain, QMSearchIndexErrorCreatedEmpty));
    EXPECT_TRUE(created.error().userInfo().isEmpty());

    SearchIndexRawFile file(path);
    EXPECT_EQ(file.text("PRAGMA user_version"), QStringLiteral("6"));
    EXPECT_EQ(file.text("SELECT sql FROM sqlite_master WHERE name = 'entries'"),
        QStringLiteral("CREATE VIRTUAL TABLE entries USING fts4(text, entry_id, address, modified_date, "
                       "tokenize=qmsqlite_tokenizer, content=\"entry_texts\", matchinfo=fts3, "
                       "notindexed=modified_date)"));
    EXPECT_EQ(file.text("SELECT sql FROM sqlite_master WHERE name = 'entry_rows'"),
        QStringLiteral("CREATE TABLE entry_rows(id INTEGER PRIMARY KEY AUTOINCREMENT, entry_id TEXT, text_digest "
                       "INTEGER, address, modified_date, entry_date)"));
    EXPECT_EQ(file.text("SELECT sql FROM sqlite_master WHERE name = 'retired_rows'"),
        QStringLiteral("CREATE TABLE retired_rows(id INTEGER PRIMARY KEY)"));
    EXPECT_EQ(file.text("SELECT count(*) FROM sqlite_master WHERE type = 'trigger'"), QStringLiteral("0"))
        << "the writer writes the term lists itself";
    EXPECT_EQ(file.text("SELECT sql FROM sqlite_master WHERE name = 'metadata'"),
        QStringLiteral("CREATE VIRTUAL TABLE metadata USING fts3(metadata_id, data, type, "
                       "tokenize=qmsqlite_tokenizer, prefix=\"2,4\")"));
    EXPECT_EQ(QMSearchIndex::paramString(), QStringLiteral("tokenize=qmsqlite_tokenizer, prefix=\"2,4\""));

    EXPECT_EQ(file.text("SELECT sql FROM sqlite_master WHERE name = 'entry_rows_by_date'"),
        QStringLiteral("CREATE INDEX entry_rows_by_date ON entry_rows(entry_date DESC)"));

    EXPECT_TRUE(QMSearchIndex::prepareIndexAtFileURL(path).ok()) << "a current file prepares without error";
    EXPECT_FALSE(QMSearchIndex::databaseAtURLIsOutdated(path));

    // A file of this version written before the dates' index gets it at its
    // next preparation, its rows kept.
    ASSERT_TRUE(
        file.run("DROP INDEX entry_rows_by_date; INSERT INTO entry_rows(entry_id, entry_date) VALUES('E1', 5);"));
    EXPECT_TRUE(QMSearchIndex::prepareIndexAtFileURL(path).ok());
    EXPECT_EQ(file.text("SELECT count(*) FROM sqlite_master WHERE name = 'entry_rows_by_date'"), QStringLiteral("1"));
    EXPECT_EQ(file.text("SELECT entry_id FROM entry_rows"), QStringLiteral("E1"));
    EXPECT_EQ(file.text("PRAGMA integrity_check"), QStringLiteral("ok"));
}

TEST(QMSearchIndexTest, a_version_0_file_with_our_tokenizer_is_retokenized_in_place)
{
    const QString path = scratchIndexPath();
    {
        // Rows written under our name by a tokenizer that folded less: FTS3's
        // "simple" one keeps "é", so the stored token is "café".
        SearchIndexRawFile file(path);
        ASSERT_EQ(sqlite3_db_config(file.db, SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, 1, nullptr), SQLITE_OK);
        ASSERT_TRUE(file.run("SELECT fts3_tokenizer('qmsqlite_tokenizer', fts3_tokenizer('simple'))"));
        ASSERT_TRUE(file.run("CREATE VIRTUAL TABLE entries USING fts3(entry_id, text, address, modified_date, "
                             "tokenize=qmsqlite_tokenizer, prefix=\"2,4\");"
                             "INSERT INTO entries(entry_id, text) VALUES('E1', 'Café au lait');"
                             "PRAGMA user_version = 0;"));
    }
    EXPECT_TRUE(QMSearchIndex::databaseAtURLIsOutdated(path));
    EXPECT_TRUE(uuidsInFile(path, QStringLiteral("cafe")).isEmpty()) << "the old tokens do not match";

    const QMStatus prepared = QMSearchIndex::prepareIndexAtFileURL(path);
    EXPECT_TRUE(prepared.ok()) << prepared.error().description().toStdString();
    EXPECT_EQ(SearchIndexRawFile(path).text("PRAGMA user_version"), QStringLiteral("6"));
    EXPECT_FALSE(QMSearchIndex::databaseAtURLIsOutdated(path));
    EXPECT_EQ(uuidsInFile(path, QStringLiteral("cafe")), QStringList { QStringLiteral("E1") });
}

// A file as version 1 wrote it: every entry's text copied into the FTS3
// table's own content, beside its term lists.
TEST(QMSearchIndexTest, a_version_1_file_moves_its_entries_to_the_current_tables_once)
{
    const QString path = scratchIndexPath();
    const QString longText = QStringLiteral("Morning by the harbour. ").repeated(4000);
    {
        SearchIndexRawFile file(path);
        ASSERT_EQ(registerQMSQLiteTokenizer(file.db), SQLITE_OK);
        ASSERT_TRUE(file.run("CREATE VIRTUAL TABLE entries USING fts3(entry_id, text, address, modified_date, "
                             "tokenize=qmsqlite_tokenizer, prefix=\"2,4\");"
                             "CREATE VIRTUAL TABLE metadata USING fts3(metadata_id, data, type, "
                             "tokenize=qmsqlite_tokenizer, prefix=\"2,4\");"
                             "INSERT INTO entries(entry_id, text, address, modified_date) "
                             "VALUES('AAAA-1111', 'Coffee with Ana at the café', 'Lisbon', 1700000100.5);"
                             "INSERT INTO entries(entry_id, text, address, modified_date) "
                             "VALUES('BBBB-2222', 'Rain all day', NULL, NULL);"
                             "INSERT INTO metadata(metadata_id, data, type) VALUES('Travel_tag', 'Travel', 'tag');"
                             "PRAGMA user_version = 1;"));
        const QByteArray insertLong = QStringLiteral("INSERT INTO entries(entry_id, text, modified_date) "
                                                     "VALUES('CCCC-3333', '%1', 1700000300)")
                                          .arg(longText)
                                          .toUtf8();
        ASSERT_TRUE(file.run(insertLong.constData()));
    }
    const qint64 olderSize = QFileInfo(path).size();
    EXPECT_TRUE(QMSearchIndex::databaseAtURLIsOutdated(path));

    const QMStatus prepared = QMSearchIndex::prepareIndexAtFileURL(path);
    ASSERT_TRUE(prepared.ok()) << prepared.error().description().toStdString();
    EXPECT_FALSE(QMSearchIndex::databaseAtURLIsOutdated(path));
    {
        SearchIndexRawFile file(path);
        EXPECT_EQ(file.text("PRAGMA user_version"), QStringLiteral("6"));
        EXPECT_EQ(file.text("SELECT count(*) FROM sqlite_master WHERE name LIKE 'entries_older%' OR name = "
                            "'entries_content'"),
            QStringLiteral("0"))
            << "the older table and its copy of the texts are gone";
        EXPECT_EQ(file.text("SELECT count(*) FROM entry_rows"), QStringLiteral("3"));
        EXPECT_EQ(file.text("SELECT count(*) FROM entry_rows WHERE text_digest IS NOT NULL"), QStringLiteral("3"));
    }
    EXPECT_LT(QFileInfo(path).size(), olderSize) << "the long text is not kept and the file compacted";

    QMSearchIndex index(path);
    ASSERT_TRUE(index.openAndReturnError().ok());
    const struct {
        const char* search;
        QStringList found;
    } searches[] = {
        { "cafe", { QStringLiteral("AAAA-1111") } }, // re-tokenized text
        { "lisbon", { QStringLiteral("AAAA-1111") } }, // address
        { "\"BBBB-2222\"", { QStringLiteral("BBBB-2222") } },
        { "harbour", { QStringLiteral("CCCC-3333") } },
        { "travel", {} },
    };
    for (const auto& search : searches) {
        SCOPED_TRACE(search.search);
        EXPECT_EQ(index.uuidsForSearchString(QString::fromUtf8(search.search)), search.found);
    }
    EXPECT_EQ(index.metadataForSearchString(QStringLiteral("travel")).size(), 1) << "metadata stay as they were";
    QList<platform::TextRange> ranges;
    EXPECT_EQ(index.snippetForEntryID(QStringLiteral("AAAA-1111"), QStringLiteral("Coffee with Ana at the café"),
                  QStringLiteral("cafe"), &ranges),
        QStringLiteral("Coffee with Ana at the café"));
    EXPECT_EQ(ranges, QList<platform::TextRange> { platform::TextRange(23, 4) });

    const QMResult<QHash<QString, QVariant>> dates = index.entryModificationDates();
    ASSERT_TRUE(dates.ok());
    EXPECT_EQ(dates->value(QStringLiteral("AAAA-1111")).toDouble(), 1700000100.5);
    EXPECT_FALSE(dates->value(QStringLiteral("BBBB-2222")).isValid());

    // Rows that moved change and go like new ones, their old words with them:
    // the texts they moved with are the ones they are removed by.
    ASSERT_TRUE(index.updateEntryWithID(QStringLiteral("AAAA-1111"), QStringLiteral("Tea with Ana"), QString(),
        QDateTime::fromSecsSinceEpoch(1700000200, Qt::UTC), nullptr, QStringLiteral("Coffee with Ana at the café")));
    EXPECT_TRUE(index.uuidsForSearchString(QStringLiteral("coffee")).isEmpty());
    EXPECT_TRUE(index.uuidsForSearchString(QStringLiteral("lisbon")).isEmpty());
    EXPECT_EQ(index.uuidsForSearchString(QStringLiteral("tea")), QStringList { QStringLiteral("AAAA-1111") });
    ASSERT_TRUE(index.deleteEntryWithID(QStringLiteral("CCCC-3333"), nullptr, longText));
    EXPECT_TRUE(index.uuidsForSearchString(QStringLiteral("harbour")).isEmpty());
    EXPECT_EQ(index.retiredRowCount(), 0);
    EXPECT_TRUE(index.closeAndReturnError().ok());

    EXPECT_TRUE(QMSearchIndex::prepareIndexAtFileURL(path).ok()) << "a moved file prepares as a current one";
    EXPECT_EQ(uuidsInFile(path, QStringLiteral("tea")), QStringList { QStringLiteral("AAAA-1111") });
}

// A file as version 2 wrote it: the identifier in the first column and
// the dates indexed. It is made again, empty, for the rebuild from the store.
TEST(QMSearchIndexTest, a_version_2_file_is_made_again_in_the_current_form_for_a_rebuild)
{
    const QString path = scratchIndexPath();
    {
        SearchIndexRawFile file(path);
        ASSERT_EQ(registerQMSQLiteTokenizer(file.db), SQLITE_OK);
        ASSERT_EQ(registerQMSearchTextPacking(file.db), SQLITE_OK);
        ASSERT_TRUE(file.run("BEGIN; CREATE VIRTUAL TABLE entries USING fts4(entry_id, text, address, modified_date, "
                             "tokenize=qmsqlite_tokenizer, content=\"entry_texts\", matchinfo=fts3);"));
        ASSERT_TRUE(createPackedSearchEntryTables(file.db));
        ASSERT_TRUE(file.run("CREATE VIRTUAL TABLE metadata USING fts3(metadata_id, data, type, "
                             "tokenize=qmsqlite_tokenizer, prefix=\"2,4\");"
                             "INSERT INTO entry_rows(entry_id, packed_text, address, modified_date) "
                             "VALUES('AAAA-1111', qm_pack_text('Coffee with Ana'), 'Lisbon', 1700000100.5);"
                             "PRAGMA user_version = 2; COMMIT;"));
        ASSERT_EQ(file.text("SELECT count(*) FROM entries WHERE entries MATCH '1700000100.5'"), QStringLiteral("1"))
            << "the older form indexed the dates";
    }
    ASSERT_NO_FATAL_FAILURE(expectMadeAgainEmptyInTheCurrentForm(path));
    {
        SearchIndexRawFile file(path);
        EXPECT_TRUE(file.text("SELECT sql FROM sqlite_master WHERE name = 'entries'")
                        .contains(QStringLiteral("fts4(text, entry_id,")));
    }

    // Rows the rebuild writes are found by their words, address and
    // identifier, not by their dates.
    QMSearchIndex index(path);
    ASSERT_TRUE(index.openAndReturnError().ok());
    ASSERT_TRUE(index.updateEntryWithID(QStringLiteral("AAAA-1111"), QStringLiteral("Coffee with Ana"),
        QStringLiteral("Lisbon"), QDateTime::fromMSecsSinceEpoch(1700000100500, Qt::UTC)));
    for (const char* search : { "coffee", "lisbon", "\"AAAA-1111\"" }) {
        SCOPED_TRACE(search);
        EXPECT_EQ(index.uuidsForSearchString(QString::fromUtf8(search)), QStringList { QStringLiteral("AAAA-1111") });
    }
    sqlite3* db = index.database()->handle();
    sqlite3_stmt* dated = nullptr;
    ASSERT_EQ(
        sqlite3_prepare_v2(db, "SELECT count(*) FROM entries WHERE entries MATCH '1700000100.5'", -1, &dated, nullptr),
        SQLITE_OK);
    ASSERT_EQ(sqlite3_step(dated), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(dated, 0), 0);
    sqlite3_finalize(dated);
    EXPECT_EQ(index.entryModificationDates()->value(QStringLiteral("AAAA-1111")).toDouble(), 1700000100.5);
}

// A file as version 3 wrote it: the current tables, but each packed text a
// bare deflate stream, with no leading byte and no table of dictionaries.
// It is made again, empty, for the rebuild from the store.
TEST(QMSearchIndexTest, a_version_3_file_is_made_again_in_the_current_form_for_a_rebuild)
{
    const QString path = scratchIndexPath();
    const QByteArray text
        = QStringLiteral("Coffee with Ana by the harbour, and the ferry late again. ").repeated(8).toUtf8();
    {
        SearchIndexRawFile file(path);
        ASSERT_EQ(registerQMSQLiteTokenizer(file.db), SQLITE_OK);
        ASSERT_EQ(registerQMSearchTextPacking(file.db), SQLITE_OK);
        // The bare stream version 3 wrote: this build's blob without its first byte.
        const std::optional<QByteArray> packed = QMSearchPackedText(text);
        ASSERT_TRUE(packed);
        ASSERT_TRUE(file.run("BEGIN;"));
        // Written past the trigger that would read it: this build takes a
        // bare stream for a damaged text.
        ASSERT_TRUE(createPackedSearchEntryTables(file.db));
        ASSERT_TRUE(file.run("DROP TABLE text_dictionaries; DROP TRIGGER entry_rows_after_insert;"
                             "CREATE VIRTUAL TABLE metadata USING fts3(metadata_id, data, type, "
                             "tokenize=qmsqlite_tokenizer, prefix=\"2,4\");"));
        sqlite3_stmt* insert = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(file.db,
                      "INSERT INTO entry_rows(entry_id, packed_text, address, modified_date) "
                      "VALUES('AAAA-1111', ?, 'Lisbon', 1700000100.5)",
                      -1, &insert, nullptr),
            SQLITE_OK);
        sqlite3_bind_blob(insert, 1, packed->constData() + 1, int(packed->size() - 1), SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE);
        sqlite3_finalize(insert);
        ASSERT_TRUE(file.run("PRAGMA user_version = 3; COMMIT;"));
    }
    ASSERT_NO_FATAL_FAILURE(expectMadeAgainEmptyInTheCurrentForm(path));
    {
        SearchIndexRawFile file(path);
        EXPECT_EQ(
            file.text("SELECT count(*) FROM sqlite_master WHERE name = 'text_dictionaries'"), QStringLiteral("0"));
    }
    QMSearchIndex index(path);
    ASSERT_TRUE(index.openAndReturnError().ok());
    ASSERT_TRUE(index.updateEntryWithID(QStringLiteral("AAAA-1111"), QString::fromUtf8(text), QStringLiteral("Lisbon"),
        QDateTime::fromMSecsSinceEpoch(1700000100500, Qt::UTC)));
    EXPECT_EQ(index.uuidsForSearchString(QStringLiteral("ferry")), QStringList { QStringLiteral("AAAA-1111") });
}

namespace {

// A plain FTS4 table of the index's columns keeping its own copy of every
// text, written as the index is: what the index must answer like.
struct ReferenceTable {
    SearchIndexRawFile file { QStringLiteral(":memory:") };
    ReferenceTable()
    {
        EXPECT_EQ(registerQMSQLiteTokenizer(file.db), SQLITE_OK);
        EXPECT_TRUE(file.run("CREATE VIRTUAL TABLE entries USING fts4(text, entry_id, address, modified_date, "
                             "tokenize=qmsqlite_tokenizer, matchinfo=fts3, notindexed=modified_date)"));
    }
    void write(const QString& entryID, const QString& text, const QString& address)
    {
        remove(entryID);
        sqlite3_stmt* insert = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(
                      file.db, "INSERT INTO entries(text, entry_id, address) VALUES(?, ?, ?)", -1, &insert, nullptr),
            SQLITE_OK);
        const QByteArray values[] = { text.toUtf8(), entryID.toUtf8(), address.toUtf8() };
        for (int i = 0; i < 3; ++i)
            sqlite3_bind_text(insert, i + 1, values[i].constData(), int(values[i].size()), SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE);
        sqlite3_finalize(insert);
    }
    void remove(const QString& entryID)
    {
        sqlite3_stmt* remove = nullptr;
        ASSERT_EQ(
            sqlite3_prepare_v2(file.db, "DELETE FROM entries WHERE entry_id = ?", -1, &remove, nullptr), SQLITE_OK);
        const QByteArray id = entryID.toUtf8();
        sqlite3_bind_text(remove, 1, id.constData(), int(id.size()), SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(remove), SQLITE_DONE);
        sqlite3_finalize(remove);
    }
    // The identifiers matching as the index's identifier search asks, sorted.
    QStringList uuids(const QString& search)
    {
        QStringList found;
        sqlite3_stmt* query = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(file.db,
                      "SELECT entry_id FROM entries WHERE text MATCH ?1 OR entry_id MATCH ?1 OR address MATCH ?1", -1,
                      &query, nullptr),
            SQLITE_OK);
        const QByteArray match = search.toUtf8();
        sqlite3_bind_text(query, 1, match.constData(), int(match.size()), SQLITE_TRANSIENT);
        while (sqlite3_step(query) == SQLITE_ROW)
            found.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(query, 0))));
        sqlite3_finalize(query);
        found.sort();
        return found;
    }
    // Each matching entry's snippet as the index makes them, highlighted.
    QHash<QString, QMSearchSnippet> snippets(const QString& search)
    {
        QHash<QString, QMSearchSnippet> found;
        sqlite3_stmt* query = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(file.db,
                      "SELECT entry_id, snippet(entries, '<_fts_match_>', '</_fts_match_>', '…', -1, -15) FROM "
                      "entries WHERE text MATCH ?",
                      -1, &query, nullptr),
            SQLITE_OK);
        const QByteArray match = search.toUtf8();
        sqlite3_bind_text(query, 1, match.constData(), int(match.size()), SQLITE_TRANSIENT);
        while (sqlite3_step(query) == SQLITE_ROW) {
            const platform::AttributedString highlighted = QMSearchIndex::snippetFromResult(
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(query, 1))));
            QMSearchSnippet snippet { highlighted.string(), {} };
            highlighted.enumerateAttribute(QMSearchHighlightAttributeName, platform::TextRange(0, highlighted.length()),
                platform::EnumerationOptions::Forward, [&](const QVariant& value, platform::TextRange range, bool&) {
                    if (value.toBool())
                        snippet.highlights.append(range);
                });
            found.insert(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(query, 0))), snippet);
        }
        sqlite3_finalize(query);
        return found;
    }
};

// Prose of a few hundred words per entry, with words of its own ("k<n>x")
// and phrases the entries share.
QString referenceTestEntryText(int entry)
{
    static const char* const sentences[] = {
        "We walked along the quay and the ferry was late again.",
        "Coffee with Ana at the harbour, then a long walk home in the rain.",
        "The market was busy; I bought bread, figs and a small jar of honey.",
        "Wrote three pages tonight about the garden and the old fig tree.",
        "A quiet evening at home, reading by the window until the lights came on.",
        "Çay içtik, İstanbul'da bir akşam. Тихий вечер у моря. 雨の日、港を歩いた。",
    };
    QString text;
    for (int i = 0; i < 24; ++i)
        text += QString::fromUtf8(sentences[(entry * 7 + i * 5) % 6]) + QLatin1Char(' ');
    return text + QStringLiteral("k%1x ends the day. ").arg(entry);
}

} // namespace

// A file as version 5 wrote it: the current tables without the entries'
// dates, which searches list the matches by. It is made again, empty, for
// the rebuild from the store.
TEST(QMSearchIndexTest, a_version_5_file_without_entry_dates_is_made_again_for_a_rebuild)
{
    const QString path = scratchIndexPath();
    {
        SearchIndexRawFile file(path);
        ASSERT_EQ(registerQMSQLiteTokenizer(file.db), SQLITE_OK);
        ASSERT_EQ(registerQMSearchIndexedText(file.db), SQLITE_OK);
        ASSERT_TRUE(file.run("BEGIN; CREATE VIRTUAL TABLE entries USING fts4(text, entry_id, address, modified_date, "
                             "tokenize=qmsqlite_tokenizer, content=\"entry_texts\", matchinfo=fts3, "
                             "notindexed=modified_date);"
                             "CREATE TABLE entry_rows(id INTEGER PRIMARY KEY AUTOINCREMENT, entry_id TEXT, "
                             "text_digest INTEGER, address, modified_date);"
                             "CREATE VIEW entry_texts AS SELECT id AS rowid, entry_id, qm_indexed_text(id) AS text, "
                             "address, modified_date FROM entry_rows;"
                             "CREATE TABLE retired_rows(id INTEGER PRIMARY KEY);"
                             "CREATE VIRTUAL TABLE metadata USING fts3(metadata_id, data, type, "
                             "tokenize=qmsqlite_tokenizer, prefix=\"2,4\");"
                             "INSERT INTO entry_rows(entry_id, text_digest) VALUES('AAAA-1111', 1);"
                             "PRAGMA user_version = 5; COMMIT;"));
    }
    ASSERT_NO_FATAL_FAILURE(expectMadeAgainEmptyInTheCurrentForm(path));
    SearchIndexRawFile file(path);
    EXPECT_EQ(file.text("SELECT count(*) FROM pragma_table_info('entry_rows') WHERE name = 'entry_date'"),
        QStringLiteral("1"));
}

// The index keeps no texts: it removes a changed or deleted entry's words
// by the text it was written with when the writer knows it, and retires the
// row when not. Either way every search and excerpt gives what a table
// keeping its own copy of every text gives.
TEST(QMSearchIndexTest, rewrites_and_removals_by_old_texts_or_retired_rows_search_as_a_table_keeping_its_texts)
{
    const QString path = scratchIndexPath();
    ASSERT_TRUE(
        QMSearchIndex::prepareIndexAtFileURL(path).error().is(kQMSearchIndexDomain, QMSearchIndexErrorCreatedEmpty));
    QMSearchIndex index(path);
    ASSERT_TRUE(index.openAndReturnError().ok());
    ReferenceTable reference;
    QMSearchEntryTexts texts;
    const auto entryID = [](int entry) { return QStringLiteral("E%1").arg(entry); };
    const auto dated = [](int seconds) { return QDateTime::fromSecsSinceEpoch(1700000000 + seconds, Qt::UTC); };
    const auto write = [&](int entry, const QString& text, int seconds, const std::optional<QString>& previous) {
        const QString address = entry % 3 ? QStringLiteral("Harbour Road") : QString();
        ASSERT_TRUE(index.updateEntryWithID(entryID(entry), text, address, dated(seconds), nullptr, previous));
        reference.write(entryID(entry), text, address);
        texts.insert(entryID(entry), text);
    };
    for (int entry = 0; entry < 60; ++entry)
        write(entry, referenceTestEntryText(entry), entry, std::nullopt);
    ASSERT_EQ(index.retiredRowCount(), 0);

    // Rewritten with the text it had (as a save tells it), with an old text
    // the writer cannot know (another process wrote it), and with only its
    // date changed; removed with and without its old text.
    write(50, QStringLiteral("Rewritten: only the lighthouse now."), 100, referenceTestEntryText(50));
    EXPECT_EQ(index.retiredRowCount(), 0) << "removed by the text it was written with";
    write(52, QStringLiteral("Rewritten elsewhere: the ferry to Lisbon."), 101, QStringLiteral("not what was written"));
    EXPECT_EQ(index.retiredRowCount(), 1) << "a text that is not the one written retires the row";
    write(53, referenceTestEntryText(53), 102, std::nullopt);
    EXPECT_EQ(index.retiredRowCount(), 1) << "an unchanged text is the one its words are removed by";
    ASSERT_TRUE(index.deleteEntryWithID(entryID(51), nullptr, referenceTestEntryText(51)));
    reference.remove(entryID(51));
    texts.remove(entryID(51));
    ASSERT_TRUE(index.deleteEntryWithID(entryID(54)));
    reference.remove(entryID(54));
    texts.remove(entryID(54));
    EXPECT_EQ(index.retiredRowCount(), 2);

    const QStringList searches = { QStringLiteral("ferry"), QStringLiteral("k41x"), QStringLiteral("k51x"),
        QStringLiteral("k52x"), QStringLiteral("k54x"), QStringLiteral("\"fig tree\""), QStringLiteral("harb*"),
        QStringLiteral("lighthouse"), QStringLiteral("lisbon"), QStringLiteral("k50x"), QStringLiteral("İstanbul'da"),
        QStringLiteral("港"), QStringLiteral("E7"), QStringLiteral("E52"), QStringLiteral("ferry NOT rewritten"),
        QStringLiteral("ferry NEAR/3 late") };
    for (const QString& search : searches) {
        SCOPED_TRACE(search.toStdString());
        QStringList found = index.uuidsForSearchString(search);
        found.sort();
        EXPECT_EQ(found, reference.uuids(search));
        const QHash<QString, QMSearchSnippet> expected = reference.snippets(search);
        const QHash<QString, QMSearchSnippet> snippets = index.snippetsForEntryIDs(texts, search);
        EXPECT_EQ(snippets.size(), expected.size());
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            EXPECT_EQ(snippets.value(it.key()).text, it->text) << it.key().toStdString();
            EXPECT_EQ(snippets.value(it.key()).highlights, it->highlights) << it.key().toStdString();
        }
    }
    // What the searches give, on their own.
    EXPECT_EQ(index.uuidsForSearchString(QStringLiteral("k41x")), QStringList { entryID(41) });
    EXPECT_TRUE(index.uuidsForSearchString(QStringLiteral("k52x")).isEmpty()) << "the retired row's words";
    EXPECT_TRUE(index.uuidsForSearchString(QStringLiteral("k54x")).isEmpty());
    EXPECT_EQ(index.uuidsForSearchString(QStringLiteral("lighthouse")), QStringList { entryID(50) });
    EXPECT_EQ(index.uuidsForSearchString(QStringLiteral("ferry")).size(), 57)
        << "all but the two rewritten without the ferry and the two removed";
}

// An excerpt is made from the text the caller gives: one that changed since
// its row was written is excerpted as it reads now, as a table holding it
// would excerpt it, and its highlights fall on its own words.
TEST(QMSearchIndexTest, an_excerpt_of_a_text_changed_since_it_was_indexed_reads_as_the_text_does_now)
{
    const QString path = scratchIndexPath();
    (void)QMSearchIndex::prepareIndexAtFileURL(path);
    QMSearchIndex index(path);
    ASSERT_TRUE(index.openAndReturnError().ok());
    const QString written = QStringLiteral("The ferry left at noon. ").repeated(3) + QStringLiteral("Rain later.");
    const QString now
        = QStringLiteral("Morning first, then a long walk. ").repeated(4) + QStringLiteral("The ferry left late.");
    ASSERT_TRUE(index.updateEntryWithID(QStringLiteral("E1"), written, QString(), std::nullopt));
    ReferenceTable reference;
    reference.write(QStringLiteral("E1"), now, QString());
    const QMSearchSnippet expected = reference.snippets(QStringLiteral("ferry")).value(QStringLiteral("E1"));
    ASSERT_FALSE(expected.highlights.isEmpty());

    const QHash<QString, QMSearchSnippet> snippets
        = index.snippetsForEntryIDs({ { QStringLiteral("E1"), now } }, QStringLiteral("ferry"));
    ASSERT_TRUE(snippets.contains(QStringLiteral("E1")));
    EXPECT_EQ(snippets.value(QStringLiteral("E1")).text, expected.text);
    EXPECT_EQ(snippets.value(QStringLiteral("E1")).highlights, expected.highlights);
    for (const platform::TextRange& range : snippets.value(QStringLiteral("E1")).highlights)
        EXPECT_EQ(snippets.value(QStringLiteral("E1")).text.mid(range.location, range.length), QStringLiteral("ferry"));
    EXPECT_TRUE(index
                    .snippetsForEntryIDs(
                        { { QStringLiteral("E1"), QStringLiteral("nothing of boats") } }, QStringLiteral("ferry"))
                    .isEmpty())
        << "a text that no longer matches has no excerpt";
}

TEST(QMSearchIndexTest, files_it_cannot_use_fail_preparation_with_another_error)
{
    const struct {
        const char* name;
        const char* sql; // null: the file holds bytes that are no database
    } cases[] = {
        { "another tokenizer", "CREATE VIRTUAL TABLE entries USING fts3(entry_id, text, tokenize=simple);" },
        { "no entries table", "CREATE TABLE other(x); PRAGMA user_version = 1;" },
        { "not a database", nullptr },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = scratchIndexPath();
        if (c.sql) {
            ASSERT_TRUE(SearchIndexRawFile(path).run(c.sql));
        } else {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(8192, '\x7f'));
        }
        EXPECT_TRUE(QMSearchIndex::databaseAtURLIsOutdated(path));
        const QMStatus prepared = QMSearchIndex::prepareIndexAtFileURL(path);
        ASSERT_FALSE(prepared.ok());
        EXPECT_FALSE(prepared.error().is(kQMSearchIndexDomain, QMSearchIndexErrorCreatedEmpty));

        // What the maintainer does next: delete it and prepare a new one.
        const std::unique_ptr<QMSearchIndex> fresh = QMSearchIndex::discardAndRecreateDatabaseAtPath(path);
        EXPECT_FALSE(fresh->isOpen());
        EXPECT_FALSE(QFileInfo::exists(path));
        EXPECT_TRUE(QMSearchIndex::prepareIndexAtFileURL(path).error().is(
            kQMSearchIndexDomain, QMSearchIndexErrorCreatedEmpty));
    }
}

// A new file takes large pages and hands back to the file system the pages
// that merging the term lists' segments frees; a file an earlier build made
// keeps its pages and works as before.
TEST(QMSearchIndexTest, a_new_file_keeps_no_free_pages_and_an_older_file_keeps_its_page_size)
{
    struct Case {
        const char* name;
        bool older;
        const char* pageSize;
        const char* autoVacuum;
    };
    const Case cases[] = { { "new", false, "16384", "1" }, { "older", true, "4096", "0" } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = scratchIndexPath();
        if (c.older) {
            // The current tables as builds before the page settings made them.
            SearchIndexRawFile file(path);
            ASSERT_EQ(registerQMSQLiteTokenizer(file.db), SQLITE_OK);
            ASSERT_EQ(registerQMSearchIndexedText(file.db), SQLITE_OK);
            ASSERT_TRUE(file.run("PRAGMA page_size = 4096; BEGIN;"));
            ASSERT_TRUE(createSearchEntryTables(file.db));
            ASSERT_TRUE(file.run("CREATE VIRTUAL TABLE metadata USING fts3(metadata_id, data, type, "
                                 "tokenize=qmsqlite_tokenizer, prefix=\"2,4\"); PRAGMA user_version = 6; COMMIT;"));
            ASSERT_TRUE(QMSearchIndex::prepareIndexAtFileURL(path).ok());
        } else {
            ASSERT_TRUE(QMSearchIndex::prepareIndexAtFileURL(path).error().is(
                kQMSearchIndexDomain, QMSearchIndexErrorCreatedEmpty));
        }
        {
            // Each write is a segment of its own; every sixteen are merged
            // into one, and the merged ones' pages are freed.
            QMSearchIndex index(path);
            ASSERT_TRUE(index.openAndReturnError().ok());
            for (int i = 0; i < 300; ++i) {
                QString text;
                for (int word = 0; word < 100; ++word)
                    text += QStringLiteral("w%1x%2 ").arg(i).arg(word);
                ASSERT_TRUE(index.updateEntryWithID(QStringLiteral("E%1").arg(i), text, QString(), std::nullopt));
            }
            ASSERT_TRUE(index.deleteEntryWithID(QStringLiteral("E7")));
            EXPECT_EQ(index.uuidsForSearchString(QStringLiteral("w0x99")), QStringList { QStringLiteral("E0") });
            EXPECT_EQ(index.uuidsForSearchString(QStringLiteral("w299x0")), QStringList { QStringLiteral("E299") });
            EXPECT_TRUE(index.uuidsForSearchString(QStringLiteral("w7x1")).isEmpty());
        }
        SearchIndexRawFile file(path);
        EXPECT_EQ(file.text("PRAGMA page_size"), QLatin1String(c.pageSize));
        EXPECT_EQ(file.text("PRAGMA auto_vacuum"), QLatin1String(c.autoVacuum));
        EXPECT_EQ(file.text("PRAGMA integrity_check"), QStringLiteral("ok"));
        if (!c.older) {
            EXPECT_EQ(file.text("PRAGMA freelist_count"), QStringLiteral("0"));
        }
    }
}

TEST(QMSearchIndexTest, opening_closing_and_describing)
{
    const QString path = scratchIndexPath();
    QMSearchIndex index(path);
    EXPECT_TRUE(index.closeAndReturnError().ok()) << "closing an index that is not open succeeds";
    EXPECT_EQ(index.usedTokenizerVersion(), 0);
    ASSERT_TRUE(index.openAndReturnError().ok());
    EXPECT_TRUE(index.openAndReturnError().ok()) << "a second open keeps the connection";
    EXPECT_TRUE(index.isOpen());
    EXPECT_TRUE(index.description().endsWith(QStringLiteral(" (path:%1)").arg(path)));
    EXPECT_TRUE(index.closeAndReturnError().ok());
    EXPECT_FALSE(index.isOpen());

    // No folder can be made where a file stands.
    const QString dir = testsupport::makeScratchDirectory(QStringLiteral("search-index-bad"));
    QFile blocker(QDir(dir).filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString impossible = QDir(dir).filePath(QStringLiteral("file/fts.db"));
    QMSearchIndex unopenable(impossible);
    EXPECT_FALSE(unopenable.openAndReturnError().ok());
    EXPECT_FALSE(QMSearchIndex::prepareIndexAtFileURL(impossible).ok());
    EXPECT_EQ(QMSearchIndexQueue::queueWithIndexFileURL(impossible), nullptr);
}

TEST(QMSearchIndexTest, the_queue_runs_blocks_on_its_own_index_until_closed)
{
    const QString path = scratchIndexPath();
    (void)QMSearchIndex::prepareIndexAtFileURL(path);
    auto queue = QMSearchIndexQueue::queueWithIndexFileURL(path);
    ASSERT_NE(queue, nullptr);
    EXPECT_EQ(queue->indexFileURL(), path);
    QMSearchIndex* first = nullptr;
    queue->inSearchIndex([&](QMSearchIndex* index) {
        first = index;
        ASSERT_NE(index, nullptr);
        EXPECT_TRUE(
            index->updateEntryWithID(QStringLiteral("E1"), QStringLiteral("Crème brûlée"), QString(), std::nullopt));
    });
    queue->inSearchIndex([&](QMSearchIndex* index) { EXPECT_EQ(index, first) << "built once"; });
    // Another connection on the same file sees the committed row.
    EXPECT_EQ(uuidsInFile(path, QStringLiteral("creme")), QStringList { QStringLiteral("E1") });

    queue->close();
    bool sawIndex = true;
    queue->inSearchIndex([&](QMSearchIndex* index) { sawIndex = index != nullptr; });
    EXPECT_FALSE(sawIndex);
}

TEST(QMSearchIndexTest, a_queue_reads_the_file_that_replaced_its_own_and_writes_into_it)
{
    const QString path = scratchIndexPath();
    (void)QMSearchIndex::prepareIndexAtFileURL(path);
    auto queue = QMSearchIndexQueue::queueWithIndexFileURL(path);
    ASSERT_NE(queue, nullptr);
    queue->inSearchIndex([](QMSearchIndex* index) {
        ASSERT_NE(index, nullptr);
        EXPECT_TRUE(
            index->updateEntryWithID(QStringLiteral("OLD"), QStringLiteral("harbour"), QString(), std::nullopt));
    });

    // What a rebuild does: the file goes, a new one is made and written.
    ASSERT_TRUE(QFile::remove(path));
    bool sawIndex = false;
    queue->inSearchIndex([&](QMSearchIndex* index) { sawIndex = index != nullptr; });
    EXPECT_TRUE(sawIndex) << "a queue between the removal and the new file still answers";
    (void)QMSearchIndex::prepareIndexAtFileURL(path);
    {
        QMSearchIndex writer(path);
        ASSERT_TRUE(writer.openAndReturnError().ok());
        EXPECT_TRUE(
            writer.updateEntryWithID(QStringLiteral("NEW"), QStringLiteral("harbour"), QString(), std::nullopt));
        (void)writer.closeAndReturnError();
    }

    QStringList found;
    queue->inSearchIndex([&](QMSearchIndex* index) {
        ASSERT_NE(index, nullptr);
        found = index->uuidsForSearchString(QStringLiteral("harbour"));
    });
    EXPECT_EQ(found, QStringList { QStringLiteral("NEW") }) << "the queue searched the file that was thrown away";
    // What the queue writes now lands in the file every other reader opens.
    queue->inSearchIndex([](QMSearchIndex* index) {
        ASSERT_NE(index, nullptr);
        EXPECT_TRUE(
            index->updateEntryWithID(QStringLiteral("LATER"), QStringLiteral("harbour"), QString(), std::nullopt));
    });
    QStringList inFile = uuidsInFile(path, QStringLiteral("harbour"));
    inFile.sort();
    EXPECT_EQ(inFile, (QStringList { QStringLiteral("LATER"), QStringLiteral("NEW") }));
}

TEST(QMSearchIndexTest, a_new_index_file_and_its_folder_are_the_users_alone)
{
    // Made anew, as at a first start: the file holds the entries' words.
    QDir(QFileInfo(QMSearchIndex::defaultSearchIndexURL()).absolutePath()).removeRecursively();
    const QString path = QMSearchIndex::defaultSearchIndexURL();
    const QMStatus prepared = QMSearchIndex::prepareIndexAtFileURL(path);
    ASSERT_TRUE(prepared.ok() || prepared.error().is(kQMSearchIndexDomain, QMSearchIndexErrorCreatedEmpty));
    {
        QMSearchIndex index(path);
        ASSERT_TRUE(index.openAndReturnError().ok());
        EXPECT_TRUE(index.updateEntryWithID(QStringLiteral("E1"), QStringLiteral("harbour"), QString(), std::nullopt));
        (void)index.closeAndReturnError();
    }
    const auto modeOf = [](const QString& file) {
        struct stat status { };
        return ::stat(QFile::encodeName(file).constData(), &status) == 0 ? status.st_mode & 07777 : 07777;
    };
    EXPECT_EQ(modeOf(path), mode_t(0600));
    EXPECT_EQ(modeOf(QFileInfo(path).absolutePath()), mode_t(0700));
}

TEST(QMSearchIndexTest, default_file_lies_in_this_process_caches_and_an_earlier_one_moves_there)
{
    const QString home = QDir(QString::fromLocal8Bit(qgetenv("QUILLMARK_HOME"))).absolutePath();
    const QString bundle = platform::UserDefaults::standardDomainName();
    // An index an earlier version kept in the process's support folder.
    const QString earlier
        = QStringLiteral("%1/Containers/%2/Data/Library/Application Support/indexes").arg(home, bundle);
    ASSERT_TRUE(QDir().mkpath(earlier));
    QFile::remove(QStringLiteral("%1/.cache/%2/indexes/fts.db").arg(home, bundle));
    QFile old(earlier + QStringLiteral("/fts.db"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an earlier index");
    old.close();

    const QString path = QMSearchIndex::defaultSearchIndexURL();
    EXPECT_EQ(path, QStringLiteral("%1/.cache/%2/indexes/fts.db").arg(home, bundle));
    EXPECT_TRUE(QFileInfo(QFileInfo(path).absolutePath()).isDir()) << "the folder is made on every call";
    QFile moved(path);
    ASSERT_TRUE(moved.open(QIODevice::ReadOnly));
    EXPECT_EQ(moved.readAll(), QByteArray("an earlier index"));
    EXPECT_FALSE(QFileInfo::exists(earlier));
    QFile::remove(path);
}
