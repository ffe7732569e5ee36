// The rich-text alterer: pass order, blank lines with block styles, protected line feeds, header
// placeholders and one run per edit.
#include "core/entities/Body/QMRichTextAlterer.h"

#include "core/entities/Editor/Storage/QMRichTextStorage.h"
#include "core/entities/Editor/tests/QMEditorTextFixture.h"

#include <gtest/gtest.h>

#include <functional>

using editortest::TextBuilder;
using platform::AttributedString;
using Previous = QMRichTextPreviousAlteration;

namespace {

const QChar kObject(0xFFFC);

// Lets the expected texts show U+FFFC as a visible '#'. The argument is taken by value, so the
// replacement works on a copy. A literal '#' cannot be used in these texts, because it would be
// replaced too.
QString withObjects(QString text)
{
    return text.replace(u'#', kObject);
}

std::shared_ptr<QMRichTextStorage> storageWith(const AttributedString& text)
{
    return std::make_shared<QMRichTextStorage>(text);
}

// Gives each run its own storage. The alterer edits the storage in place, so the result is read
// from there and not from the alterer.
QString altered(const AttributedString& text, Previous previous)
{
    auto storage = storageWith(text);
    QMRichTextAlterer alterer(storage, previous);
    alterer.process();
    return storage->string();
}

// Used for failure messages only. The return after the switch covers a value outside the
// enumerators.
std::string name(Previous previous)
{
    switch (previous) {
    case Previous::nothing:
        return "nothing";
    case Previous::removedAllSmallLines:
        return "removedAllSmallLines";
    case Previous::removedBlankLineAboveHeader:
        return "removedBlankLineAboveHeader";
    }
    return "?";
}

// One input with its expected result for each of the three previous alterations.
struct Case {
    const char* label;
    // A function and not a finished text, so that every run builds its input anew, embedded
    // content included.
    std::function<AttributedString()> text;
    // Expected text per previous alteration, '#' standing for U+FFFC.
    QString afterNothing;
    QString afterRemovedAllSmallLines;
    QString afterRemovedBlankLineAboveHeader;
};

// Pins the numeric values, so that reordering the cases or inserting one before the last fails
// here.
TEST(QMRichTextAltererTest, previousAlterationCasesKeepTheirOrder)
{
    EXPECT_EQ(static_cast<int>(Previous::nothing), 0);
    EXPECT_EQ(static_cast<int>(Previous::removedAllSmallLines), 1);
    EXPECT_EQ(static_cast<int>(Previous::removedBlankLineAboveHeader), 2);
}

TEST(QMRichTextAltererTest, passesRunAsThePreviousAlterationLeavesThem)
{
    const auto header = [] { return editortest::headerStyle(1); };
    const auto image = [] { return editortest::makeContent(QStringLiteral("a.jpg")); };
    // The columns show which passes still run. After nothing, blank lines around headers and the
    // spare line feeds at placeholders are removed. After removedAllSmallLines only the blank line
    // above a header still goes. After removedBlankLineAboveHeader the text stays as it was. A
    // blank line between two headers stays in all three, and so does text made up of blank lines
    // only.
    const Case cases[] = {
        { "blank line after a header", [&] { return TextBuilder().styled("Title\n", header()).text("\nPara").build(); },
            "Title\nPara", "Title\n\nPara", "Title\n\nPara" },
        { "blank line above a header", [&] { return TextBuilder().text("Para\n\n").styled("Title", header()).build(); },
            "Para\nTitle", "Para\nTitle", "Para\n\nTitle" },
        { "blank line between two headers",
            [&] { return TextBuilder().styled("One\n", header()).text("\n").styled("Two", header()).build(); },
            "One\n\nTwo", "One\n\nTwo", "One\n\nTwo" },
        { "only the first of two blank lines after a header",
            [&] { return TextBuilder().styled("Title\n", header()).text("\n\nPara").build(); }, "Title\n\nPara",
            "Title\n\n\nPara", "Title\n\n\nPara" },
        { "extra line feeds around a placeholder",
            [&] { return TextBuilder().text("Para\n").placeholder(image()).text("\nNext").build(); }, "Para\n#\nNext",
            "Para\n\n#\n\nNext", "Para\n\n#\n\nNext" },
        { "one extra line feed between two placeholders",
            [&] {
                // Each placeholder brings a line feed on both sides, so with the extra one there
                // are three between the two objects. One pass takes away a single feed and leaves
                // two. The feeds next to "Para" and "Next" stay, being the only separators there.
                return TextBuilder()
                    .text("Para")
                    .placeholder(image())
                    .text("\n")
                    .placeholder(image())
                    .text("Next")
                    .build();
            },
            "Para\n#\n\n#\nNext", "Para\n#\n\n\n#\nNext", "Para\n#\n\n\n#\nNext" },
        { "text beginning with a placeholder",
            [&] { return TextBuilder().placeholder(image()).text("\nPara").build(); }, "\n#\n\nPara", "\n#\n\nPara",
            "\n#\n\nPara" },
        { "text beginning with the object character",
            [&] { return TextBuilder().placeholder(image(), false).text("\nPara").build(); }, "#\n\nPara", "#\n\nPara",
            "#\n\nPara" },
        { "text ending with the object character",
            [&] { return TextBuilder().text("Para\n").placeholder(image(), true, false).build(); }, "Para\n#",
            "Para\n\n#", "Para\n\n#" },
        { "only blank lines", [&] { return TextBuilder().text("\n\n\n").build(); }, "\n\n\n", "\n\n\n", "\n\n\n" },
        { "empty text", [&] { return TextBuilder().build(); }, "", "", "" },
    };
    for (const Case& c : cases) {
        // Both arrays follow the order of the enumerators, and the loop pairs them by index;
        // changing one order means changing the other.
        const QString expected[] = { withObjects(c.afterNothing), withObjects(c.afterRemovedAllSmallLines),
            withObjects(c.afterRemovedBlankLineAboveHeader) };
        const Previous previous[]
            = { Previous::nothing, Previous::removedAllSmallLines, Previous::removedBlankLineAboveHeader };
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(altered(c.text(), previous[i]), expected[i]) << c.label << " after " << name(previous[i]);
        }
    }
}

TEST(QMRichTextAltererTest, blankLinesWithABlockStyleAreNeverRemoved)
{
    // Bullet, quote, code and header styles all count, so even a blank line that itself has a
    // header style is kept.
    const std::shared_ptr<const QMTextLineStyle> blockStyles[] = { editortest::listStyle(QMTextLineListStyleBullet),
        editortest::quoteStyle(), editortest::codeStyle(), editortest::headerStyle(2) };
    for (const auto& style : blockStyles) {
        // Without a style on the blank line this text would lose it: Previous::nothing is the
        // setting that removes blank lines both after and above a header. An unchanged string
        // therefore shows that the style protects the line.
        const AttributedString afterHeader
            = TextBuilder().styled("Title\n", editortest::headerStyle(1)).styled("\n", style).text("Para").build();
        EXPECT_EQ(altered(afterHeader, Previous::nothing), afterHeader.string());
        // The same check for the other position, since the line above a header is removed by a
        // rule of its own.
        const AttributedString aboveHeader
            = TextBuilder().text("Para\n").styled("\n", style).styled("Title", editortest::headerStyle(1)).build();
        EXPECT_EQ(altered(aboveHeader, Previous::nothing), aboveHeader.string());
    }
}

TEST(QMRichTextAltererTest, protectedLineFeedNextToAPlaceholderStays)
{
    const auto image = editortest::makeContent(QStringLiteral("a.jpg"));
    // An ordinary line feed in this place is removed, as the row "extra line feeds around a
    // placeholder" shows; the attribute is the only difference.
    const AttributedString protectedFeed(QStringLiteral("\n"),
        { { QMTextAttributes::protectedContent(), platform::attributeValue(QMTextProtectedContent::create()) } });
    platform::MutableAttributedString text = TextBuilder().text("Para").build();
    text.append(protectedFeed);
    text.append(TextBuilder().placeholder(image).text("\nNext").build());

    // The input is "Para", the protected feed, the placeholder with its own two feeds, and
    // "\nNext". The spare feed after the object goes, while the protected one before it stays,
    // leaving two line feeds in front and one behind.
    EXPECT_EQ(altered(text, Previous::nothing), withObjects("Para\n\n#\nNext"));
}

TEST(QMRichTextAltererTest, placeholderCarryingTheHeaderStyleJoinsTheHeaderLine)
{
    const auto header = editortest::headerStyle(1);
    const auto image = editortest::makeContent(QStringLiteral("a.jpg"));
    // "Title\n" fills positions 0 to 5, the placeholder's leading line feed is at 6 and the object
    // at 7. The range (6, 1) set below therefore covers just that line feed.
    platform::MutableAttributedString text
        = TextBuilder().styled("Title\n", header).placeholder(image).text("Para").build();
    // The placeholder's leading line feed has the header's style, so it is no
    // blank line: the header's own separator goes instead.
    text.addAttribute(QMTextAttributes::lineStyle(), platform::attributeValue(header), platform::TextRange(6, 1));

    auto storage = storageWith(text);
    QMRichTextAlterer alterer(storage, Previous::nothing);
    alterer.process();

    EXPECT_EQ(storage->string(), withObjects("Title\n#\nPara"));
    // With one feed gone, position 5 holds the only line feed between title and object. It must
    // still have the header style, or the header line would end without it.
    const auto style = platform::attributeObject<QMTextLineStyle>(storage->attribute(QMTextAttributes::lineStyle(), 5));
    EXPECT_EQ(style, header);
}

TEST(QMRichTextAltererTest, processRunsOnceInOneEdit)
{
    // Three line feeds in a row leave two blank lines after the header, enough to tell one pass
    // from two.
    auto storage = storageWith(TextBuilder().styled("Title\n", editortest::headerStyle(1)).text("\n\nPara").build());
    QMRichTextAlterer alterer(storage, Previous::nothing);
    // Constructing the alterer changes nothing yet; the work happens in process().
    EXPECT_FALSE(alterer.processed());
    EXPECT_EQ(alterer.previousAlteration(), Previous::nothing);

    alterer.process();
    EXPECT_TRUE(alterer.processed());
    EXPECT_EQ(storage->string(), QStringLiteral("Title\n\nPara"));
    // Zero means that every begin of an edit on the storage was matched by an end, so no edit is
    // left open.
    EXPECT_EQ(storage->beginEndCount(), 0);

    // A second pass would take the next blank line too.
    alterer.process();
    EXPECT_EQ(storage->string(), QStringLiteral("Title\n\nPara"));
}

} // namespace
