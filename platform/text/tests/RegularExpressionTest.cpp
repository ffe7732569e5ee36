// Regular expressions: compiling once, bad patterns, UTF-16 offsets, region bounds, enumerating
// matches, escaping, and threads.
#include "platform/text/RegularExpression.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using platform::RegularExpression;
using platform::TextCheckingResult;
using platform::TextRange;

namespace {

// Writes a match as "location+length" for each range, the whole match first and then the capture
// groups, so that one string comparison checks them all. A group that took no part is "-" and a
// missing match is "none": (b+)(x)? on "abbbc" gives "1+3 1+3 -".
QString describeMatch(const std::optional<TextCheckingResult>& match)
{
    if (!match)
        return QStringLiteral("none");
    QStringList parts;
    for (qsizetype i = 0; i < match->numberOfRanges(); ++i) {
        const TextRange r = match->rangeAt(i);
        // An unset group has no usable location, so it must be tested before its numbers are
        // printed.
        parts << (r.isNotFound() ? QStringLiteral("-") : QStringLiteral("%1+%2").arg(r.location).arg(r.length));
    }
    return parts.join(QLatin1Char(' '));
}

} // namespace

// A pattern that fails to compile leaves an object that can still be used: it reports its error
// and every query on it simply finds nothing.
TEST(RegularExpression, compiles_once_and_reports_bad_patterns)
{
    const RegularExpression good(QStringLiteral("(a)(b)?"));
    EXPECT_TRUE(good.isValid());
    // The count comes from the pattern, not from a match, so the optional (b)? is included and the
    // whole match is not.
    EXPECT_EQ(good.numberOfCaptureGroups(), 2);
    const RegularExpression bad(QStringLiteral("(unclosed"));
    EXPECT_FALSE(bad.isValid());
    EXPECT_FALSE(bad.errorString().isEmpty());
    // The text contains "unclosed", so a result here would mean the broken pattern was matched in
    // some reduced form.
    EXPECT_FALSE(bad.firstMatch(QStringLiteral("unclosed")).has_value());
    EXPECT_EQ(bad.numberOfMatches(QStringLiteral("x"), 0, TextRange(0, 1)), 0);
}

// Positions are UTF-16 offsets: text after a character outside the BMP
// lands two units further on.
TEST(RegularExpression, match_table_in_utf16_offsets)
{
    // The options here belong to the pattern and go to the constructor; the matching options of
    // the next table are passed with each search.
    struct Case {
        const char* pattern;
        RegularExpression::Options options;
        QString text;
        TextRange range;
        const char* expected;
    };
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // two UTF-16 units
    // In the emoji row the two surrogates take offsets 0 and 1, so a, b and c are at 2, 3 and 4,
    // and the match is "4+1". In the IgnoreMetacharacters row the dot is literal, so "abc" at 0 is
    // passed over and "a.c" at 4 is found. Where a row expects "none", the neighbouring row with
    // the matching option shows that the text itself can match.
    const Case cases[] = {
        { "(b+)(x)?", 0, QStringLiteral("abbbc"), TextRange(0, 5), "1+3 1+3 -" },
        { "c", 0, emoji + QStringLiteral("abc"), TextRange(0, 5), "4+1" },
        { "B", RegularExpression::CaseInsensitive, QStringLiteral("abc"), TextRange(0, 3), "1+1" },
        { "a.b", 0, QStringLiteral("a\nb"), TextRange(0, 3), "none" },
        { "a.b", RegularExpression::DotMatchesLineSeparators, QStringLiteral("a\nb"), TextRange(0, 3), "0+3" },
        { "^b", 0, QStringLiteral("a\nb"), TextRange(0, 3), "none" },
        { "^b", RegularExpression::AnchorsMatchLines, QStringLiteral("a\nb"), TextRange(0, 3), "2+1" },
        { "a.c", RegularExpression::IgnoreMetacharacters, QStringLiteral("abc a.c"), TextRange(0, 7), "4+3" },
        // The search range is clipped to the string.
        { "c", 0, QStringLiteral("abc"), TextRange(1, 100), "2+1" },
        { "a", 0, QStringLiteral("abc"), TextRange(1, 2), "none" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        const RegularExpression regex(QString::fromUtf8(c.pattern), c.options);
        // A pattern that failed to compile would also yield "none" and let some rows pass for the
        // wrong reason.
        ASSERT_TRUE(regex.isValid()) << regex.errorString().toStdString();
        EXPECT_EQ(describeMatch(regex.firstMatch(c.text, 0, c.range)), QString::fromUtf8(c.expected));
    }
}

// The bounds of the search range: opaque and anchoring by default, each
// switchable. The auto-styler asks whether a paragraph's text up to the
// caret ends with some syntax, with the caret in the middle of the string.
TEST(RegularExpression, region_bounds_table)
{
    struct Case {
        const char* name;
        const char* pattern;
        const char* text;
        TextRange range;
        RegularExpression::MatchingOptions options;
        const char* expected;
    };
    // The look-behind (?<![^\n\f]) holds where no character other than a line feed or form feed
    // comes before. In "x## more" with range 1+2, opaque bounds hide the x, so "##" matches at 1.
    // With transparent bounds the x rules out position 1, and the first # rules out position 2, so
    // nothing matches. Every reported offset counts from the start of the string, not of the
    // range: ^b in the range 1+1 gives "1+1".
    const Case cases[] = {
        { "dollar matches at the range end", "(#+)$", "## more", TextRange(0, 2), 0, "0+2 0+2" },
        { "without anchoring bounds dollar needs the text end", "(#+)$", "## more", TextRange(0, 2),
            RegularExpression::WithoutAnchoringBounds, "none" },
        { "opaque look-behind sees nothing before the range", "(?<![^\\n\\f])(#+)$", "x## more", TextRange(1, 2), 0,
            "1+2 1+2" },
        { "transparent look-behind sees the letter", "(?<![^\\n\\f])(#+)$", "x## more", TextRange(1, 2),
            RegularExpression::WithTransparentBounds, "none" },
        { "opaque look-ahead sees nothing after the range", "ab(?!c)", "abc", TextRange(0, 2), 0, "0+2" },
        { "transparent look-ahead sees the c", "ab(?!c)", "abc", TextRange(0, 2),
            RegularExpression::WithTransparentBounds, "none" },
        { "caret matches at the range start", "^b", "ab", TextRange(1, 1), 0, "1+1" },
        { "anchored must start at the range start", "b", "ab", TextRange(0, 2), RegularExpression::Anchored, "none" },
        { "anchored at the start", "a", "ab", TextRange(0, 2), RegularExpression::Anchored, "0+1" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RegularExpression regex(QString::fromUtf8(c.pattern));
        ASSERT_TRUE(regex.isValid());
        // The range and bounds are arguments of each search, so one compiled pattern can be used
        // for many regions.
        EXPECT_EQ(describeMatch(regex.firstMatch(QString::fromUtf8(c.text), c.options, c.range)),
            QString::fromUtf8(c.expected));
    }
}

TEST(RegularExpression, enumerates_all_matches_and_stops_on_request)
{
    const RegularExpression regex(QStringLiteral("[0-9]+"));
    const QString text = QStringLiteral("a1 b22 c333 d4444");
    QStringList found;
    // The ranges are offsets into the searched string, so mid takes the matched text out directly.
    for (const TextCheckingResult& match : regex.matches(text, 0, TextRange(0, text.size())))
        found << text.mid(match.range().location, match.range().length);
    EXPECT_EQ(found,
        (QStringList { QStringLiteral("1"), QStringLiteral("22"), QStringLiteral("333"), QStringLiteral("4444") }));
    // The range covers offsets 3 to 10, "b22 c333", which leaves out "1" before it and "4444"
    // after it.
    EXPECT_EQ(regex.numberOfMatches(text, 0, TextRange(3, 8)), 2); // "22", "333"

    int visits = 0;
    regex.enumerateMatches(text, 0, TextRange(0, text.size()), [&](const TextCheckingResult&, bool& stop) {
        ++visits;
        // Setting stop ends the enumeration after the current match, so the third and fourth
        // numbers are not visited.
        stop = visits == 2;
    });
    EXPECT_EQ(visits, 2);

    // Empty matches advance instead of repeating.
    const RegularExpression empty(QStringLiteral("x*"));
    // x* matches nothing at 0, at 1 and at the end of the text, 2, which makes three. Without the
    // advance the search would stay at 0 forever.
    EXPECT_EQ(empty.numberOfMatches(QStringLiteral("ab"), 0, TextRange(0, 2)), 3);
    // Anchored enumeration stops at the first gap.
    EXPECT_EQ(regex.numberOfMatches(QStringLiteral("12a34"), RegularExpression::Anchored, TextRange(0, 5)), 1);
    const RegularExpression digit(QStringLiteral("[0-9]"));
    // Each match must begin where the last one ended, so 1, 2 and 3 count and the 4 behind the "a"
    // does not.
    EXPECT_EQ(digit.numberOfMatches(QStringLiteral("123a4"), RegularExpression::Anchored, TextRange(0, 5)), 3);
}

TEST(RegularExpression, escaped_pattern_matches_literally)
{
    // Besides the usual metacharacters this holds \E, which would end a \Q...\E quotation early if
    // the escaping merely wrapped the text in one.
    const QString literal = QStringLiteral("a.b*(c)[d]\\E$ /x");
    const RegularExpression regex(RegularExpression::escapedPattern(literal));
    ASSERT_TRUE(regex.isValid()) << regex.errorString().toStdString();
    const QString text = QStringLiteral("zz") + literal;
    // The two leading letters move the match to 2, and its length must be that of the whole
    // literal, 16 units.
    EXPECT_EQ(describeMatch(regex.firstMatch(text)), QStringLiteral("2+%1").arg(literal.size()));
    // An X in place of the dot would match if the dot had been left as a metacharacter.
    EXPECT_FALSE(regex.firstMatch(QStringLiteral("aXb*(c)[d]\\E$ /x")).has_value());
}

// One compiled expression shared by several threads gives every thread the
// same answers (each match runs on its own clone).
TEST(RegularExpression, one_expression_serves_several_threads)
{
    const RegularExpression regex(QStringLiteral("(\\w+)@(\\w+)"));
    const QString text = QStringLiteral("x ann@host y bob@site z");
    // Atomic because all four threads may add to it; the result is checked once, on the main
    // thread.
    std::atomic<int> wrong { 0 };
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The lambda captures the expression, the text and the counter by reference, which holds
        // only because the threads are joined before these locals go out of scope.
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                const QList<TextCheckingResult> all = regex.matches(text, 0, TextRange(0, text.size()));
                // The size is tested first, so all[1] is not read when a match is missing. Group 1
                // of the second match is "bob", at 13 with length 3.
                if (all.size() != 2 || all[1].rangeAt(1) != TextRange(13, 3))
                    ++wrong;
            }
        });
    }
    // Destroying a thread that is still joinable ends the program, and the counter is final only
    // after all threads have finished.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}
