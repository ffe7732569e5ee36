// Matching texts against plain-word searches without the index: the same entries as the index's
// own lookup finds, and the strings left to the index.

#include "core/services/Search/QMSearchIndex.h"
#include "core/services/Search/QMSearchTermMatcher.h"

#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QDir>

#include <algorithm>
#include <memory>

namespace {

// One entry as the three columns a search can hit. The same UTF-8 strings are written to the index
// and handed to the matcher, so a difference in results comes from the matching and not from the
// data.
struct MatcherRow {
    const char* uuid;
    const char* text;
    const char* address;
};

// Accents and case, apostrophes, joined words, CJK, German sharp s, digits
// and underscores, identifiers and addresses that match where texts do not.
const MatcherRow kMatcherRows[] = {
    { "E01", "Café au lait with Ana", "" },
    { "E02", "CAFE NOIR", "12 Main Street" },
    { "E03", "caféine and naïve résumé", "" },
    { "E04", "l'été dernier à Montréal", "" },
    { "E05", "O'Brien's walk in the park", "100% Organic Lane" },
    { "E06", "東京タワーに行った", "" },
    { "E07", "東京", "" },
    { "E08", "Straße und strasse", "" },
    { "E09", "it's 100% done_ok, twenty-two e-mails", "" },
    { "E10", "# Title words\nand the body below", "" },
    { "A7F3C0DE-0000-4000-8000-00000000000B", "nothing at all", "" },
    { "E12", "Ånge ÖL œuvre", "Tübingen" },
};

// Each query here must be one the matcher accepts, since the comparison test asserts that. Some
// reach a row through one column only: "a7*" hits just an identifier, and "12*" and "tü*" just an
// address.
std::vector<QString> matcherQueries()
{
    std::vector<QString> queries;
    for (const char* query : { "caf*", "CAFÉ", "cafe", "ca*", "c*", "l'*", "l*", "été", "ete*", "o'b*", "o*", "東*",
             "東京", "東京タ*", "str*", "straße", "strasse", "100*", "1*", "do*", "done_o*", "d*", "tw*", "twenty-t*",
             "e-m*", "e*", "w* a*", "wa* t*", "a7*", "a*", "12*", "m*", "t*", "ti*", "title", "bo* ti*", "ån*", "a* ö*",
             "tü*", "œ*", "oe*", "x*", "  walk  ", "walk*,", "-walk", "ana's", "it's", "its" })
        queries.push_back(QString::fromUtf8(query));
    return queries;
}

class QMSearchTermMatcherTest : public ::testing::Test {
protected:
    // The file is prepared before the index is opened on it. A failed assertion here keeps the
    // test body from running, so no test compares against a half-filled index.
    void SetUp() override
    {
        const QString path = QDir(testsupport::makeScratchDirectory(QStringLiteral("search-term-matcher")))
                                 .filePath(QStringLiteral("fts.db"));
        (void)QMSearchIndex::prepareIndexAtFileURL(path);
        index = std::make_unique<QMSearchIndex>(path);
        ASSERT_TRUE(index->openAndReturnError().ok());
        for (const MatcherRow& row : kMatcherRows) {
            ASSERT_TRUE(index->updateEntryWithID(QString::fromUtf8(row.uuid), QString::fromUtf8(row.text),
                QString::fromUtf8(row.address), std::nullopt));
        }
    }

    std::unique_ptr<QMSearchIndex> index;
};

TEST_F(QMSearchTermMatcherTest, texts_identifiers_and_addresses_match_as_the_index_finds_them)
{
    // Counts the queries that found at least one row, so that two empty lists agreeing everywhere
    // cannot pass as success.
    int matchedSomewhere = 0;
    for (const QString& query : matcherQueries()) {
        SCOPED_TRACE(query.toStdString());
        const std::optional<QMSearchTermMatcher> matcher = QMSearchTermMatcher::forSearchString(query);
        ASSERT_TRUE(matcher.has_value());
        QStringList found = index->uuidsForSearchString(query);
        // An empty list could also come from a failed query, so the error state is checked before
        // the list is compared.
        ASSERT_FALSE(index->indexHadError());
        // Both lists are sorted because the index's order is not under test, and the table's order
        // is not sorted either: the identifier starting with "A7" is its eleventh row.
        std::sort(found.begin(), found.end());
        QStringList matched;
        for (const MatcherRow& row : kMatcherRows) {
            // Each column is asked separately and has to hold all the terms by itself. Joining the
            // three strings would let a row match with its terms spread over them.
            if (matcher->matchesEveryTerm(QByteArray(row.text)) || matcher->matchesEveryTerm(QByteArray(row.uuid))
                || matcher->matchesEveryTerm(QByteArray(row.address)))
                matched.append(QString::fromUtf8(row.uuid));
        }
        std::sort(matched.begin(), matched.end());
        EXPECT_EQ(matched, found);
        matchedSomewhere += found.isEmpty() ? 0 : 1;
    }
    // The table means something only when most searches find rows.
    EXPECT_GE(matchedSomewhere * 4, int(matcherQueries().size()) * 3);
}

TEST_F(QMSearchTermMatcherTest, every_term_must_be_in_one_column)
{
    // "walk" is in the text of E05 and "organic" in its address: the index
    // matches each column on its own.
    const std::optional<QMSearchTermMatcher> matcher
        = QMSearchTermMatcher::forSearchString(QStringLiteral("walk org*"));
    // Stops the test before an empty optional is dereferenced below.
    ASSERT_TRUE(matcher.has_value());
    EXPECT_TRUE(index->uuidsForSearchString(QStringLiteral("walk org*")).isEmpty());
    EXPECT_FALSE(matcher->matchesEveryTerm("O'Brien's walk in the park"));
    EXPECT_FALSE(matcher->matchesEveryTerm("100% Organic Lane"));
    // The query itself can match: "organ" begins with "org" and "walk" stands in the same string,
    // so the refusals above come from the split over columns.
    EXPECT_TRUE(matcher->matchesEveryTerm("walk to the organ"));
}

TEST(QMSearchTermMatcherSyntax, strings_with_more_than_plain_words_are_left_to_the_index)
{
    // Phrases, operators, groups, column filters and "^" need the index's query syntax. The last
    // four strings hold no word to match. Both kinds give an empty optional instead of a matcher
    // that finds nothing.
    for (const char* query : { "\"walk in\"", "walk OR run", "walk AND run", "NOT walk", "walk NEAR run", "t*AND x",
             "(walk)", "text:walk", "^walk", "", "   ", "*", "%%" }) {
        SCOPED_TRACE(query);
        EXPECT_FALSE(QMSearchTermMatcher::forSearchString(QString::fromUtf8(query)).has_value());
    }
}

TEST(QMSearchTermMatcherSyntax, a_prefix_of_one_or_two_letters_is_short)
{
    // One short prefix among the terms is enough, as in "walking t*", while "t" without a star is
    // a whole word and does not count. Length is in characters, not bytes: "Ça" is three bytes of
    // UTF-8 but two letters, so it is still short.
    const struct {
        const char* query;
        bool shortPrefix;
    } cases[] = { { "t*", true }, { "wa*", true }, { "wal*", false }, { "walking", false }, { "walking t*", true },
        { "東*", true },
        // Read as the tokenizer splits it: "東京", then the prefix "タ".
        { "東京タ*", true }, { "Ça*", true }, { "t", false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        const std::optional<QMSearchTermMatcher> matcher
            = QMSearchTermMatcher::forSearchString(QString::fromUtf8(c.query));
        ASSERT_TRUE(matcher.has_value());
        EXPECT_EQ(matcher->hasPrefixOfAtMost(2), c.shortPrefix);
    }
}

} // namespace
