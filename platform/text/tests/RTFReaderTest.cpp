// The plain text of RTF documents: breaks, escapes, code pages, Unicode
// with its substitutes, and the groups that hold no text.

#include "platform/text/RTFReader.h"

#include <gtest/gtest.h>

namespace {

// Runs every row through plainText, so a row passes only if the whole extracted text matches, with
// nothing left over from headers, font tables or skipped groups.
TEST(RTFReader, reads_the_text_of_documents)
{
    struct Case {
        const char* rtf;
        const char16_t* text;
    };
    const Case cases[] = {
        { R"({\rtf1\ansi Hello\par World})", u"Hello\nWorld" },
        { R"({\rtf1\ansi\deff0{\fonttbl{\f0\fnil Helvetica;}}{\colortbl;\red0\green0\blue0;}\f0\fs24 Plain\par})",
            u"Plain" },
        { R"({\rtf1\ansi{\*\generator Writer 1.0;}{\info{\title Secret}}Body})", u"Body" },
        { R"({\rtf1\ansi a\tab b\line c})", u"a\tb\nc" },
        { R"({\rtf1\ansi \{braces\} and \\ backslash})", u"{braces} and \\ backslash" },
        { R"({\rtf1\ansi\ansicpg1252 caf\'e9 \'80 \'93q\'94})", u"café € “q”" },
        { R"({\rtf1\ansi\uc1 \u26085?\u26412?})", u"日本" },
        { R"({\rtf1\ansi\uc0 \u-10179\u-8704 x})", u"\U0001F600x" },
        { R"({\rtf1\ansi {\b bold} {\i italic}})", u"bold italic" },
        { R"({\rtf1\ansi {\field{\*\fldinst{HYPERLINK "https://x.test"}}{\fldrslt link}}})", u"link" },
        { R"({\rtf1\ansi no\~break})", u"no\u00A0break" },
        { "{\\rtf1\\ansi line\r\nwrapped}", u"linewrapped" },
    };
    for (const Case& c : cases) {
        const std::optional<QString> text = platform::RTFReader::plainText(QByteArray(c.rtf));
        // Stops the test here, since the next line dereferences the optional.
        ASSERT_TRUE(text.has_value()) << c.rtf;
        EXPECT_EQ(*text, QString::fromUtf16(c.text)) << c.rtf;
    }
}

TEST(RTFReader, bytes_are_read_in_the_code_page_the_document_names)
{
    struct Case {
        const char* rtf;
        const char16_t* text;
    };
    const Case cases[] = {
        { R"({\rtf1\ansi\ansicpg1251 \'c0\'e1\'e2 \'b8})", u"Абв ё" },
        { R"({\rtf1\ansi\ansicpg1250 \'8a\'e8})", u"Šč" },
        { R"({\rtf1\ansi\ansicpg1253 \'c1\'e2})", u"Αβ" },
        // Two bytes of a multi-byte code page are one character.
        { R"({\rtf1\ansi\ansicpg932 \'82\'a0\'82\'a2})", u"あい" },
        { R"({\rtf1\mac caf\'8e})", u"café" },
        { R"({\rtf1\pc \'e1\'9c})", u"ß£" },
        // No code page named, or one without a converter: Windows-1252.
        { R"({\rtf1\ansi \'c0\'80\'81})", u"À€\u0081" },
        { R"({\rtf1\ansi\ansicpg99999 \'c0})", u"À" },
        // A \u's substitute is a byte of the code page and is skipped.
        { R"({\rtf1\ansi\ansicpg1251\uc1 \u1046\'c6 \'c6})", u"Ж Ж" },
    };
    for (const Case& c : cases) {
        const std::optional<QString> text = platform::RTFReader::plainText(QByteArray(c.rtf));
        ASSERT_TRUE(text.has_value()) << c.rtf;
        EXPECT_EQ(*text, QString::fromUtf16(c.text)) << c.rtf;
    }
}

TEST(RTFReader, every_break_word_ends_a_line_and_a_package_names_its_attachments)
{
    struct Case {
        const char* rtf;
        const char16_t* text;
    };
    // The second row is a backslash directly before a line feed, which counts as a paragraph
    // break, unlike the bare wrapped line in the first test. A cell end becomes a tab and a row
    // end a line feed.
    const Case cases[] = {
        { R"({\rtf1 one\sect two\page three\line four\par five})", u"one\ntwo\nthree\nfour\nfive" },
        { "{\\rtf1 one\\\ntwo}", u"one\ntwo" },
        { R"({\rtf1 a\cell b\row c})", u"a\tb\nc" },
    };
    for (const Case& c : cases) {
        // Uses read instead of plainText because the completeness flag and the attachments are
        // only on the Document.
        const std::optional<platform::RTFReader::Document> document = platform::RTFReader::read(QByteArray(c.rtf));
        ASSERT_TRUE(document.has_value()) << c.rtf;
        EXPECT_EQ(document->text, QString::fromUtf16(c.text)) << c.rtf;
        EXPECT_TRUE(document->complete) << c.rtf;
    }
    // The graphic's group gives a file name and sizes, and the \'ac after it stands where the
    // attachment goes; neither may show up as text.
    const std::optional<platform::RTFReader::Document> package = platform::RTFReader::read(
        "{\\rtf1 Before {{\\NeXTGraphic photo.jpg \\width640 \\height480}\\'ac}after\\par}");
    ASSERT_TRUE(package.has_value());
    // read keeps the line feed of the final \par, whereas plainText drops it, as the "Plain" row
    // above shows.
    EXPECT_EQ(package->text, QStringLiteral("Before after\n"));
    // "Before " is 7 UTF-16 units long, so the attachment sits at 7, directly before "after".
    EXPECT_EQ(
        package->attachments, (QList<platform::RTFReader::AttachmentPlace> { { 7, QStringLiteral("photo.jpg") } }));
}

TEST(RTFReader, refuses_data_that_is_no_rtf)
{
    // Refused data gives no value at all, which callers can tell apart from a valid document with
    // empty text.
    EXPECT_FALSE(platform::RTFReader::plainText(QByteArray("Hello")).has_value());
    EXPECT_FALSE(platform::RTFReader::plainText(QByteArray()).has_value());
    // An unbalanced document still gives what it holds.
    EXPECT_EQ(platform::RTFReader::plainText(QByteArray("{\\rtf1 open")), QString("open"));
    // The missing closing brace shows only in this flag; the text before it is still returned.
    EXPECT_FALSE(platform::RTFReader::read("{\\rtf1 open")->complete);
    // 1 + 300 opening braces meet 301 closing ones, so the document is balanced and only its
    // nesting depth can make it incomplete.
    const QByteArray deep = "{\\rtf1 a" + QByteArray(300, '{') + "b" + QByteArray(301, '}');
    const std::optional<platform::RTFReader::Document> tooDeep = platform::RTFReader::read(deep);
    ASSERT_TRUE(tooDeep.has_value());
    EXPECT_FALSE(tooDeep->complete);
    // Text read before the depth limit is kept, and the "b" inside the deepest group is dropped.
    EXPECT_EQ(tooDeep->text, QStringLiteral("a"));
}

} // namespace
