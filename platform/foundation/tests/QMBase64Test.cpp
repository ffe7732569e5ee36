// Base64: the strict reader takes only what the writer writes, padding, every byte, and the lenient
// reader.
#include "platform/foundation/Archives/QMBase64.h"

#include <gtest/gtest.h>

namespace {

// One text and what strict reading must give. An optional that holds an empty array means the text
// was accepted and had no bytes, while nullopt means it was refused, so "" and "QQ" have different
// expected values.
struct ReadCase {
    const char* text;
    std::optional<QByteArray> bytes;
};

} // namespace

// The table runs through three argument types, so a new row must hold for each of them.
TEST(QMBase64, the_reader_takes_what_the_writer_writes_and_refuses_the_rest)
{
    // Worked row: the letters of "QUI=" stand for 16, 20 and 8, which is 010000 010100 001000. The
    // first 16 bits are 0x41 0x42, "AB", and the two left over are zero.
    const ReadCase cases[] = {
        { "", QByteArray() },
        { "QQ==", QByteArray("A") },
        { "QUI=", QByteArray("AB") },
        { "QUJD", QByteArray("ABC") },
        { "+/+/", QByteArray("\xfb\xff\xbf") },
        { "AAAA", QByteArray(3, '\0') },
        // Missing or misplaced padding.
        { "QQ", std::nullopt },
        { "QUI", std::nullopt },
        { "QQ=", std::nullopt },
        { "Q===", std::nullopt },
        { "====", std::nullopt },
        { "QQ=A", std::nullopt },
        { "QQ==QUJD", std::nullopt },
        // Whitespace anywhere.
        { " QUJD", std::nullopt },
        { "QUJD ", std::nullopt },
        { "QU\nJD", std::nullopt },
        { "QUJD\r\n", std::nullopt },
        { "QU\tJ", std::nullopt },
        // The URL-safe alphabet and other characters.
        { "-_-_", std::nullopt },
        { "QUJ*", std::nullopt },
        { "QUJ.", std::nullopt },
    };
    for (const ReadCase& c : cases) {
        // The view is built from a C string and ends at the first zero byte, so a row cannot hold
        // a NUL inside its text.
        EXPECT_EQ(QMBase64Decode(QByteArrayView(c.text)), c.bytes) << "'" << c.text << "'";
        EXPECT_EQ(QMBase64Decode(std::string(c.text)), c.bytes) << "'" << c.text << "' as std::string";
        // fromLatin1 makes one character of each byte, so the QString has the same length and
        // characters as the row.
        EXPECT_EQ(QMBase64Decode(QString::fromLatin1(c.text)), c.bytes) << "'" << c.text << "' as QString";
    }
}

TEST(QMBase64, text_with_characters_beyond_ascii_is_refused)
{
    // "Q" + U+00C1 + "==" and a character that Latin-1 cannot hold at all.
    EXPECT_EQ(QMBase64Decode(QStringLiteral("Q\u00c1==")), std::nullopt);
    // The first three letters are good, so the refusal can come only from the last character.
    EXPECT_EQ(QMBase64Decode(QStringLiteral("QUJ\u20ac")), std::nullopt);
    EXPECT_EQ(QMBase64Decode(std::string("QUJ\xc3")), std::nullopt);
}

TEST(QMBase64, absent_text_reads_as_absent)
{
    // An empty optional stays apart from empty text, which reads as an empty array in the table
    // above.
    EXPECT_EQ(QMBase64Decode(std::optional<QString>()), std::nullopt);
    EXPECT_EQ(QMBase64Decode(std::optional<QString>(QStringLiteral("QUI="))), QByteArray("AB"));
}

TEST(QMBase64, the_writer_pads_and_never_breaks_lines)
{
    EXPECT_EQ(QMBase64Encode({}), QByteArray());
    EXPECT_EQ(QMBase64Encode("A"), QByteArray("QQ=="));
    EXPECT_EQ(QMBase64Encode("AB"), QByteArray("QUI="));
    // The text form gives a QString. Bytes fb ff bf split into 62, 63, 62, 63, so both symbols of
    // the alphabet that are neither letters nor digits appear.
    EXPECT_EQ(QMBase64EncodeText("\xfb\xff\xbf"), QStringLiteral("+/+/"));

    // 1000 bytes are 333 groups of three and one byte left over. That makes 334 groups of four
    // characters, or 1336, and a line break anywhere would raise the size.
    const QByteArray long_(1000, '\x5a');
    const QByteArray written = QMBase64Encode(long_);
    EXPECT_FALSE(written.contains('\n'));
    EXPECT_EQ(written.size(), 1336);
    // The strict reader refuses whitespace, so this also fails if the writer breaks lines.
    EXPECT_EQ(QMBase64Decode(QByteArrayView(written)), long_);
}

TEST(QMBase64, every_byte_value_survives_the_round_trip)
{
    // The sizes run from 256 down to 251, so each remainder modulo 3, and with it each amount of
    // padding, comes up twice.
    for (int length = 0; length <= 5; ++length) {
        QByteArray bytes;
        // 37 is odd and so shares no factor with 256: the 256 steps visit each byte value once, in
        // mixed order. Adding length only shifts where the sequence starts.
        for (int i = 0; i < 256; ++i)
            bytes.append(char((i * 37 + length) & 0xff));
        bytes.truncate(bytes.size() - length);
        EXPECT_EQ(QMBase64Decode(QMBase64EncodeText(bytes)), bytes) << "length " << bytes.size();
    }
}

// Characters outside the alphabet are dropped before grouping. "aGVs*bG8" leaves seven letters:
// four give three bytes and the last three give two, which makes "hello" without padding.
TEST(QMBase64, the_lenient_reader_skips_what_is_outside_the_alphabet_and_reads_what_the_writer_wrote)
{
    const struct {
        const char* name;
        QString text;
        QByteArray bytes;
    } cases[] = {
        { "written form", QStringLiteral("QUJD"), QByteArray("ABC") },
        { "line breaks", QStringLiteral("aGVs\r\nbG8="), QByteArray("hello") },
        { "stray characters and no padding", QStringLiteral("aGVs*bG8"), QByteArray("hello") },
        { "spaces", QStringLiteral(" QQ == "), QByteArray("A") },
        { "non-ASCII", QStringLiteral("QU\u20acJD"), QByteArray("ABC") },
        { "nothing", QString(), QByteArray() },
    };
    for (const auto& c : cases)
        EXPECT_EQ(QMBase64DecodeLenient(c.text), c.bytes) << c.name;

    // The size is given because the data starts with a zero byte, where a plain C string would
    // end. 14 also counts the literal's closing zero, so the array ends with a zero byte too.
    const QByteArray bytes("\x00\xff\x10 any bytes", 14);
    EXPECT_EQ(QMBase64DecodeLenient(QMBase64EncodeText(bytes)), bytes);
}
