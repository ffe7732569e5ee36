// Packed texts: long ones deflated and read back, damaged bytes refused, both forms through columns
// and SQL, and the model mark.
#include "platform/objectstore/model/ModelFile.h"
#include "platform/objectstore/sql/SQLFunctions.h"
#include "platform/objectstore/sql/ValueCodec.h"
#include "platform/objectstore/model/EntityDescription.h"
#include "platform/objectstore/value/PackedText.h"

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <zlib.h>

using namespace platform;

namespace {

// Each sentence carries its own number, so the text repeats heavily without being identical
// throughout. A sentence with a one-digit number is 70 characters but 71 bytes of UTF-8, because
// of the "ö"; byte counts and character counts therefore differ in the tests below.
QString prose(int sentences)
{
    QString text;
    for (int i = 0; i < sentences; ++i)
        text += QString::fromUtf8("Die Möwen folgten den Booten %1 heim, und wir gingen am Hafen entlang. ").arg(i);
    return text;
}

// Two string attributes that differ only in the mark, so one entity shows both behaviours. The
// last test edits this text by exact replacement, so a change of spelling or spacing here must be
// repeated in its search strings.
const char* kModel = R"json({"format": 1, "entities": [{"name": "Note", "attributes": [
    {"name": "body", "type": "string", "compressed": true},
    {"name": "title", "type": "string"}]}]})json";

} // namespace

// A null result from packedText means that the text is to be stored plain, so the null check
// decides which cases go on to the size and round-trip checks.
TEST(PackedText, long_texts_pack_small_and_read_back_while_short_ones_stay_plain)
{
    const struct {
        const char* name;
        QString text;
        bool packs;
    } cases[] = {
        { "prose", prose(50), true },
        { "astral characters", QString::fromUtf8("\xF0\x9F\x98\x80 a day at the sea. ").repeated(30), true },
        { "short", QStringLiteral("Rain all day."), false },
        { "empty", QString(), false },
        { "just below the shortest packed", prose(2).left(150), false },
    };
    // The "just below" text is prose(2), 140 characters or 142 bytes; left(150) takes nothing from
    // it.
    for (const auto& c : cases) {
        const QByteArray packed = packedText(c.text);
        EXPECT_EQ(!packed.isNull(), c.packs) << c.name;
        if (packed.isNull())
            continue;
        // A packed form has to save more than an eighth of the UTF-8 size, header included.
        EXPECT_LT(packed.size(), c.text.toUtf8().size() * 7 / 8) << c.name;
        EXPECT_EQ(unpackedText(packed), c.text) << c.name;
    }
    // Repetitive prose must do far better than the general limit: prose(50) is 3590 bytes, so its
    // packed form has to stay under 897.
    EXPECT_LT(packedText(prose(50)).size(), prose(50).toUtf8().size() / 4);
}

TEST(PackedText, a_text_packed_by_the_earlier_single_stream_still_reads)
{
    // prose(6) as packed when every text went through one stream of the
    // library's default window and memory level.
    static const char stored[]
        = "\x01\xaa\x01\x00\x00\x73\xc9\x4c\x55\xf0\x3d\xbc\xad\x3c\x35\x4f\x21\x2d\x3f\x27\xbd\x04"
          "\x48\xa7\x00\xb1\x53\x7e\x3e\x88\x69\xa0\x90\x91\x9a\x99\xab\xa3\x50\x9a\x97\xa2\x50\x9e"
          "\x59\xa4\x90\x9e\x99\x97\x0e\x14\x4e\xcc\x55\xf0\x48\x4c\x03\x32\x52\xf3\x4a\x72\x12\xf3"
          "\xd2\xf5\x14\x5c\xf0\x1a\x63\x48\x1d\x63\x8c\xa8\x63\x8c\x31\x75\x8c\x31\xa1\x8e\x31\xa6"
          "\xc4\x1a\x03\x00";
    // The bytes contain zeros, so the length comes from the array and not from a search for the
    // terminator; the subtraction drops the literal's own closing zero.
    const QByteArray packed(stored, sizeof stored - 1);
    ASSERT_EQ(packed.size(), 92);
    // The stored header is the format byte 1 and then the UTF-8 length in four bytes, lowest
    // first: aa 01 00 00 is 0x1aa, or 426, which is six sentences of 71 bytes. Changing the
    // wording of prose breaks this comparison, since the stored bytes are fixed.
    EXPECT_EQ(unpackedText(packed), prose(6));
}

TEST(PackedText, texts_of_every_length_pack_about_as_small_as_through_the_default_stream)
{
    // The default stream: a 32 KB window, memory level 8.
    const auto defaultPacked = [](const QByteArray& utf8) {
        // The negative window size asks zlib for a raw deflate stream, without zlib's header and
        // checksum, so the result counts compressed data alone.
        z_stream stream {};
        EXPECT_EQ(deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
        // deflateBound gives room for the worst case, which lets the single Z_FINISH call below
        // end the stream without a loop.
        QByteArray out(qsizetype(deflateBound(&stream, uLong(utf8.size()))), Qt::Uninitialized);
        // zlib's input pointer is not const by default, though deflate only reads through it; the
        // cast changes nothing in the text.
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(utf8.constData()));
        stream.avail_in = uInt(utf8.size());
        stream.next_out = reinterpret_cast<Bytef*>(out.data());
        stream.avail_out = uInt(out.size());
        EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
        const qsizetype size = qsizetype(stream.total_out);
        deflateEnd(&stream);
        return size;
    };
    // Lengths around each power of two from the shortest packed text to
    // past the default stream's block, each a text of its own.
    for (const int length :
        { 170, 255, 256, 511, 512, 700, 1023, 1024, 2047, 2048, 4095, 4096, 8191, 8192, 16383, 16384, 40000 }) {
        // Sentences are at least 70 characters, so dividing by 60 and adding two always yields
        // enough text to cut. For 170 that is four sentences, 280 characters, cut to 170.
        const QString text = prose(length / 60 + 2).left(length);
        const QByteArray utf8 = text.toUtf8();
        const QByteArray packed = packedText(text);
        ASSERT_FALSE(packed.isNull()) << length;
        EXPECT_EQ(unpackedText(packed), text) << length;
        // The five bytes are the packed form's header, which the raw reference stream lacks.
        const qsizetype reference = 5 + defaultPacked(utf8);
        // The allowance is two percent, rounded down, plus two bytes: a reference of 120 permits
        // 124. The two bytes matter for short texts, where two percent rounds to almost nothing.
        EXPECT_LE(packed.size(), reference + reference / 50 + 2) << length << " bytes of text";
    }
}

TEST(PackedText, damaged_or_foreign_bytes_are_refused)
{
    // prose(20) is 1430 bytes, 0x596, so the low length byte is 0x96. One up or down gives 1431 or
    // 1429 without a carry into the next byte, so the edits below are off by exactly one.
    const QByteArray packed = packedText(prose(20));
    ASSERT_FALSE(packed.isNull());
    QByteArray longerThanSaid = packed;
    // The arithmetic goes through quint8 because char may be signed and 0x96 would then be
    // negative.
    longerThanSaid[1] = char(quint8(longerThanSaid[1]) - 1);
    QByteArray shorterThanSaid = packed;
    shorterThanSaid[1] = char(quint8(shorterThanSaid[1]) + 1);
    QByteArray otherFormat = packed;
    otherFormat[0] = 2;
    QByteArray hugeLength = packed;
    // Byte 4 is the highest of the length, so this claims 0x7f000596 bytes, over two billion, for
    // a few bytes of data.
    hugeLength[4] = char(0x7f);
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        { "truncated", packed.left(packed.size() / 2) },
        { "header only", packed.left(5) },
        { "longer than its header says", longerThanSaid },
        { "shorter than its header says", shorterThanSaid },
        { "unknown format", otherFormat },
        { "length beyond any row", hugeLength },
        { "trailing bytes", packed + QByteArray("xyz") },
        { "a keyed archive", QByteArray("bplist00\xd1\x01\x02") },
        { "nothing", QByteArray() },
    };
    // Refusal is an empty optional, which keeps damage distinct from a valid text that happens to
    // be empty.
    for (const auto& c : cases)
        EXPECT_EQ(unpackedText(c.bytes), std::nullopt) << c.name;
}

TEST(PackedText, a_compressed_string_column_stores_packed_text_and_reads_both_forms)
{
    QMResult<ManagedObjectModel> model = modelFromJSON(kModel);
    ASSERT_TRUE(model.ok()) << model.error().description().toStdString();
    const AttributeDescription* body = model->entityNamed("Note")->attributeNamed("body");
    const AttributeDescription* title = model->entityNamed("Note")->attributeNamed("title");
    ASSERT_TRUE(body->storesCompressed());
    ASSERT_FALSE(title->storesCompressed());

    const QString text = prose(30);
    const QMResult<QVariant> stored = storageValueForAttribute(text, *body);
    ASSERT_TRUE(stored.ok());
    // The type of the stored value is what tells the forms apart: a byte array is packed, a string
    // is plain.
    EXPECT_EQ(stored->typeId(), QMetaType::QByteArray);
    // On an error valueOr gives an invalid QVariant, which equals no text, so a failed read fails
    // the comparison too.
    EXPECT_EQ(attributeValueFromStorage(*stored, *body).valueOr({}), QVariant(text));
    // Plain text (every row written before packing) reads as it is.
    EXPECT_EQ(attributeValueFromStorage(QVariant(text), *body).valueOr({}), QVariant(text));
    EXPECT_EQ(
        storageValueForAttribute(QStringLiteral("Short."), *body).valueOr({}), QVariant(QStringLiteral("Short.")));
    // The same long text stays a string here, since the column's mark decides before the length
    // does.
    EXPECT_EQ(storageValueForAttribute(text, *title).valueOr({}), QVariant(text));
    // Damage is an error, never a wrong text.
    EXPECT_FALSE(attributeValueFromStorage(QVariant(stored->toByteArray().left(20)), *body).ok());
}

// Parameters 1 to 3 are a packed blob, plain text and a damaged blob, followed by a literal NULL.
// Bind positions count from one and result columns from zero, so parameter 1 comes back in column
// 0.
TEST(PackedText, sql_reads_packed_values_through_qm_text)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    ASSERT_TRUE(registerObjectStoreFunctions(db).ok());
    const QString text = prose(10);
    const QByteArray packed = packedText(text);
    ASSERT_FALSE(packed.isNull());
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(
                  db, "SELECT qm_text(?1), qm_text(?2), qm_text(?3), qm_text(NULL) IS NULL", -1, &statement, nullptr),
        SQLITE_OK);
    const QByteArray utf8 = text.toUtf8();
    sqlite3_bind_blob(statement, 1, packed.constData(), int(packed.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(statement, 2, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    // Twelve bytes keep the five-byte header whole and cut the compressed data short, so the
    // header alone cannot reveal the damage.
    sqlite3_bind_blob(statement, 3, packed.constData(), 12, SQLITE_TRANSIENT);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    // The type is asked before the text is fetched, because SQLite leaves the type undefined once
    // a column value has been converted.
    EXPECT_EQ(sqlite3_column_type(statement, 0), SQLITE_TEXT);
    EXPECT_EQ(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))), text);
    EXPECT_EQ(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 1))), text);
    // In SQL damage becomes NULL and does not fail the statement, unlike the column read in the
    // test above, which returns an error.
    EXPECT_EQ(sqlite3_column_type(statement, 2), SQLITE_NULL);
    EXPECT_EQ(sqlite3_column_int(statement, 3), 1);
    // The statement goes first: sqlite3_close refuses to close a connection that still has
    // unfinalized statements.
    sqlite3_finalize(statement);
    sqlite3_close(db);
}

TEST(PackedText, the_mark_needs_a_string_and_changes_no_version_hash)
{
    QMResult<ManagedObjectModel> marked = modelFromJSON(kModel);
    QByteArray unmarkedJSON(kModel);
    unmarkedJSON.replace(R"(, "compressed": true)", "");
    QMResult<ManagedObjectModel> unmarked = modelFromJSON(unmarkedJSON);
    ASSERT_TRUE(marked.ok());
    ASSERT_TRUE(unmarked.ok());
    // This also proves that the replacement found its text; had it missed, body would still be
    // marked and the equal hashes below would mean nothing.
    EXPECT_FALSE(unmarked->entityNamed("Note")->attributeNamed("body")->storesCompressed());
    // Equal hashes let the mark be added to or taken from an attribute without the model counting
    // as another version.
    EXPECT_EQ(marked->versionHash(), unmarked->versionHash());

    QByteArray onNumber(kModel);
    // Only the type changes and the mark stays, so the refusal comes from a mark on a number.
    onNumber.replace(R"("type": "string", "compressed": true)", R"("type": "integer64", "compressed": true)");
    EXPECT_FALSE(modelFromJSON(onNumber).ok());
}
