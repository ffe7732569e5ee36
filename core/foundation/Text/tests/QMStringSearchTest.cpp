// String search: occurrences never overlap, UTF-16 positions, the stop flag, and prefixes and
// suffixes at a location.
#include "core/foundation/Text/QMStringSearch.h"

#include <gtest/gtest.h>

#include <QList>

namespace {

// Checks the search functions by turning their callbacks into lists: the helper appends each
// reported range in the order it arrives, and the tests compare that list with the expected one.
// It raises the stop flag once the list holds stopAfter ranges; the default of -1 equals no list
// size, so the walk then runs to its end. The last test checks text just before or after a
// location and needs no helper.
QList<QMRange> occurrences(const QString& text, const QString& target, unsigned options, int stopAfter = -1)
{
    QList<QMRange> found;
    enumerateOccurrencesOfString(text, target, options, [&](QMRange range, bool& stop) {
        found.append(range);
        if (found.size() == stopAfter)
            stop = true;
    });
    return found;
}

} // namespace

TEST(QMStringSearch, occurrences_never_overlap_and_follow_search_order)
{
    // An anchored search must match at the start and then right where the last match ended: "abab"
    // gives 0 and 2, while the "x" in "xab" stops it at once. Backwards, "aaaa" is cut from the
    // end, so 2 comes before 0.
    const struct {
        const char* text;
        const char* target;
        unsigned options;
        QList<QMRange> expected;
    } cases[] = {
        { "aaaa", "aa", 0, { { 0, 2 }, { 2, 2 } } },
        { "aaaaa", "aa", 0, { { 0, 2 }, { 2, 2 } } },
        { "abXab", "ab", QMBackwardsSearch, { { 3, 2 }, { 0, 2 } } },
        { "aaaa", "aa", QMBackwardsSearch, { { 2, 2 }, { 0, 2 } } },
        { "Ab ab AB", "ab", QMCaseInsensitiveSearch, { { 0, 2 }, { 3, 2 }, { 6, 2 } } },
        { "Ab ab AB", "ab", 0, { { 3, 2 } } },
        { "abab", "ab", QMAnchoredSearch, { { 0, 2 }, { 2, 2 } } },
        { "xab", "ab", QMAnchoredSearch, {} },
        { "abc", "", 0, {} },
        { "", "a", 0, {} },
        { "ab", "abc", 0, {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ(occurrences(QString::fromUtf8(c.text), QString::fromUtf8(c.target), c.options), c.expected)
            << c.text << " / " << c.target;
}

TEST(QMStringSearch, positions_count_utf16_units)
{
    // Each emoji is a surrogate pair, so the units are 0-1, x at 2, 3-4 and x at 5.
    const QString text = QStringLiteral("\U0001F600x\U0001F600x");
    EXPECT_EQ(occurrences(text, QStringLiteral("x"), 0), (QList<QMRange> { { 2, 1 }, { 5, 1 } }));
}

TEST(QMStringSearch, stop_flag_ends_the_walk)
{
    EXPECT_EQ(occurrences(QStringLiteral("a a a"), QStringLiteral("a"), 0, 1), (QList<QMRange> { { 0, 1 } }));
    EXPECT_EQ(occurrences(QStringLiteral("a a a"), QStringLiteral("a"), QMBackwardsSearch, 2),
        (QList<QMRange> { { 4, 1 }, { 2, 1 } }));
    int calls = 0;
    // This call leaves out the options and never touches the flag, so all three matches arrive.
    enumerateOccurrencesOfString(QStringLiteral("aaa"), QStringLiteral("a"), [&](QMRange, bool&) { ++calls; });
    EXPECT_EQ(calls, 3);
}

TEST(QMStringSearch, prefix_before_and_suffix_after_location)
{
    // The text has 12 units, so 12 is a valid location at its very end and 13 is not, even for an
    // empty part.
    const QString text = QStringLiteral("see http://x");
    const struct {
        const char* part;
        qint64 location;
        bool prefix;
        bool suffix;
    } cases[] = {
        { "see ", 4, true, false }, { "http", 4, false, true }, { "http", 8, true, false }, { "http", 9, false, false },
        { "see ", 3, false, false }, // location shorter than the prefix
        { "x", 12, true, false }, { "x", 11, false, true }, { "x", 13, false, false }, // past the end
        { "", 12, true, true }, { "", 13, false, false }, { "s", -1, false, false }, { "s", QMNotFound, false, false },
        { "SEE ", 4, false, false }, // exact comparison
    };
    for (const auto& c : cases) {
        const QString part = QString::fromUtf8(c.part);
        EXPECT_EQ(hasPrefixBeforeLocation(text, part, c.location), c.prefix) << c.part << " @" << c.location;
        EXPECT_EQ(hasSuffixAfterLocation(text, part, c.location), c.suffix) << c.part << " @" << c.location;
    }
}
