// The plain text of RTF documents: breaks, escapes, code pages, Unicode
// with its substitutes, and the groups that hold no text.

#include "platform/text/RTFReader.h"

#include <gtest/gtest.h>

namespace {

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
        ASSERT_TRUE(text.has_value()) << c.rtf;
        EXPECT_EQ(*text, QString::fromUtf16(c.text)) << c.rtf;
    }
}

TEST(RTFReader, refuses_data_that_is_no_rtf)
{
    EXPECT_FALSE(platform::RTFReader::plainText(QByteArray("Hello")).has_value());
    EXPECT_FALSE(platform::RTFReader::plainText(QByteArray()).has_value());
    // An unbalanced document still gives what it holds.
    EXPECT_EQ(platform::RTFReader::plainText(QByteArray("{\\rtf1 open")), QString("open"));
}

} // namespace
