// Reading the body text and attachment places of RTF documents.

#include "core/entities/Body/QMRTFReader.h"
#include "core/entities/Body/tests/RTFDFixtures.h"

#include <gtest/gtest.h>

namespace {

struct TextCase {
    const char* name;
    QByteArray rtf;
    QString text;
};

} // namespace

TEST(QMRTFReader, body_text_table)
{
    const TextCase cases[] = {
        { "plain words", "{\\rtf1\\ansi Hello world}", QStringLiteral("Hello world") },
        { "tables skipped", "{\\rtf1{\\fonttbl{\\f0 Helvetica;}}{\\colortbl;\\red0\\green0\\blue0;}\\f0 Text}",
            QStringLiteral("Text") },
        { "star destinations skipped", "{\\rtf1 a{\\*\\expandedcolortbl;;}b{\\*\\unknown zzz}c}",
            QStringLiteral("abc") },
        { "paragraphs", "{\\rtf1 one\\par two\\\ntree}", QStringLiteral("one\ntwo\ntree") },
        { "raw line breaks are no text", "{\\rtf1 one\r\ntwo}", QStringLiteral("onetwo") },
        { "line and tab", "{\\rtf1 a\\line b\\tab c}", QStringLiteral("a\nb\tc") },
        { "section and page breaks", "{\\rtf1 one\\sect two\\page three}", QStringLiteral("one\ntwo\nthree") },
        { "the document's code page", "{\\rtf1\\ansi\\ansicpg1251 \\'c0\\'e1\\'e2 \\'80}",
            QStringLiteral("\u0410\u0431\u0432 \u0402") },
        { "escaped symbols", "{\\rtf1 \\{x\\} \\\\}", QStringLiteral("{x} \\") },
        { "windows-1252 hex", "{\\rtf1 caf\\'e9 \\'80 \\'93q\\'94}", QStringLiteral("caf\u00e9 \u20ac \u201cq\u201d") },
        { "unicode with fallback", "{\\rtf1 \\u8364?x \\uc2\\u-10179\\'3f\\'3f\\u-8704??}",
            QStringLiteral("\u20acx \U0001F600") },
        { "named punctuation", "{\\rtf1 \\emdash\\endash\\bullet\\lquote\\rquote\\ldblquote\\rdblquote}",
            QStringLiteral("\u2014\u2013\u2022\u2018\u2019\u201c\u201d") },
        { "link text kept, instruction not",
            "{\\rtf1 {\\field{\\*\\fldinst{HYPERLINK \"https://x.org\"}}{\\fldrslt site}}}", QStringLiteral("site") },
        { "nonbreaking space and hyphens", "{\\rtf1 a\\~b\\_c\\-d}", QStringLiteral("a\u00a0b\u2011cd") },
        { "control word parameter and space end", "{\\rtf1\\fs24 x\\b0 y}", QStringLiteral("xy") },
    };
    for (const TextCase& c : cases) {
        const QMResult<QMRTFDocument> read = QMRTFReader::read(c.rtf);
        // Stops at the first row that cannot be read, because the lines below dereference the
        // result.
        ASSERT_TRUE(read) << c.name;
        EXPECT_EQ(read->text, c.text) << c.name;
        EXPECT_TRUE(read->attachments.isEmpty()) << c.name;
    }
}

TEST(QMRTFReader, attachments_are_placed_where_they_stood_and_leave_no_marker)
{
    const QByteArray rtf = rtfdfixtures::packageText("Before ", { "photo.jpg", "memo 1.m4a" }, "after\\par");
    const QMResult<QMRTFDocument> read = QMRTFReader::read(rtf);
    ASSERT_TRUE(read);
    // The closing \par becomes a line feed, while the two attachments add no character between the
    // words.
    EXPECT_EQ(read->text, QStringLiteral("Before after\n"));
    // "Before " is seven characters long. Both places are 7, because the first attachment takes up
    // no room; only the list order tells which came first.
    const QList<QMRTFAttachmentPlace> expected
        = { { 7, QStringLiteral("photo.jpg") }, { 7, QStringLiteral("memo 1.m4a") } };
    EXPECT_EQ(read->attachments, expected);
}

TEST(QMRTFReader, what_is_no_rtf_or_does_not_close_fails)
{
    // The braces balance: one opening plus 300 more against 301 closing. This input is therefore
    // refused for its nesting depth and not for an unclosed group.
    const QByteArray deep = "{\\rtf1 " + QByteArray(300, '{') + QByteArray(301, '}');
    // The two cases starting with an RTF header are left open at different levels: one never
    // closes its only group, the other closes the inner group but not the outer.
    const QByteArray cases[] = { "plain text", "", "{\\rtf1 open", "{\\rtf1 {a}", "rtfd\0\0\0\0", deep };
    for (const QByteArray& bytes : cases) {
        const QMResult<QMRTFDocument> read = QMRTFReader::read(bytes);
        EXPECT_FALSE(read) << bytes.left(20).constData();
    }
    EXPECT_EQ(QMRTFReader::read("nope").error().domain(), QMRTFReaderErrorDomain);
}
