// Content support rules: the placeholder constant, separator characters, line separators, content
// breaks and line texts with surrogate pairs.
#include "core/entities/Editor/Content/QMEditorContentSupport.h"
#include "core/entities/Editor/tests/QMEditorTextFixture.h"

#include <gtest/gtest.h>

#include <vector>

using platform::TextRange;
using Support = QMEditorContentSupport;

namespace {

TEST(QMEditorContentSupport, placeholderConstantIsLineFeedObjectLineFeed)
{
    // Asserted first, so a placeholder of another length is reported as such before its characters
    // are compared.
    ASSERT_EQ(QMEditorMomentPlaceholderString.size(), 3);
    EXPECT_EQ(QMEditorMomentPlaceholderString, editortest::u16(u"\n\uFFFC\n"));
    // The separators come back as one string, so this comparison fixes their order as well as
    // their set.
    EXPECT_EQ(Support::editorContentSeparatorCharacters(), editortest::u16(u"\n\f\uFFFC"));
}

TEST(QMEditorContentSupport, separatorCharactersAreLineFeedFormFeedAndObject)
{
    const QString text = editortest::u16(u"a\nb\fc\uFFFCd\re\u2028");
    // One flag for each UTF-16 unit. The carriage return at 7 and U+2028 at 9 do not count as
    // separators here, although the platform line rules further down do end a line at them.
    const std::vector<bool> expected { false, true, false, true, false, true, false, false, false, false };
    for (qsizetype i = 0; i < text.size(); ++i)
        EXPECT_EQ(Support::isSeparatorCharacterAtLocation(text, i), expected[size_t(i)]) << i;
    // Locations outside the text answer false and need no check by the caller; size() is the first
    // one past the end.
    EXPECT_FALSE(Support::isSeparatorCharacterAtLocation(text, -1));
    EXPECT_FALSE(Support::isSeparatorCharacterAtLocation(text, text.size()));
    // The range (2, 8) starts behind the line feed at 1, so the form feed at 3 is found first. The
    // range (6, 4) holds only "d", the carriage return, "e" and U+2028, so nothing is found.
    EXPECT_EQ(Support::rangeOfFirstSeparatorInRange(text, TextRange(2, 8)), TextRange(3, 1));
    EXPECT_EQ(Support::rangeOfFirstSeparatorInRange(text, TextRange(6, 4)), editortest::NF);
}

TEST(QMEditorContentSupport, lineSeparatorIsWholePlaceholderOrOneCharacter)
{
    const QString text = editortest::u16(u"a\n\uFFFC\nb\fc");
    struct Case {
        qsizetype location;
        TextRange expected;
        bool isMoment;
    };
    // The text has seven units with the placeholder at 1 to 3, so each of those three locations
    // must answer with the whole range (1, 3).
    const Case cases[] = {
        { 0, editortest::NF, false }, // 'a'
        { 1, TextRange(1, 3), true }, // each character of the placeholder
        { 2, TextRange(1, 3), true },
        { 3, TextRange(1, 3), true },
        { 4, editortest::NF, false }, // 'b'
        { 5, TextRange(5, 1), false }, // lone form feed
        { 7, editortest::NF, false }, // past the end
        { -1, editortest::NF, false },
    };
    for (const auto& c : cases) {
        // Preset to the opposite of the expected value, so a call that fails to write the flag is
        // caught, also where no separator is found.
        bool isMoment = !c.isMoment;
        EXPECT_EQ(Support::rangeOfLineSeparatorAtLocation(text, c.location, &isMoment), c.expected) << c.location;
        EXPECT_EQ(isMoment, c.isMoment) << c.location;
    }
    // Without the full three characters an object character is one separator.
    bool isMoment = true;
    // The line feed before the object character is missing, so the result covers the object alone
    // and the flag must be reset to false.
    EXPECT_EQ(Support::rangeOfLineSeparatorAtLocation(editortest::u16(u"\uFFFC\nb"), 0, &isMoment), TextRange(0, 1));
    EXPECT_FALSE(isMoment);
}

TEST(QMEditorContentSupport, characterRuleForContentBreaks)
{
    struct Case {
        const char16_t* text;
        qsizetype location;
        bool expected;
    };
    // The answer depends on the character at the location together with the one before it. In
    // "a\n\nb" location 2 has a line feed on both counts and is a break, while location 1 follows
    // a letter and is not. At 0 there is nothing before it, and a separator there is enough.
    const Case cases[] = {
        { u"\nabc", 0, true }, // separator at the start
        { u"abc", 0, false }, // no separator at all
        { u"a\n\nb", 2, true }, // "\n\n"
        { u"a\n\nb", 1, false }, // "a\n"
        { u"a\f\nb", 2, true }, // "\f\n"
        { u"a\n\uFFFC\nb", 3, true }, // inside a placeholder
        { u"ab\fc", 2, false }, // a form feed alone
        { u"a\n\n", 3, false }, // past the end
    };
    for (const auto& c : cases)
        EXPECT_EQ(Support::contentBreakIsAtLocation(editortest::u16(c.text), c.location), c.expected)
            << QString::fromUtf16(c.text).toStdString() << " @" << c.location;
}

TEST(QMEditorContentSupport, lineTextExcludesSeparatorsAndStopsAtPlaceholders)
{
    struct Case {
        const char16_t* text;
        TextRange range;
        TextRange expected;
    };
    // The result runs from the start of the first line touched to the end of the last one. In
    // "abc\ndef" the range (2, 3) touches both lines, so the line feed between them is included
    // and the result is (0, 7).
    const Case cases[] = {
        { u"", TextRange(0, 0), TextRange(0, 0) }, { u"abc\ndef", TextRange(1, 0), TextRange(0, 3) },
        { u"abc\ndef", TextRange(5, 0), TextRange(4, 3) },
        { u"abc\ndef", TextRange(2, 3), TextRange(0, 7) }, // spans both lines
        { u"abc\ndef", TextRange(3, 0), TextRange(0, 3) }, // at the line feed
        { u"abc\ndef", TextRange(20, 5), TextRange(4, 3) }, // clipped to the end
        { u"a\n\uFFFC\nb", TextRange(0, 0), TextRange(0, 1) }, // ends where the placeholder begins
        { u"a\n\uFFFC\nb", TextRange(4, 0), TextRange(4, 1) }, { u"\uFFFC\nb", TextRange(2, 0), TextRange(2, 1) },
        { u"\n\uFFFC\nb", TextRange(3, 0), TextRange(3, 1) }, // placeholder at the very start
        { u"a\n\nb", TextRange(2, 0), TextRange(2, 0) }, // empty line
        { u"x\fy", TextRange(2, 0), TextRange(2, 1) }, // form feed separates lines
    };
    for (const auto& c : cases)
        EXPECT_EQ(Support::editorContentLineTextRangeForRange(editortest::u16(c.text), c.range), c.expected)
            << QString::fromUtf16(c.text).toStdString() << " {" << c.range.location << "," << c.range.length << "}";
    // A not-found range is handed back as it is, unlike a range beyond the end such as (20, 5),
    // which is clipped.
    EXPECT_EQ(Support::editorContentLineTextRangeForRange(editortest::u16(u"abc"), editortest::NF), editortest::NF);
}

TEST(QMEditorContentSupport, lineTextKeepsSurrogatePairsWhole)
{
    // U+1F600 is two UTF-16 units.
    const QString text = editortest::u16(u"\U0001F600x\n\U0001F600");
    // Locations 1 and 5 lie between the two halves of an emoji. The line must still start at the
    // first half: 0 for "emoji, x" with three units and 4 for the last line with two.
    EXPECT_EQ(Support::editorContentLineTextRangeForRange(text, TextRange(1, 0)), TextRange(0, 3));
    EXPECT_EQ(Support::editorContentLineTextRangeForRange(text, TextRange(5, 0)), TextRange(4, 2));
}

TEST(QMEditorContentSupport, headerMarkerOfLine)
{
    struct Case {
        const char16_t* text;
        TextRange withSpace;
        TextRange withoutSpace;
    };
    // A marker needs a space after it or the end of the line, so "#Title" has none while "###"
    // does. The flag decides whether that space is part of the range. A quote prefix is skipped
    // first: "> # A" has its marker at 2, and a lone ">" gives an empty range at 1 and not at 0.
    const Case cases[] = {
        { u"## Title", TextRange(0, 3), TextRange(0, 2) },
        { u"#Title", TextRange(0, 0), TextRange(0, 0) },
        { u"> # A", TextRange(2, 2), TextRange(2, 1) },
        { u"###", TextRange(0, 3), TextRange(0, 3) },
        { u"Plain", TextRange(0, 0), TextRange(0, 0) },
        { u">", TextRange(1, 0), TextRange(1, 0) },
        { u"", TextRange(0, 0), TextRange(0, 0) },
    };
    for (const auto& c : cases) {
        const QString text = editortest::u16(c.text);
        const TextRange line(0, text.size());
        EXPECT_EQ(Support::rangeOfHeaderMarkdownForLineRange(text, line, true), c.withSpace) << text.toStdString();
        EXPECT_EQ(Support::rangeOfHeaderMarkdownForLineRange(text, line, false), c.withoutSpace) << text.toStdString();
    }
}

// A line seen two ways: contents leaves out the terminator, enclosing includes it. The defaulted
// comparison lets whole vectors of lines be compared.
struct LineRanges {
    TextRange contents;
    TextRange enclosing;
    bool operator==(const LineRanges&) const = default;
};

// Collects what the enumeration visits, in the order visited, so that a test can check the order
// of a reverse run too. The visitor leaves its last argument alone and therefore never asks for an
// early end.
std::vector<LineRanges> lines(const QString& text, bool paragraphs, bool reverse = false)
{
    std::vector<LineRanges> result;
    const auto visit = [&](TextRange contents, TextRange enclosing, bool&) {
        result.push_back({ contents, enclosing });
    };
    if (paragraphs)
        Support::enumerateParagraphs(text, TextRange(0, text.size()), reverse, visit);
    else
        Support::enumerateLines(text, TextRange(0, text.size()), reverse, visit);
    return result;
}

TEST(QMEditorContentSupport, platformLinesAndParagraphs)
{
    // "\r\n" is one terminator; U+2028 ends a line but not a paragraph; a
    // form feed ends neither.
    const QString text = editortest::u16(u"ab\r\ncd\u2028ef\fg\n\nh");
    // In the first line the contents have two units and the enclosing range four, as "\r\n" counts
    // as two units. The last line has no terminator, so its two ranges are equal.
    const std::vector<LineRanges> expectedLines {
        { TextRange(0, 2), TextRange(0, 4) },
        { TextRange(4, 2), TextRange(4, 3) },
        { TextRange(7, 4), TextRange(7, 5) },
        { TextRange(12, 0), TextRange(12, 1) },
        { TextRange(13, 1), TextRange(13, 1) },
    };
    EXPECT_EQ(lines(text, false), expectedLines);
    // The second paragraph joins the lines at 4 and 7 across U+2028: seven units of contents and
    // one line feed.
    const std::vector<LineRanges> expectedParagraphs {
        { TextRange(0, 2), TextRange(0, 4) },
        { TextRange(4, 7), TextRange(4, 8) },
        { TextRange(12, 0), TextRange(12, 1) },
        { TextRange(13, 1), TextRange(13, 1) },
    };
    EXPECT_EQ(lines(text, true), expectedParagraphs);
    // Running backwards must change the order only, never the ranges.
    auto reversed = expectedParagraphs;
    std::reverse(reversed.begin(), reversed.end());
    EXPECT_EQ(lines(text, true, true), reversed);

    // The "\n" of a "\r\n" belongs to the line the "\r" ends.
    EXPECT_EQ(Support::lineRangeForRange(text, TextRange(3, 0)), TextRange(0, 4));
    EXPECT_EQ(Support::paragraphRangeForRange(text, TextRange(8, 0)), TextRange(4, 8));
    // An empty text has no lines at all, and a final line feed does not open another, empty line.
    EXPECT_TRUE(lines(QString(), false).empty());
    EXPECT_EQ(lines(QStringLiteral("a\n"), false), (std::vector<LineRanges> { { TextRange(0, 1), TextRange(0, 2) } }));
}

} // namespace
