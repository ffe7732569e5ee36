// The stylist: empty ranges, neighbouring lines, header levels, refused automatic headers, checked
// tasks, links and hashtags.
#include "core/entities/Editor/Styles/QMTextStylist.h"
#include "core/entities/Editor/Styles/QMTextAttributes.h"
#include "core/entities/Editor/Styles/QMTextLineStyle.h"
#include "core/entities/Editor/Styles/QMTextStylistColors.h"
#include "core/entities/Editor/tests/QMEditorTextFixture.h"

#include <QColor>
#include <QFont>

#include <gtest/gtest.h>

using platform::AttributedString;
using platform::MutableAttributedString;
using platform::TextAttributes;
using platform::TextRange;
namespace Name = platform::AttributeName;

namespace {

// Marks text with source attributes such as bold, hashtag or a line style, lets the stylist turn
// them into display attributes, and reads back font, colour, link and strikethrough. A call
// without a range styles the whole text. Several tests change a setting and style the same text
// again, which shows that a pass replaces or removes what an earlier pass wrote. Headers come from
// the helper here, which takes a level or the automatic marker and leaves the other style flags
// off.
std::shared_ptr<QMTextLineStyle> header(qint64 level)
{
    return QMTextLineStyle::createWithHeaderLevel(
        level, QMTextLineListStyleNone, 0, false, false, false, 0, QMTextLineStyle::generateIdentifier());
}

QFont fontAt(const AttributedString& text, qsizetype index)
{
    // Text that was not styled yields a default QFont and no failure, so a wrong index shows up as
    // an odd size or weight.
    return text.attribute(Name::font, index).value<QFont>();
}

QFont base18()
{
    QFont font;
    font.setPointSizeF(18);
    return font;
}

} // namespace

// In both cases the requested range comes back as it was given, and the text must equal the
// snapshot. The bold mark gives a pass something to act on, so a skipped pass differs from one
// with nothing to do.
TEST(QMTextStylist, emptyRangeOrSkipStylingChangesNothing)
{
    MutableAttributedString text(QStringLiteral("abc"), { { QMTextAttributes::bold(), true } });
    const MutableAttributedString before = text;
    QMTextStylist stylist;
    EXPECT_EQ(stylist.style(text, TextRange(1, 0)), TextRange(1, 0));
    stylist.setSkipStyling(true);
    EXPECT_EQ(stylist.style(text, TextRange(0, 3)), TextRange(0, 3));
    EXPECT_TRUE(text.isEqualToAttributedString(before));
}

// Styling is widened to whole lines. The returned range stops short of the separator that ends its
// last line: for location 5 it is 0 to 13, without the line break at 13, although the separators
// between the styled lines are included.
TEST(QMTextStylist, oneCharacterStylesItsLineAndBothNeighbours)
{
    // "one\ntwo\nthree\nfour": lines at 0-3, 4-7, 8-13 and 14-18.
    struct Case {
        qsizetype location;
        TextRange styled;
    };
    const Case cases[] = {
        { 5, TextRange(0, 13) }, // middle line: the previous and the next line too
        { 1, TextRange(0, 7) }, // first line: only the next one
        { 15, TextRange(8, 10) }, // last line: only the previous one
        { 7, TextRange(0, 13) }, // on a separator: that separator's line and its neighbours
    };
    for (const Case& c : cases) {
        MutableAttributedString text(QStringLiteral("one\ntwo\nthree\nfour"));
        QMTextStylist stylist;
        EXPECT_EQ(stylist.style(text, TextRange(c.location, 1)), c.styled) << c.location;
        // The foreground colour serves as the trace of styling. It must be present at each index
        // of the returned range and absent at the others, so the returned range is proved to match
        // the work done.
        for (qsizetype i = 0; i < text.length(); ++i)
            EXPECT_EQ(text.attribute(Name::foregroundColor, i).isValid(), c.styled.contains(i))
                << c.location << " at " << i;
    }
}

// Size, weight, capitals and kerning depend on the level. With variable sizes off a level 2 header
// stays at 18 points but is still bold, so the switch affects size alone.
TEST(QMTextStylist, headerLevels)
{
    struct Case {
        qint64 level;
        bool variableSizes;
        double pointSize;
        int weight;
        QFont::Capitalization caps;
        bool kern;
    };
    // With a base of 18 the factors give 19.8 for level 2, 21.6 for level 4 and 23.4 for level 1.
    // Level 5 keeps the base size and is the one row here with kerning.
    const Case cases[] = {
        { 2, true, 18 * 1.1, QFont::Bold, QFont::MixedCase, false },
        { 4, true, 18 * 1.2, QFont::Light, QFont::SmallCaps, false },
        { 5, true, 18.0, QFont::Light, QFont::SmallCaps, true },
        { 2, false, 18.0, QFont::Bold, QFont::MixedCase, false },
        { 1, true, 18 * 1.3, QFont::Bold, QFont::MixedCase, false },
    };
    for (const Case& c : cases) {
        MutableAttributedString text(QStringLiteral("Title\nbody"));
        // Covers "Title" and its line break. Index 7, checked at the end, is inside "body".
        text.addAttributes(editortest::lineStyleAttributes(header(c.level)), TextRange(0, 6));
        QMTextStylist stylist;
        stylist.setBaseFont(base18());
        stylist.setUseVariableFontSizeForHeaders(c.variableSizes);
        stylist.style(text);
        const QFont font = fontAt(text, 0);
        EXPECT_NEAR(font.pointSizeF(), c.pointSize, 0.01) << c.level;
        EXPECT_EQ(font.weight(), c.weight) << c.level;
        EXPECT_EQ(font.capitalization(), c.caps) << c.level;
        EXPECT_EQ(text.attribute(Name::kern, 0).isValid(), c.kern) << c.level;
        // The colour name is built from the level, "header2" for level 2. The result is
        // dereferenced, so a level added to the table needs a named colour.
        EXPECT_EQ(text.attribute(Name::foregroundColor, 0).value<QColor>(),
            *QMEditorNamedColor(QStringLiteral("header%1").arg(c.level), false));
        // Body text stays in the base font.
        EXPECT_NEAR(fontAt(text, 7).pointSizeF(), 18, 0.01);
        EXPECT_NE(fontAt(text, 7).weight(), QFont::Bold);
    }
}

// The validator decides during styling whether an automatic header looks like one. The line style
// on the text is the same in both passes; the answer alone changes.
TEST(QMTextStylist, refusedAutomaticHeaderIsStyledLikeBody)
{
    MutableAttributedString text(
        QStringLiteral("Title"), editortest::lineStyleAttributes(header(QMTextHeaderStyleAutomatic)));
    // Italic proves that a refused line still goes through body styling and is not just skipped.
    text.addAttribute(QMTextAttributes::italic(), true, TextRange(0, 5));
    QMTextStylist stylist;
    stylist.setBaseFont(base18());
    QMEditorConfiguration config;
    config.setAutomaticHeaderValidator([](const AttributedString&, TextRange) { return false; });
    stylist.setEditorConfig(config);
    stylist.style(text);
    EXPECT_TRUE(fontAt(text, 0).italic());
    EXPECT_NEAR(fontAt(text, 0).pointSizeF(), 18, 0.01);
    EXPECT_NE(fontAt(text, 0).weight(), QFont::Bold);

    // The second pass runs over text that already carries the body font and must replace it. An
    // accepted automatic header has the size and weight of level 1, 18 x 1.3 = 23.4 and bold.
    config.setAutomaticHeaderValidator([](const AttributedString&, TextRange) { return true; });
    stylist.setEditorConfig(config);
    stylist.style(text);
    EXPECT_NEAR(fontAt(text, 0).pointSizeF(), 18 * 1.3, 0.01);
    EXPECT_EQ(fontAt(text, 0).weight(), QFont::Bold);
}

// Both lines use the checked list style and differ in the completed flag, so the colour and the
// strikethrough must follow the flag and not the kind of list.
TEST(QMTextStylist, checkedTaskLines)
{
    const auto checked = QMTextLineStyle::createWithHeaderLevel(
        0, QMTextLineListStyleChecked, 0, true, false, false, 1, QMTextLineStyle::generateIdentifier());
    const auto unchecked = QMTextLineStyle::createWithHeaderLevel(
        0, QMTextLineListStyleChecked, 0, false, false, false, 1, QMTextLineStyle::generateIdentifier());
    for (bool strike : { false, true }) {
        MutableAttributedString text(QStringLiteral("done\nopen"));
        text.addAttributes(editortest::lineStyleAttributes(checked), TextRange(0, 5));
        text.addAttributes(editortest::lineStyleAttributes(unchecked), TextRange(5, 4));
        QMTextStylist stylist;
        stylist.setUseStrikethoughForCheckedListLines(strike);
        stylist.style(text);
        EXPECT_EQ(
            text.attribute(Name::foregroundColor, 0).value<QColor>(), *QMEditorNamedColor("completedTask", false));
        // The strikethrough depends on the switch, while the completed colour above is expected
        // with either setting.
        EXPECT_EQ(text.attribute(Name::strikethroughStyle, 0).isValid(), strike);
        EXPECT_EQ(text.attribute(Name::foregroundColor, 6).value<QColor>(), *QMEditorNamedColor("body", false));
        EXPECT_FALSE(text.attribute(Name::strikethroughStyle, 6).isValid());
    }
}

TEST(QMTextStylist, linksAndHashtags)
{
    // "#café" takes indexes 0 to 4 and "site" 6 to 9, with the space at 5 left without a mark.
    MutableAttributedString text(QStringLiteral("#café site"));
    text.addAttribute(QMTextAttributes::hashtag(), true, TextRange(0, 5));
    text.addAttribute(QMTextAttributes::linkURL(), QUrl(QStringLiteral("example.com")), TextRange(6, 4));
    QMTextStylist stylist;
    stylist.style(text);
    const QUrl tag = text.attribute(Name::link, 0).toUrl();
    // The leading # of the tag is not repeated in the fragment, and é appears as its two UTF-8
    // bytes, percent-encoded.
    EXPECT_EQ(tag.toEncoded(), QByteArrayLiteral("editor://hashtag#caf%C3%A9"));
    EXPECT_EQ(text.attribute(Name::link, 6).toUrl().toString(), QStringLiteral("http://example.com"));
    EXPECT_EQ(text.attribute(Name::foregroundColor, 6).value<QColor>(), QMTextStylist::linkColor());

    // The text still holds the links of the first pass, so this pass must take them away and not
    // merely refrain from adding them. The link colour remains.
    stylist.setMakeLinksNonClickable(true);
    stylist.style(text);
    EXPECT_FALSE(text.attribute(Name::link, 6).isValid());
    EXPECT_FALSE(text.attribute(Name::link, 0).isValid());
    EXPECT_EQ(text.attribute(Name::foregroundColor, 6).value<QColor>(), QMTextStylist::linkColor());
}

// Index 3 is inside "code", 0 is ordinary text and 7 is the struck "b". With a base of 18 the code
// goes down to 15 points in a fixed-pitch font, and its neighbours keep their size.
TEST(QMTextStylist, inlineCodeShrinksInRichTextMode)
{
    MutableAttributedString text(QStringLiteral("a code b"));
    text.addAttribute(QMTextAttributes::inlineCode(), true, TextRange(2, 4));
    text.addAttribute(QMTextAttributes::strikethrough(), true, TextRange(7, 1));
    QMTextStylist stylist;
    stylist.setBaseFont(base18());
    stylist.setRichTextMode(true);
    stylist.style(text);
    EXPECT_NEAR(fontAt(text, 3).pointSizeF(), 15, 0.01);
    EXPECT_TRUE(fontAt(text, 3).fixedPitch());
    EXPECT_NEAR(fontAt(text, 0).pointSizeF(), 18, 0.01);
    EXPECT_EQ(text.attribute(Name::strikethroughStyle, 7).toInt(), int(platform::UnderlineStyleSingle));
}

// A quote and a header normally have colours of their own; for PDF both become black.
TEST(QMTextStylist, pdfStylingUsesPrintColours)
{
    const auto quoted = QMTextLineStyle::createWithHeaderLevel(
        0, QMTextLineListStyleNone, 0, false, true, false, 0, QMTextLineStyle::generateIdentifier());
    MutableAttributedString text(QStringLiteral("quote\nHead"));
    text.addAttributes(editortest::lineStyleAttributes(quoted), TextRange(0, 6));
    text.addAttributes(editortest::lineStyleAttributes(header(2)), TextRange(6, 4));
    QMTextStylist stylist;
    stylist.setStyleForPDF(true);
    stylist.style(text);
    EXPECT_EQ(text.attribute(Name::foregroundColor, 0).value<QColor>(), QColor(Qt::black));
    EXPECT_EQ(text.attribute(Name::foregroundColor, 7).value<QColor>(), QColor(Qt::black));

    // Styling again with the flag off must bring the quote colour back, so black is not kept from
    // the earlier pass.
    stylist.setStyleForPDF(false);
    stylist.style(text);
    EXPECT_EQ(text.attribute(Name::foregroundColor, 0).value<QColor>(), qm_quoteTextColor(false));
}

TEST(QMTextStylist, adjustedBaseParagraphStyleShiftsIndentsAndTabs)
{
    QMTextStylist stylist;
    platform::ParagraphStyle base;
    base.headIndent = 2;
    base.tailIndent = -4;
    base.tabStops = { platform::TextTab { platform::TextAlignment::Right, 10 } };
    stylist.setBaseParagraphStyle(base);
    stylist.setDefaultIndentForBaseParagraphStyle(5);
    const auto adjusted = stylist.adjustedBaseParagraphStyle();
    // Must stop the test here, since the lines below dereference the result.
    ASSERT_TRUE(adjusted);
    EXPECT_EQ(adjusted->headIndent, 7);
    EXPECT_EQ(adjusted->firstLineHeadIndent, 5);
    EXPECT_EQ(adjusted->tailIndent, -9);
    // The list has to hold an entry before front() may be called. The stop moves from 10 to 30,
    // further than the indent of 5, and keeps its alignment.
    ASSERT_EQ(adjusted->tabStops.size(), 1);
    EXPECT_EQ(adjusted->tabStops.front().location, 30);
    EXPECT_EQ(adjusted->tabStops.front().alignment, platform::TextAlignment::Right);
}
