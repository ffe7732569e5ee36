// Text boundaries: paragraphs end after their break, clusters, word movement across paragraphs, and
// double-click selection.
#include "platform/textview/TextBoundaries.h"

#include <gtest/gtest.h>

namespace tb = platform::textboundaries;
using platform::TextRange;

// A paragraph's range holds its own break, so the ranges meet end to end and each index falls in
// exactly one of them.
TEST(TextBoundaries, paragraphs_end_after_their_break)
{
    // The breaks are at 3-4, 8 and 9 and the text is 15 long, so paragraphs start at 0, 5, 9 and
    // 10. Index 15, the end of the text, still counts to "three".
    const QString text = QStringLiteral("one\r\ntwo\n\nthree");
    struct Case {
        qsizetype index;
        TextRange paragraph;
    };
    const std::vector<Case> cases = {
        { 0, TextRange(0, 5) },
        { 3, TextRange(0, 5) },
        { 4, TextRange(0, 5) }, // "\r\n" belongs to "one"
        { 5, TextRange(5, 4) },
        { 9, TextRange(9, 1) }, // the empty paragraph
        { 10, TextRange(10, 5) },
        { 15, TextRange(10, 5) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(tb::paragraphRange(text, c.index), c.paragraph);
    }
    // The content end leaves out both characters of "\r\n": 3, not 4.
    EXPECT_EQ(tb::paragraphContentEnd(text, TextRange(0, 5)), 3);
    EXPECT_EQ(tb::paragraphRange(QStringLiteral("a\n"), 2), TextRange(2, 0)); // the empty last line
    // A range grows to whole paragraphs at both ends: 2 to 8 touches "one" and "two", which gives
    // 0 to 9.
    EXPECT_EQ(tb::paragraphRange(text, TextRange(2, 6)), TextRange(0, 9));
}

TEST(TextBoundaries, characters_move_by_whole_clusters)
{
    // e + combining acute, a surrogate pair, then "\r\n".
    const QString text = QString::fromUtf16(u"e\u0301\U0001F600x\r\ny");
    // By index: e 0, the accent 1, the pair 2 and 3, x 4, "\r\n" 5 and 6, y 7. A boundary never
    // falls at 1, 3 or 6.
    EXPECT_EQ(tb::nextCharacterBoundary(text, 0), 2);
    EXPECT_EQ(tb::nextCharacterBoundary(text, 2), 4);
    EXPECT_EQ(tb::previousCharacterBoundary(text, 4), 2);
    EXPECT_EQ(tb::nextCharacterBoundary(text, 5), 7); // over "\r\n" at once
    EXPECT_EQ(tb::previousCharacterBoundary(text, 7), 5);
    EXPECT_EQ(tb::snapToCharacterBoundary(text, 3), 2); // inside the pair
    EXPECT_EQ(tb::snapToCharacterBoundary(text, 1), 0);
    // At either end of the text a move stays put and does not run out of range.
    EXPECT_EQ(tb::nextCharacterBoundary(text, text.size()), text.size());
    EXPECT_EQ(tb::previousCharacterBoundary(text, 0), 0);
}

TEST(TextBoundaries, words_move_to_the_next_end_and_the_previous_start_across_paragraphs)
{
    // Words lie at 0-5, 7-10, 11-16, 20-24 and 25-29, ends exclusive. The break is at 17, and
    // punctuation and spaces are passed over.
    const QString text = QStringLiteral("Hello, big world.\n  next line");
    struct Case {
        const char* name;
        qsizetype from;
        qsizetype nextEnd;
        qsizetype previousStart;
    };
    const std::vector<Case> cases = {
        { "start of text", 0, 5, 0 },
        { "inside Hello", 2, 5, 0 },
        { "after the comma", 6, 10, 0 },
        { "inside world", 13, 16, 11 },
        { "after the full stop", 17, 24, 11 }, // crosses the break to "next"
        { "start of the second line", 18, 24, 11 },
        { "end of text", 29, 29, 25 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tb::nextWordEnd(text, c.from), c.nextEnd);
        EXPECT_EQ(tb::previousWordStart(text, c.from), c.previousStart);
    }
}

TEST(TextBoundaries, a_double_click_selects_a_word_a_run_of_spaces_or_the_last_word_of_a_line)
{
    // The two spaces at 3 and 4 form one range. The break at 8 belongs to no word, so the lookup
    // there falls back to "two".
    const QString text = QStringLiteral("one  two\nx");
    EXPECT_EQ(tb::wordRange(text, 1), TextRange(0, 3));
    EXPECT_EQ(tb::wordRange(text, 3), TextRange(3, 2));
    EXPECT_EQ(tb::wordRange(text, 6), TextRange(5, 3));
    EXPECT_EQ(tb::wordRange(text, 8), TextRange(5, 3)); // at the break: the line's last word
    EXPECT_EQ(tb::wordRange(QStringLiteral("a\n\nb"), 2), TextRange(2, 1)); // an empty line: its break
}
