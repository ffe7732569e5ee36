// The highlighted form of FTS snippets and the search-string builders.

#include "core/services/Search/QMSearchIndex.h"

#include <gtest/gtest.h>

TEST(QMSearchIndexStringsTest, the_current_word_becomes_a_prefix_term)
{
    const struct {
        const char* text;
        qsizetype position;
        const char* expected;
    } cases[] = {
        { "new yo", 6, "new yo*" }, // at the end
        { "new yo", 3, "new* yo" }, // before a space
        { "new yo", 4, "new yo" }, // after the space
        { "new yo", 2, "new yo" }, // inside a word
        { "new yo", 0, "new yo" },
        { "new yo", 99, "new yo*" }, // clamped to the end
        { "new\nyo", 3, "new*\nyo" },
        { "", 0, "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " @" << c.position);
        EXPECT_EQ(QMSearchIndex::stringByAppendingPrefixCharToCurrentTokenInSearchString(
                      QString::fromUtf8(c.text), c.position),
            QString::fromUtf8(c.expected));
    }
}

TEST(QMSearchIndexStringsTest, every_word_outside_quotes_becomes_a_prefix_term)
{
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        { "big \"red car\" now", "big* \"red car\" now*" },
        { "one two", "one* two*" },
        { "star*", "star**" },
        { "\"only a phrase\"", "\"only a phrase\"" },
        { "a  b ", "a*  b* " },
        { "", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(QMSearchIndex::stringByAppendingPrefixCharToTokensInSearchString(QString::fromUtf8(c.text)),
            QString::fromUtf8(c.expected));
    }
}

TEST(QMSearchIndexStringsTest, snippets_lose_blank_lines_escapes_and_markers)
{
    const platform::AttributedString snippet = QMSearchIndex::snippetFromResult(
        QStringLiteral("…first <_fts_match_>word</_fts_match_>\n\n\\*not bold\\* and "
                       "<_fts_match_>two</_fts_match_> <_fts_match_>more</_fts_match_>…"));
    EXPECT_EQ(snippet.string(), QStringLiteral("…first word\n*not bold* and two more…"));
    QList<platform::TextRange> ranges;
    snippet.enumerateAttribute(QMSearchHighlightAttributeName, platform::TextRange(0, snippet.length()),
        platform::EnumerationOptions::Forward, [&](const QVariant& value, platform::TextRange range, bool&) {
            if (value.toBool())
                ranges.append(range);
        });
    EXPECT_EQ(ranges, (QList<platform::TextRange> { { 7, 4 }, { 27, 3 }, { 31, 4 } }));

    // A marked run does not reach over a line break.
    const platform::AttributedString split = QMSearchIndex::snippetFromResult(
        QStringLiteral("<_fts_match_>a\nb</_fts_match_> <_fts_match_>c</_fts_match_>"));
    EXPECT_EQ(split.string(), QStringLiteral("<_fts_match_>a\nb</_fts_match_> c"));
    EXPECT_TRUE(split.containsAttribute(QMSearchHighlightAttributeName, platform::TextRange(split.length() - 1, 1)));
    EXPECT_FALSE(split.containsAttribute(QMSearchHighlightAttributeName, platform::TextRange(0, split.length() - 1)));

    EXPECT_EQ(QMSearchIndex::snippetFromResult(QString()).length(), 0);
    EXPECT_EQ(QMSearchIndex::snippetFromResult(QStringLiteral("\n\nplain\n")).string(), QStringLiteral("plain"));
}
