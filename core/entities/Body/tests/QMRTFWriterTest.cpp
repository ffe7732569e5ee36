// RTF output of attributed text.

#include "core/entities/Body/QMRTFWriter.h"
#include "core/entities/Body/tests/BodyTestSupport.h"

#include "platform/text/TextValues.h"

#include <QColor>
#include <QFont>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

using platform::AttributedString;
using platform::MutableAttributedString;
using platform::TextAttributes;
namespace Name = platform::AttributeName;

// What precedes the body when the text uses only Helvetica and no colour. Text without a font
// attribute gets the same font table, so Helvetica is also the fallback. The lone semicolon is the
// colour table's entry 0, the default colour.
const char* const prologue = "{\\rtf1\\ansi\\ansicpg1252\\deff0\n{\\fonttbl{\\f0\\fnil Helvetica;}}\n{\\colortbl;}\n";

// RTF gives sizes in half points, so the default 12 appears as \fs24 and the 15 used below as
// \fs30.
QFont helvetica(bool bold = false, bool italic = false, double size = 12)
{
    QFont font(QStringLiteral("Helvetica"));
    font.setPointSizeF(size);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

// The marker is a pattern such as {decimal}, and start is the number the first item gets.
platform::ParagraphStyle listParagraph(const QString& marker, int start)
{
    platform::ParagraphStyle style;
    style.textLists = { platform::TextList(marker, start) };
    return style;
}

TEST(QMRTFWriter, documents)
{
    // One run with this style covers two paragraphs, "One" and "Two". They get 1. and 2., so the
    // numbering goes by paragraph and not by run.
    const TextAttributes listItem { { Name::paragraphStyle,
        QVariant::fromValue(listParagraph(QStringLiteral("{decimal}"), 1)) } };
    // A disc list writes a bullet, U+2022 = 8226, in place of a number.
    const TextAttributes bullet { { Name::paragraphStyle,
        QVariant::fromValue(listParagraph(QStringLiteral("{disc}"), 1)) } };
    // Formatting is written only where it changes. Going from bold to italic gives \b0\i, and
    // going on to plain 15 points gives \fs30\i0 without naming the font again. Each paragraph
    // starts with \pard, but font and size are not repeated after it.
    const struct {
        const char* name;
        MutableAttributedString text;
        // Only the part between the prologue and the final brace; the comparison below adds both.
        // A space in a link's address is expected as %20.
        const char* body;
    } cases[] = {
        { "plain", MutableAttributedString(QStringLiteral("Hi")), "\\pard \\f0\\fs24 Hi\n" },
        { "escaping", MutableAttributedString(QStringLiteral("a\\b{c}\u00E9\uFFFD\U0001F600\tz\u2028\uFFFC\x01")),
            "\\pard \\f0\\fs24 a\\\\b\\{c\\}\\u233?\\u-3?\\u-10179?\\u-8704?\\tab z\\line \n" },
        { "bold_italic_runs",
            bodytest::concat({ AttributedString(QStringLiteral("B"), { { Name::font, helvetica(true) } }),
                AttributedString(QStringLiteral("I"), { { Name::font, helvetica(false, true) } }),
                AttributedString(QStringLiteral("P"), { { Name::font, helvetica(false, false, 15) } }) }),
            "\\pard \\f0\\fs24\\b B\\b0\\i I\\fs30\\i0 P\n" },
        { "paragraphs_and_a_numbered_list",
            bodytest::concat(
                { AttributedString(QStringLiteral("Intro\n")), AttributedString(QStringLiteral("One\nTwo\n"), listItem),
                    AttributedString(QStringLiteral("Dot"), bullet) }),
            "\\pard \\f0\\fs24 Intro\\par\n\\pard 1.\\tab One\\par\n\\pard 2.\\tab Two\\par\n\\pard \\u8226?\\tab "
            "Dot\n" },
        { "crlf_is_one_paragraph_break", MutableAttributedString(QStringLiteral("a\r\nb")),
            "\\pard \\f0\\fs24 a\\par\n\\pard b\n" },
        { "link_field",
            bodytest::concat({ AttributedString(QStringLiteral("go ")),
                AttributedString(
                    QStringLiteral("there"), { { Name::link, QUrl(QStringLiteral("https://x.example/a b")) } }),
                AttributedString(QStringLiteral("!")) }),
            "\\pard \\f0\\fs24 go {\\field{\\*\\fldinst{HYPERLINK \"https://x.example/a%20b\"}}{\\fldrslt there}}!\n" },
        { "underline_and_strikethrough",
            bodytest::concat({ AttributedString(QStringLiteral("u"),
                                   { { Name::underlineStyle, int(platform::UnderlineStyleSingle) } }),
                AttributedString(
                    QStringLiteral("s"), { { Name::strikethroughStyle, int(platform::UnderlineStyleSingle) } }),
                AttributedString(QStringLiteral("n")) }),
            "\\pard \\f0\\fs24\\ul u\\ulnone\\strike s\\strike0 n\n" },
    };
    for (const auto& c : cases) {
        const QMResult<QByteArray> rtf = QMRTFWriter::rtfData(c.text);
        ASSERT_TRUE(rtf.ok()) << c.name;
        EXPECT_EQ(rtf->toStdString(), std::string(prologue) + c.body + "}") << c.name;
    }
}

TEST(QMRTFWriter, font_and_colour_tables_follow_first_use)
{
    QFont courier(QStringLiteral("Courier"));
    courier.setPointSizeF(12);
    // The first and last runs share font and colour, with a different pair between them, so the
    // last run has to find its existing table entries again.
    const MutableAttributedString text = bodytest::concat({
        AttributedString(
            QStringLiteral("a"), { { Name::font, helvetica() }, { Name::foregroundColor, QColor(255, 0, 0) } }),
        AttributedString(
            QStringLiteral("b"), { { Name::font, courier }, { Name::foregroundColor, QColor(0, 0, 255) } }),
        AttributedString(
            QStringLiteral("c"), { { Name::font, helvetica() }, { Name::foregroundColor, QColor(255, 0, 0) } }),
    });
    const QMResult<QByteArray> rtf = QMRTFWriter::rtfData(text);
    ASSERT_TRUE(rtf.ok());
    // Fonts are numbered from 0 and colours from 1, because colour 0 is the empty default entry.
    // Red is therefore \cf1 and blue \cf2, and the third run returns to \f0\cf1 without a new
    // entry. The size is the same throughout and is written once.
    EXPECT_EQ(rtf->toStdString(),
        "{\\rtf1\\ansi\\ansicpg1252\\deff0\n{\\fonttbl{\\f0\\fnil Helvetica;}{\\f1\\fnil Courier;}}\n"
        "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\n"
        "\\pard \\f0\\fs24\\cf1 a\\f1\\cf2 b\\f0\\cf1 c\n}");
}

TEST(QMRTFWriter, refuses_attribute_values_of_the_wrong_type)
{
    // Each key is a real attribute, but its value has another type: a string for a font, a number
    // for a colour, a string for a paragraph style. Such a value must stop the output with an
    // error and not be passed over.
    const struct {
        const char* name;
        QString key;
        QVariant value;
    } cases[] = {
        { "font", Name::font, QStringLiteral("Helvetica") },
        { "colour", Name::foregroundColor, 3 },
        { "paragraph_style", Name::paragraphStyle, QStringLiteral("centered") },
    };
    for (const auto& c : cases) {
        const QMResult<QByteArray> rtf
            = QMRTFWriter::rtfData(AttributedString(QStringLiteral("x"), { { c.key, c.value } }));
        ASSERT_FALSE(rtf.ok()) << c.name;
        // Domain and code are checked together, since a code has meaning only within its domain.
        EXPECT_TRUE(rtf.error().is(QMRTFWriterErrorDomain, QMRTFWriterErrorInvalidAttribute)) << c.name;
    }
}

} // namespace
