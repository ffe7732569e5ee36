// The entries' texts as the index keeps them: packed only where that is
// smaller, unpacked to the same bytes, and damaged blobs refused.

#include "core/services/Search/QMSearchTextPacking.h"

#include <gtest/gtest.h>

#include <QString>

#include <sqlite3.h>

namespace {

struct PackingDatabase {
    sqlite3* db = nullptr;
    PackingDatabase()
    {
        sqlite3_open(":memory:", &db);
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
        if (!parameter.isNull())
            sqlite3_bind_text(statement, 1, parameter.constData(), int(parameter.size()), SQLITE_TRANSIENT);
        std::pair<QString, QByteArray> result { QStringLiteral("error"), QByteArray() };
        if (sqlite3_step(statement) == SQLITE_ROW) {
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
        const auto [type, stored] = database.value("SELECT typeof(qm_pack_text(?1)), qm_pack_text(?1)", c.text);
        EXPECT_EQ(type, QString::fromLatin1(c.storedAs));
        if (type == QLatin1String("blob")) {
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
    ASSERT_EQ(QMSearchUnpackedText(packed->constData(), int(packed->size())), text);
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
        sqlite3_bind_blob(statement, 1, c.blob.constData(), int(c.blob.size()), SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(statement), SQLITE_ERROR);
        sqlite3_finalize(statement);
    }
}
