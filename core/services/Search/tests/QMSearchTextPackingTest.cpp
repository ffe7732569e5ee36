// The entries' texts as the index keeps them: packed only where that is
// smaller, unpacked to the same bytes, primed with the file's dictionary
// once it has one, and damaged blobs refused.

#include "core/services/Search/tests/QMSearchTextPacking.h"

#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QString>

#include <sqlite3.h>

namespace {

// Exercises the text packing both through its C++ functions and through the SQL functions
// qm_pack_text and qm_unpack_text, which exist only on connections where they were registered.
// PackingDatabase supplies such a connection in memory, and its value() runs one query and turns
// failures into the type name "error", so tests can compare errors like ordinary results. The
// first two tests cover packing without a dictionary, the third passes dictionaries in by hand,
// and the last lets a file on disk build its own while two connections share it. There the
// PackingDatabase's in-memory handle is replaced by one open on the file, which its destructor
// then closes.
struct PackingDatabase {
    sqlite3* db = nullptr;
    PackingDatabase()
    {
        sqlite3_open(":memory:", &db);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return from the function and
        // cannot be used in a constructor.
        EXPECT_EQ(registerQMSearchTextPacking(db), SQLITE_OK);
    }
    ~PackingDatabase() { sqlite3_close(db); }
    // typeof() and value of `sql`'s one result; the error message instead
    // when it fails.
    std::pair<QString, QByteArray> value(const char* sql, const QByteArray& parameter = {})
    {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
            return { QStringLiteral("error"), sqlite3_errmsg(db) };
        // Only a null QByteArray means "no parameter". QByteArray("") is empty but not null, so
        // the empty text is still bound as a text and not left as SQL NULL.
        if (!parameter.isNull())
            sqlite3_bind_text(statement, 1, parameter.constData(), int(parameter.size()), SQLITE_TRANSIENT);
        std::pair<QString, QByteArray> result { QStringLiteral("error"), QByteArray() };
        if (sqlite3_step(statement) == SQLITE_ROW) {
            // Asking for the blob works for whatever type the column has: a text gives its bytes
            // and an integer its digits, so a count of 1 arrives as "1". The bytes must be copied
            // before the statement is finalized, which frees them.
            const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, 1));
            result = { QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))),
                QByteArray(bytes, sqlite3_column_bytes(statement, 1)) };
        } else {
            result.second = sqlite3_errmsg(db);
        }
        sqlite3_finalize(statement);
        return result;
    }
};

} // namespace

TEST(QMSearchTextPackingTest, texts_come_back_unchanged_and_only_repetitive_ones_are_packed)
{
    // The long entry is 19 bytes repeated 6000 times, 114,000 in all, so it reaches well past the
    // 32 KB that deflate can look back. Its "%1" is never filled in and is packed as written.
    const struct {
        const char* name;
        QByteArray text;
        const char* storedAs; // typeof() of qm_pack_text's result
    } cases[] = {
        { "empty", QByteArray(""), "text" },
        { "one word", QByteArray("harbour"), "text" },
        { "a paragraph",
            QStringLiteral("We walked along the quay, and the ferry was late again. ").repeated(20).toUtf8(), "blob" },
        { "other scripts", QStringLiteral("Çay içtik, İstanbul'da. Тихий вечер. 雨の日。").repeated(30).toUtf8(),
            "blob" },
        { "a long entry", QStringLiteral("%1 words of a day. ").repeated(6000).toUtf8(), "blob" },
    };
    PackingDatabase database;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both uses of ?1 share the single bound value. This database has no table of
        // dictionaries, so the texts are packed alone.
        const auto [type, stored] = database.value("SELECT typeof(qm_pack_text(?1)), qm_pack_text(?1)", c.text);
        EXPECT_EQ(type, QString::fromLatin1(c.storedAs));
        if (type == QLatin1String("blob")) {
            // A stricter bound than packing itself needs, which is only that the blob be smaller;
            // these texts repeat enough to fall below half.
            EXPECT_LT(stored.size(), c.text.size() / 2);
        }
        const auto [unpackedType, unpacked] = database.value(
            "SELECT typeof(qm_unpack_text(qm_pack_text(?1))), qm_unpack_text(qm_pack_text(?1))", c.text);
        EXPECT_EQ(unpackedType, QStringLiteral("text"));
        EXPECT_EQ(unpacked, c.text);
    }
    EXPECT_EQ(database.value("SELECT typeof(qm_pack_text(NULL)), typeof(qm_unpack_text(NULL))").first,
        QStringLiteral("null"));
}

TEST(QMSearchTextPackingTest, a_damaged_blob_is_an_error_not_a_text)
{
    const QByteArray text = QStringLiteral("A quiet evening at home, reading. ").repeated(40).toUtf8();
    const std::optional<QByteArray> packed = QMSearchPackedText(text);
    ASSERT_TRUE(packed);
    // The intact blob must read back first, so that the refusals below can be put down to the
    // damage.
    ASSERT_EQ(QMSearchUnpackedText(packed->constData(), int(packed->size())), text);
    // Half a stream never reaches its end; three bytes after a complete stream must be refused
    // too, so unpacking has to account for the whole blob; and 0xff is neither of the two leading
    // bytes, 0 and 1.
    const struct {
        const char* name;
        QByteArray blob;
    } cases[] = {
        { "cut short", packed->left(packed->size() / 2) },
        { "trailing bytes", *packed + QByteArray("xyz") },
        { "not deflate", QByteArray("\xff\xff\xff\xff\xff\xff", 6) },
    };
    PackingDatabase database;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(QMSearchUnpackedText(c.blob.constData(), int(c.blob.size())));
        sqlite3_stmt* statement = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(database.db, "SELECT qm_unpack_text(?)", -1, &statement, nullptr), SQLITE_OK);
        // Bound as a blob on purpose: a text value would pass through qm_unpack_text unchanged and
        // no error would appear.
        sqlite3_bind_blob(statement, 1, c.blob.constData(), int(c.blob.size()), SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(statement), SQLITE_ERROR);
        sqlite3_finalize(statement);
    }
}

// A text packed with a dictionary reads back only with that dictionary: the
// blob names it, so a file whose dictionary differs or is gone gets an
// error, never another text.
TEST(QMSearchTextPackingTest, a_text_packed_with_a_dictionary_reads_back_with_that_dictionary_alone)
{
    // Each text is a 97- or 98-byte passage repeated 8 times, so 776 bytes for the first ten and
    // 784 for the rest. Together they come to 46,960 bytes, more than the 32,768 of a dictionary,
    // while the first two alone give only 1,552.
    QList<QByteArray> firstTexts;
    for (int i = 0; i < 60; ++i)
        firstTexts.append(QStringLiteral("Entry %1: we walked along the quay, and the ferry was late again. "
                                         "Coffee with Ana at the harbour. ")
                              .arg(i)
                              .repeated(8)
                              .toUtf8());
    const QByteArray dictionary = QMSearchTextDictionaryFromTexts(firstTexts);
    ASSERT_EQ(dictionary.size(), QMSearchTextDictionaryBytes);
    EXPECT_TRUE(dictionary.startsWith(firstTexts.first())) << "made of the first texts, in their order";
    EXPECT_TRUE(QMSearchTextDictionaryFromTexts(firstTexts.mid(0, 2)).isEmpty()) << "too little text for one";
    QByteArray other = dictionary;
    // One changed byte keeps the size but alters the Adler-32 by which a blob names its
    // dictionary. Writing through operator[] detaches the copy, so `dictionary` itself is
    // untouched.
    other[100] = 'Q';

    const QByteArray text = QStringLiteral("Later: the ferry was late again, and coffee at the harbour. ").toUtf8();
    const std::optional<QByteArray> plain = QMSearchPackedText(text);
    const std::optional<QByteArray> primed = QMSearchPackedText(text, dictionary);
    ASSERT_TRUE(primed);
    EXPECT_EQ(primed->at(0), '\x01');
    // The text is only 60 bytes, so packing it alone may not pay and may give none; the primed
    // blob is then measured against the text itself.
    EXPECT_LT(primed->size(), plain ? plain->size() : text.size());
    // mid(5) drops the form byte and the four bytes naming the dictionary, leaving the bare
    // stream. It is refused even though the right dictionary is supplied.
    const struct {
        const char* name;
        QByteArray blob;
        QByteArray dictionary;
        bool reads;
    } cases[] = {
        { "its dictionary", *primed, dictionary, true },
        { "another dictionary", *primed, other, false },
        { "no dictionary", *primed, QByteArray(), false },
        { "a stream without its leading byte", primed->mid(5), dictionary, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QByteArray> unpacked
            = QMSearchUnpackedText(c.blob.constData(), int(c.blob.size()), c.dictionary);
        EXPECT_EQ(bool(unpacked), c.reads);
        if (c.reads) {
            EXPECT_EQ(*unpacked, text);
        }
    }
}

// In a file: texts are packed with its dictionary once it has one, and
// another connection to the file reads them; before it, and without a table
// of dictionaries, they are packed alone.
TEST(QMSearchTextPackingTest, the_file_makes_its_dictionary_once_its_first_texts_suffice)
{
    // A real file, because each connection to ":memory:" gets a database of its own and the reader
    // would see nothing the writer stored.
    const QString path
        = QDir(testsupport::makeScratchDirectory(QStringLiteral("text-packing"))).filePath(QStringLiteral("t.db"));
    sqlite3* writer = nullptr;
    sqlite3* reader = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &writer), SQLITE_OK);
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &reader), SQLITE_OK);
    ASSERT_EQ(registerQMSearchTextPacking(writer), SQLITE_OK);
    ASSERT_EQ(registerQMSearchTextPacking(reader), SQLITE_OK);
    const auto run
        = [](sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; };
    // packed_text has no declared type, so SQLite stores texts and blobs in it without converting
    // them.
    ASSERT_TRUE(run(writer, "CREATE TABLE entry_rows(id INTEGER PRIMARY KEY, packed_text)"));
    EXPECT_FALSE(QMSearchMakeTextDictionaryIfDue(writer)) << "no table of dictionaries";
    ASSERT_TRUE(run(writer, QMSearchTextDictionariesTableSQL));
    const QByteArray text
        = QStringLiteral("The ferry was late again, so we had coffee at the harbour. ").repeated(10).toUtf8();
    sqlite3_stmt* insert = nullptr;
    ASSERT_EQ(
        sqlite3_prepare_v2(writer, "INSERT INTO entry_rows(packed_text) VALUES(qm_pack_text(?))", -1, &insert, nullptr),
        SQLITE_OK);
    // The reset lets the statement be bound again for the next row; SQLite refuses to bind to one
    // that has been stepped and not reset.
    const auto write = [&] {
        sqlite3_bind_text(insert, 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        const bool done = sqlite3_step(insert) == SQLITE_DONE;
        sqlite3_reset(insert);
        return done;
    };
    int written = 0;
    // The dictionary is asked for before each write, so `written` ends as the number of rows that
    // were just enough. The limit of 100 stops the loop should it never come due.
    while (!QMSearchMakeTextDictionaryIfDue(writer)) {
        ASSERT_TRUE(write());
        ASSERT_LT(++written, 100);
    }
    // Rounded up: the text is 59 * 10 = 590 bytes, 55 rows hold 32,450 and 56 hold 33,040, so the
    // dictionary is due after 56. The texts count at their unpacked size.
    EXPECT_EQ(written, (QMSearchTextDictionaryBytes + int(text.size()) - 1) / int(text.size()));
    // Row 57 is the first one written with the dictionary in place, and the one the queries below
    // find last by id.
    ASSERT_TRUE(write());
    // sqlite3_close refuses a connection that still has unfinalized statements, so this must come
    // before the writer is closed.
    sqlite3_finalize(insert);
    EXPECT_TRUE(QMSearchMakeTextDictionaryIfDue(writer)) << "made once";

    PackingDatabase readerView;
    // Hands the file's connection to readerView, which closes it at the end, and leaves the unused
    // in-memory one in `reader` to be closed here.
    std::swap(readerView.db, reader);
    sqlite3_close(reader);
    const auto [firstType, first]
        = readerView.value("SELECT typeof(packed_text), substr(packed_text, 1, 1) FROM entry_rows ORDER BY id LIMIT 1");
    // Rows written before the dictionary keep their form 0; making it does not repack them.
    EXPECT_EQ(first, QByteArray(1, '\0'));
    const auto [lastType, last] = readerView.value(
        "SELECT typeof(packed_text), substr(packed_text, 1, 1) FROM entry_rows ORDER BY id DESC LIMIT 1");
    EXPECT_EQ(last, QByteArray(1, '\x01'));
    // The constant fills the first column, where value() expects a type name.
    const auto [count, dictionaries] = readerView.value("SELECT 'n', count(*) FROM text_dictionaries");
    EXPECT_EQ(dictionaries, QByteArray("1"));
    const auto [type, unpacked]
        = readerView.value("SELECT typeof(qm_unpack_text(packed_text)), qm_unpack_text(packed_text) FROM entry_rows "
                           "ORDER BY id DESC LIMIT 1");
    EXPECT_EQ(unpacked, text);
    // Its dictionary gone, the row is damaged, not another text.
    ASSERT_TRUE(run(writer, "DELETE FROM text_dictionaries"));
    sqlite3_close(writer);
    // A connection opened after the deletion cannot have read the dictionary from this file
    // earlier, so the error shows what the file alone still allows.
    PackingDatabase fresh;
    sqlite3_close(fresh.db);
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &fresh.db), SQLITE_OK);
    ASSERT_EQ(registerQMSearchTextPacking(fresh.db), SQLITE_OK);
    EXPECT_EQ(fresh.value("SELECT 'x', qm_unpack_text(packed_text) FROM entry_rows ORDER BY id DESC LIMIT 1").first,
        QStringLiteral("error"));
}
