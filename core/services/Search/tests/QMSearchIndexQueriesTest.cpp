// Searching the index: which columns each search reads, order, identifier
// matches, snippets with their highlighted words as written.

#include "QMSearchStatementTrace.h"

#include "core/services/Search/QMSearchIndex.h"
#include "core/services/Search/QMSearchTokenizer.h"

#include "platform/objectstore/sql/SQLiteConnection.h"
#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QDir>

#include <algorithm>

#include <sqlite3.h>

namespace {

// Each test works on its own index file in a scratch directory. The index is not asked for an
// entry's text: callers hand it in when they want snippets, so the fixture keeps every added text
// in `texts` and passes it along with the search.
class QMSearchIndexQueriesTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so tests may use `index` as open
    // without checking it again.
    void SetUp() override
    {
        const QString path = QDir(testsupport::makeScratchDirectory(QStringLiteral("search-queries")))
                                 .filePath(QStringLiteral("fts.db"));
        (void)QMSearchIndex::prepareIndexAtFileURL(path);
        index = std::make_unique<QMSearchIndex>(path);
        ASSERT_TRUE(index->openAndReturnError().ok());
    }

    // `day` is a day of January 2024, so it must lie in 1 to 31 for the date to be valid; it
    // decides the place in newest-first lists. The assertion inside returns from this helper only,
    // so after a failed update the text is not recorded but the calling test goes on.
    void add(const QString& uuid, const QString& text, int day, const QString& address = QString())
    {
        ASSERT_TRUE(
            index->updateEntryWithID(uuid, text, address, QDateTime(QDate(2024, 1, day), QTime(12, 0), Qt::UTC)));
        texts.insert(uuid, text);
    }

    // The results with their snippets, made from the texts as written (the
    // store's, in the program).
    QList<QMSearchResult> results(const QString& search)
    {
        // The index calls back with the identifiers whose texts it needs, and the lambda answers
        // from `texts`.
        return index->resultsForSearchString(search, [this](const QStringList& ids) {
            QMSearchEntryTexts found;
            for (const QString& id : ids) {
                // An identifier never added is left out of the answer instead of being given a
                // null text, which `value` alone would return.
                if (texts.contains(id))
                    found.insert(id, texts.value(id));
            }
            return found;
        });
    }

    // The length is handed on as it is. -15 is also what FTS4's own snippet() uses when no length
    // is given, a negative number counting tokens per fragment; the comparison with a plain FTS4
    // table below relies on the two defaults agreeing.
    QString snippet(
        const QString& uuid, const QString& search, QList<platform::TextRange>* ranges = nullptr, int length = -15)
    {
        return index->snippetForEntryID(uuid, texts.value(uuid), search, ranges, length);
    }

    // The texts of `uuids` as written.
    QMSearchEntryTexts textsOf(const QStringList& uuids) const
    {
        // Unlike the lookup in `results`, an unknown identifier stays in the map with a null text,
        // so a test can ask for an entry that does not exist.
        QMSearchEntryTexts asked;
        for (const QString& uuid : uuids)
            asked.insert(uuid, texts.value(uuid));
        return asked;
    }

    // Keeps the order of the results, so a comparison with a list checks the ordering as well as
    // the matches.
    QStringList resultIDs(const QString& search)
    {
        QStringList ids;
        for (const QMSearchResult& result : results(search))
            ids.append(result.uuid);
        return ids;
    }

    std::unique_ptr<QMSearchIndex> index;
    QMSearchEntryTexts texts;
};

// Collects the highlighted stretches from start to end of the text. A stretch whose value is unset
// or false is passed over, since an invalid QVariant converts to false.
QList<platform::TextRange> highlightedRanges(const platform::AttributedString& text)
{
    QList<platform::TextRange> ranges;
    text.enumerateAttribute(QMSearchHighlightAttributeName, platform::TextRange(0, text.length()),
        platform::EnumerationOptions::Forward, [&](const QVariant& value, platform::TextRange r, bool&) {
            if (value.toBool())
                ranges.append(r);
        });
    return ranges;
}

} // namespace

TEST_F(QMSearchIndexQueriesTest, cafe_finds_cafe_and_the_snippet_marks_the_word_as_written)
{
    // The search word has no accent and no capital, the text has both, so a match shows that the
    // two are folded alike while the excerpt keeps the written form.
    add(QStringLiteral("E1"), QStringLiteral("Meet at the Café, then home."), 1);
    const QList<QMSearchResult> found = results(QStringLiteral("cafe"));
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].uuid, QStringLiteral("E1"));
    const platform::AttributedString& excerpt = found[0].snippet;
    EXPECT_EQ(excerpt.string(), QStringLiteral("Meet at the Café, then home."));
    // "Meet ", "at " and "the " take 5 + 3 + 4 = 12 characters, so the word starts at 12. Its
    // length is 4 in characters; counted in UTF-8 bytes it would be 5, because é takes two.
    EXPECT_EQ(highlightedRanges(excerpt), (QList<platform::TextRange> { platform::TextRange(12, 4) }));

    // The same entry by the single-snippet route, this time with accent and capitals in the search
    // string, must give the same text and range.
    QList<platform::TextRange> ranges;
    EXPECT_EQ(
        snippet(QStringLiteral("E1"), QStringLiteral("CAFÉ"), &ranges), QStringLiteral("Meet at the Café, then home."));
    EXPECT_EQ(ranges, (QList<platform::TextRange> { platform::TextRange(12, 4) }));
    // A prefix term written right after the word.
    EXPECT_EQ(index->uuidsForSearchString(QStringLiteral("caf*")), QStringList { QStringLiteral("E1") });
}

TEST_F(QMSearchIndexQueriesTest, short_search_strings_read_only_the_text)
{
    // Two entries have identifiers that could be taken for search words and texts that do not
    // contain them; the third mentions both in its text. Which entries come back therefore tells
    // which columns were read.
    add(QStringLiteral("abcd"), QStringLiteral("first"), 1);
    add(QStringLiteral("abcde"), QStringLiteral("second"), 2);
    add(QStringLiteral("E3"), QStringLiteral("abcd abcde mentioned"), 3);
    const struct {
        const char* search;
        QStringList ids;
    } cases[] = {
        { "abcd", { "E3" } }, // 4 characters: the text only
        { "abcde", { "E3", "abcde" } }, // 5: also the identifier, newest first
        { "second", { "abcde" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.search);
        EXPECT_EQ(resultIDs(QString::fromUtf8(c.search)), c.ids);
    }
    // The identifier search reads every column it names, whatever the length.
    EXPECT_EQ(index->uuidsForSearchString(QStringLiteral("abcd")).size(), 2);
}

TEST_F(QMSearchIndexQueriesTest, results_come_newest_first_with_snippets)
{
    // Added in an order that is neither by date nor its reverse, so the expected list can't come
    // from insertion order in either direction.
    add(QStringLiteral("old"), QStringLiteral("river walk"), 1);
    add(QStringLiteral("new"), QStringLiteral("river swim"), 20);
    add(QStringLiteral("mid"), QStringLiteral("a river"), 10);
    EXPECT_EQ(resultIDs(QStringLiteral("river")), (QStringList { "new", "mid", "old" }));
    EXPECT_EQ(results(QStringLiteral("river")).first().snippet.string(), QStringLiteral("river swim"));
}

TEST_F(QMSearchIndexQueriesTest, a_hyphenated_identifier_matches_only_its_entry)
{
    // The two identifiers have their first, third and fourth groups in common. A search that split
    // at the hyphens and accepted any one group would return both entries.
    const QString a = QStringLiteral("0F5E2A7C-1B2D-4E3F-9A8B-7C6D5E4F3A2B");
    const QString b = QStringLiteral("0F5E2A7C-9999-4E3F-9A8B-000000000000"); // shares groups with a
    add(a, QStringLiteral("one"), 1);
    add(b, QStringLiteral("two"), 2);
    EXPECT_EQ(index->uuidsForSearchString(a), QStringList { a });
    EXPECT_EQ(resultIDs(a), QStringList { a });
    // Identifiers match whatever the case of their letters, and the result gives the identifier as
    // it was added.
    EXPECT_EQ(index->uuidsForSearchString(a.toLower()), QStringList { a });
    QList<platform::TextRange> ranges;
    EXPECT_EQ(snippet(b, QStringLiteral("two"), &ranges), QStringLiteral("two"));
    EXPECT_EQ(ranges, (QList<platform::TextRange> { platform::TextRange(0, 3) }));
}

TEST_F(QMSearchIndexQueriesTest, match_text_stays_a_bound_value)
{
    add(QStringLiteral("E1"), QStringLiteral("plain words"), 1);
    // These strings carry SQL quoting or unbalanced match syntax. What each search returns is left
    // open; the checks after the loop are that the entry is still there and that the error flag
    // was not set.
    for (const char* search : { "x'); DROP TABLE entries; --", "' OR 1=1 --", "\"unclosed", "NEAR(", "words)" }) {
        SCOPED_TRACE(search);
        (void)index->uuidsForSearchString(QString::fromUtf8(search));
        (void)results(QString::fromUtf8(search));
        (void)index->metadataForSearchString(QString::fromUtf8(search));
    }
    EXPECT_EQ(index->uuidsForSearchString(QStringLiteral("words")), QStringList { QStringLiteral("E1") });
    EXPECT_FALSE(index->indexHadError()) << "the queries all started; a bad expression only ends its list";
}

TEST_F(QMSearchIndexQueriesTest, entry_searches_on_a_lost_table_set_the_error_flag)
{
    add(QStringLiteral("E1"), QStringLiteral("words"), 1);
    // Queries that cannot start: their tables are gone.
    ASSERT_TRUE(index->closeAndReturnError().ok());
    ASSERT_TRUE(index->openAndReturnError().ok());
    {
        // A second connection to the same file drops the tables and is gone before the searches
        // run. SQLite notices the changed schema when the first connection next uses the file, so
        // that connection's queries fail to start.
        QMSearchIndex other(index->indexFileURL());
        ASSERT_TRUE(other.openAndReturnError().ok());
        ASSERT_TRUE(other.database()->execute(QStringLiteral("DROP TABLE entries; DROP TABLE metadata")).ok());
    }
    // The order of the searches matters: the metadata search has to come while the flag is still
    // clear, because the entry search after it sets the flag.
    EXPECT_TRUE(index->metadataForSearchString(QStringLiteral("words")).isEmpty());
    EXPECT_FALSE(index->indexHadError()) << "metadata searches leave the flag alone";
    EXPECT_TRUE(index->uuidsForSearchString(QStringLiteral("words")).isEmpty());
    EXPECT_TRUE(index->indexHadError());
    EXPECT_TRUE(results(QStringLiteral("words")).isEmpty());
}

TEST_F(QMSearchIndexQueriesTest, snippet_of_an_entry_not_indexed_is_empty)
{
    add(QStringLiteral("E1"), QStringLiteral("words"), 1);
    // Starts with a range in the list, so the test also shows that a call without a snippet
    // empties the caller's list and leaves no stale highlights.
    QList<platform::TextRange> ranges { platform::TextRange(1, 1) };
    EXPECT_EQ(snippet(QStringLiteral("missing"), QStringLiteral("words"), &ranges), QString());
    EXPECT_TRUE(ranges.isEmpty());
    // The entry is indexed here but does not hold the word, and the answer is the same empty
    // string.
    EXPECT_EQ(snippet(QStringLiteral("E1"), QStringLiteral("absent"), &ranges), QString());
}

TEST_F(QMSearchIndexQueriesTest, long_entries_give_a_snippet_of_about_the_asked_length)
{
    // The words are w0 to w199 with "needle" in place of w100, far from both ends, so a short
    // excerpt has to be cut on both sides.
    QStringList words;
    for (int i = 0; i < 200; ++i)
        words.append(i == 100 ? QStringLiteral("needle") : QStringLiteral("w%1").arg(i));
    add(QStringLiteral("E1"), words.join(QLatin1Char(' ')), 1);
    QList<platform::TextRange> ranges;
    const QString shortSnippet = snippet(QStringLiteral("E1"), QStringLiteral("needle"), &ranges, -6);
    EXPECT_TRUE(shortSnippet.contains(QStringLiteral("…")));
    ASSERT_EQ(ranges.size(), 1);
    // Highlights count from the start of the excerpt, not of the entry: in the entry the word
    // begins at 390 (ten words of 3 characters and ninety of 4, spaces included), well past the
    // end of a six-token excerpt.
    EXPECT_EQ(shortSnippet.mid(ranges[0].location, ranges[0].length), QStringLiteral("needle"));
    const QString longSnippet = snippet(QStringLiteral("E1"), QStringLiteral("needle"), nullptr, 40);
    // Words here take four or five characters with their space, so some 34 tokens more give well
    // over 50 characters more. The margin leaves the exact cut open.
    EXPECT_GT(longSnippet.size(), shortSnippet.size() + 50);
}

// Snippets read only where the tokens lie, so the index finds them without
// folding the words: each must be the snippet of a plain FTS4 table holding
// the same text and folding every token.
TEST_F(QMSearchIndexQueriesTest, snippets_are_those_of_a_table_that_folds_every_token)
{
    // Most texts are repeated so that the match occurs several times and the excerpt has to choose
    // its window; the last is a single short sentence, where the whole text fits.
    const struct {
        const char* name;
        QString text;
        const char* search;
    } cases[] = {
        { "punctuation and capitals",
            QStringLiteral("I walked -- quietly -- along the Quay; the FERRY (late, again!) left at 7:45. ").repeated(4)
                + QStringLiteral("Then the ferry's horn."),
            "ferry" },
        { "a phrase", QStringLiteral("We sat by the harbour. Along the quay the boats rocked. ").repeated(5),
            "\"along the quay\"" },
        { "Turkish I forms", QStringLiteral("Işık ılık, İstanbul'da IRMAK kenarında oturduk. ").repeated(4),
            "kenarında" },
        { "marks and other scripts",
            QStringLiteral("Café au lait, naïve résumé; e\u0301te\u0301 à Paris. 雨の日 rain again. ").repeated(4),
            "cafe" },
        { "a prefix", QStringLiteral("Walking, walked, walks — the walker's walk. ").repeated(4), "walk*" },
        { "a prefix of two letters", QStringLiteral("Walking, walked, walks — the walker's walk. ").repeated(4),
            "wa*" },
        { "a prefix of one letter", QStringLiteral("Today, the tram. Later the TRAIN; toast at ten. ").repeated(4),
            "t*" },
        { "two prefixes", QStringLiteral("Café au lait, naïve résumé. Then the ferry. ").repeated(4), "ca* fe*" },
        { "too short to pack", QStringLiteral("The ferry."), "ferry" },
    };
    sqlite3* reference = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &reference), SQLITE_OK);
    // Tokenizers are registered per connection, so this has to come before the CREATE statement
    // that names it.
    ASSERT_EQ(registerQMSQLiteTokenizer(reference), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(reference, "CREATE VIRTUAL TABLE t USING fts4(text, tokenize=qmsqlite_tokenizer)", nullptr,
                  nullptr, nullptr),
        SQLITE_OK);
    int day = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The counter serves as both identifier and date: nine cases give E1 to E9 on 1 to 9
        // January.
        const QString uuid = QStringLiteral("E%1").arg(++day);
        add(uuid, c.text, day);
        // The reference table holds one text at a time, so its MATCH can only return the current
        // case. The index keeps the entries of earlier cases.
        ASSERT_EQ(sqlite3_exec(reference, "DELETE FROM t", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_stmt* statement = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(reference, "INSERT INTO t(text) VALUES(?)", -1, &statement, nullptr), SQLITE_OK);
        // The bind call takes a length in bytes, so the size must come from the UTF-8 form; the
        // accented texts are longer there than in the QString.
        const QByteArray text = c.text.toUtf8();
        sqlite3_bind_text(statement, 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        ASSERT_EQ(sqlite3_step(statement), SQLITE_DONE);
        sqlite3_finalize(statement);
        // The marks around a match are the ones `snippetFromResult` turns into the highlight
        // attribute. No length is passed, so snippet() uses its default, like the fixture's
        // helper.
        ASSERT_EQ(sqlite3_prepare_v2(reference,
                      "SELECT snippet(t, '<_fts_match_>', '</_fts_match_>', '…') FROM t WHERE t MATCH ?", -1,
                      &statement, nullptr),
            SQLITE_OK);
        // SQLITE_STATIC makes no copy, which suits a string literal that outlives the statement.
        sqlite3_bind_text(statement, 1, c.search, -1, SQLITE_STATIC);
        ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
        // The column's text belongs to the statement, so it has to be converted before the
        // statement is finalized.
        const platform::AttributedString expected = QMSearchIndex::snippetFromResult(
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))));
        sqlite3_finalize(statement);
        // Without a highlight in the reference, the range comparisons below could pass with two
        // empty lists.
        ASSERT_FALSE(highlightedRanges(expected).isEmpty());

        const QList<QMSearchResult> listed = results(QString::fromUtf8(c.search));
        // Earlier cases may match too: "ferry" in the last case also finds the first one's entry.
        // The entry is therefore looked up by identifier, not taken from the front.
        const auto found = std::find_if(
            listed.begin(), listed.end(), [&](const QMSearchResult& result) { return result.uuid == uuid; });
        ASSERT_NE(found, listed.end());
        EXPECT_EQ(found->snippet.string(), expected.string());
        EXPECT_EQ(highlightedRanges(found->snippet), highlightedRanges(expected));
        // The list of results and the single-snippet call are both held to the same reference.
        QList<platform::TextRange> ranges;
        EXPECT_EQ(snippet(uuid, QString::fromUtf8(c.search), &ranges), expected.string());
        EXPECT_EQ(ranges, highlightedRanges(expected));
    }
    sqlite3_close(reference);
}

// The popover asks for a page of snippets at once: each must be the one
// snippetForEntryID gives, and entries that have none are left out.
TEST_F(QMSearchIndexQueriesTest, snippets_of_several_entries_are_those_of_each_entry_alone)
{
    add(QStringLiteral("E1"), QStringLiteral("The ferry left late; the ferry's horn. ").repeated(6), 1);
    add(QStringLiteral("E2"), QStringLiteral("A ferry, a quay, a harbour."), 2);
    add(QStringLiteral("E3"), QStringLiteral("Nothing of boats here."), 3);
    add(QStringLiteral("E4"), QStringLiteral("Ferries and the FERRY again, *escaped* \\*ferry\\*."), 4);
    // These put 300 more entries under "ferry", so the few asked for are a small part of the
    // word's matches.
    for (int i = 0; i < 300; ++i)
        add(QStringLiteral("F%1").arg(i), QStringLiteral("another ferry day %1").arg(i), 5);
    // `found` must be in sorted order, as the keys are sorted before comparing. An asked entry
    // drops out when it is not indexed ("missing"), lacks the word (E3 for "ferry") or lacks the
    // phrase (E2 has "A ferry", not "the ferry"). "boats" is only in E3, which that case does not
    // ask for.
    const struct {
        const char* search;
        QStringList asked;
        QStringList found;
        int length;
    } cases[] = {
        { "ferry", { "E1", "E2", "E3", "E4", "missing" }, { "E1", "E2", "E4" }, -15 },
        { "ferry", { "E4", "F17", "F299" }, { "E4", "F17", "F299" }, -4 },
        { "ferr*", { "E2", "E4" }, { "E2", "E4" }, -15 },
        { "\"the ferry\"", { "E1", "E2", "E4" }, { "E1", "E4" }, 40 },
        { "boats", { "E1", "E2" }, {}, -15 },
        { "ferry", {}, {}, -15 },
    };
    for (const auto& c : cases) {
        // The length of the search string alone would not tell the cases apart, as "ferry" occurs
        // three times, so the asked identifiers are part of the trace.
        SCOPED_TRACE(testing::Message() << c.search << " / " << c.asked.join(QLatin1Char(',')).toStdString());
        const QString search = QString::fromUtf8(c.search);
        const QHash<QString, QMSearchSnippet> snippets = index->snippetsForEntryIDs(textsOf(c.asked), search, c.length);
        QStringList found = snippets.keys();
        // QHash gives its keys in no fixed order.
        found.sort();
        EXPECT_EQ(found, c.found);
        for (const QString& uuid : c.found) {
            QList<platform::TextRange> ranges;
            const QString alone = snippet(uuid, search, &ranges, c.length);
            // Makes sure the comparison is with a real excerpt, since a missing key in `snippets`
            // would also yield an empty text.
            ASSERT_FALSE(alone.isEmpty());
            EXPECT_EQ(snippets.value(uuid).text, alone) << uuid.toStdString();
            EXPECT_EQ(snippets.value(uuid).highlights, ranges) << uuid.toStdString();
        }
    }
}

// A prefix of a letter or two stands before the term lists of most words:
// a page's excerpts are made from its own texts.
TEST_F(QMSearchIndexQueriesTest, a_short_prefix_s_snippets_read_no_term_list)
{
    QStringList page;
    for (int i = 0; i < 300; ++i) {
        // `1 + i % 28` keeps the day within January: 299 gives 1 + 19 = 20.
        add(QStringLiteral("F%1").arg(i), QStringLiteral("today was warm, the ferry %1 late").arg(i), 1 + i % 28);
        // Every thirtieth entry goes on the page: F0, F30 and so on to F270, ten in all.
        if (i % 30 == 0)
            page.append(QStringLiteral("F%1").arg(i));
    }
    // Every word of the search counts: "to* fe*" is made of two-letter prefixes only and reads no
    // term list, while a whole word or a four-letter prefix does.
    const struct {
        const char* search;
        bool readsTermLists;
    } cases[] = { { "t*", false }, { "wa*", false }, { "to* fe*", false }, { "warm", true }, { "ferr*", true } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.search);
        const QString search = QString::fromUtf8(c.search);
        // Made anew for each case and before the call, so that the reads seen belong to this
        // search.
        QMSearchStatementTrace trace(index->database()->handle());
        const QHash<QString, QMSearchSnippet> snippets = index->snippetsForEntryIDs(textsOf(page), search);
        EXPECT_EQ(trace.termListReads() > 0, c.readsTermLists);
        QStringList found = snippets.keys();
        found.sort();
        QStringList asked = page;
        asked.sort();
        EXPECT_EQ(found, asked);
        for (const QString& uuid : page) {
            const QMSearchSnippet& excerpt = snippets.value(uuid);
            ASSERT_FALSE(excerpt.highlights.isEmpty()) << uuid.toStdString();
            // The entry's number is in its text, F120 having "the ferry 120 late", which ties the
            // excerpt to the text of its own entry.
            EXPECT_TRUE(excerpt.text.contains(uuid.mid(1))) << excerpt.text.toStdString();
        }
    }
}

TEST_F(QMSearchIndexQueriesTest, matches_are_listed_by_the_entries_dates_and_undated_rows_come_last)
{
    // The entry dates go forward from this day and the modification dates go back from it: E2,
    // with 9, is dated 10 March but modified on 21 February. Sorting by modification date would
    // give E4, E5, E1, E2, the exact reverse of the list expected.
    const QDateTime base(QDate(2024, 3, 1), QTime(12, 0), Qt::UTC);
    const struct {
        const char* uuid;
        const char* text;
        int day; // of the entry; 0 for none
    } rows[] = { { "E1", "tide pool", 3 }, { "E2", "tide chart", 9 }, { "E3", "no match", 20 }, { "E4", "tide", 0 },
        { "E5", "tide mill", 1 } };
    for (const auto& row : rows) {
        // The modification dates run the other way: the entry's own date lists it.
        ASSERT_TRUE(index->updateEntryWithID(QString::fromUtf8(row.uuid), QString::fromUtf8(row.text), QString(),
            base.addDays(-row.day), nullptr, std::nullopt,
            row.day ? std::optional<QDateTime>(base.addDays(row.day)) : std::nullopt));
    }
    QMSearchIndex::NewestFirst found = index->entryIDsNewestFirst(QStringLiteral("tide"));
    EXPECT_EQ(found.entryIDs, (QStringList { "E2", "E1", "E5", "E4" }));
    // Set by E4, which matches but has no date of its own, although it has a modification date.
    EXPECT_TRUE(found.undated);
    EXPECT_FALSE(found.stopped);
    found = index->entryIDsNewestFirst(QStringLiteral("pool OR chart"));
    EXPECT_EQ(found.entryIDs, (QStringList { "E2", "E1" }));
    // The flag speaks of the matches, not of the whole index: E4 is still there, but this search
    // does not reach it.
    EXPECT_FALSE(found.undated);
}

TEST_F(QMSearchIndexQueriesTest, a_search_no_longer_wanted_stops_reading_the_term_lists)
{
    // A one-letter prefix reads the term lists of every word under it
    // before the first row comes.
    ASSERT_TRUE(
        index
            ->performInTransaction([&] {
                // The words under "t" number 4109: 3000 of the form t0, 97 trams, 1009 things, and
                // "today", "the" and "tree". The transaction groups all the updates into one
                // commit.
                for (int i = 0; i < 3000; ++i) {
                    const QString text
                        = QStringLiteral("today t%1 tram%2 thing%3 the tree").arg(i).arg(i % 97).arg(i * 7919 % 1009);
                    ASSERT_TRUE(index->updateEntryWithID(QStringLiteral("E%1").arg(i), text, QString(), std::nullopt,
                        nullptr, std::nullopt, QDateTime::fromSecsSinceEpoch(i, Qt::UTC)));
                }
            })
            .ok());
    // The counts run on over the life of the index, so the cost of one search is the difference
    // between a reading before and one after.
    const QMSearchIndex::ReadCounts before = index->readCounts();
    const QMSearchIndex::NewestFirst whole = index->entryIDsNewestFirst(QStringLiteral("t*"));
    const QMSearchIndex::ReadCounts read = index->readCounts();
    ASSERT_EQ(whole.entryIDs.size(), 3000);
    EXPECT_FALSE(whole.stopped);
    const qint64 wholeRows = read.rows - before.rows;
    const qint64 wholeTicks = read.ticks - before.ticks;
    // Also gives the limit below some room: with more than 100 ticks, a tenth is at least 10.
    ASSERT_GT(wholeTicks, 100) << "the whole read is long enough to stop in";

    const struct {
        const char* when;
        int askedUntilStop; // the stop's answers before it says yes
    } cases[] = { { "at once", 0 }, { "soon after the start", 3 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        int asked = 0;
        const QMSearchIndex::ReadCounts start = index->readCounts();
        // `asked++` compares the old value, so 0 stops at the first question, and 3 answers no
        // three times and yes at the fourth.
        const QMSearchIndex::NewestFirst stopped
            = index->entryIDsNewestFirst(QStringLiteral("t*"), [&] { return asked++ >= c.askedUntilStop; });
        const QMSearchIndex::ReadCounts end = index->readCounts();
        EXPECT_TRUE(stopped.stopped);
        EXPECT_LT(stopped.entryIDs.size(), 3000);
        EXPECT_LT(end.ticks - start.ticks, wholeTicks / 10) << "of " << wholeTicks;
        // The added 1 keeps the limit above zero, so a search that read no row passes even if a
        // tenth of the whole rounds down to 0.
        EXPECT_LT(end.rows - start.rows, wholeRows / 10 + 1) << "of " << wholeRows;
    }
    // The connection searches as before once the stop is gone.
    EXPECT_EQ(index->entryIDsNewestFirst(QStringLiteral("t*")).entryIDs, whole.entryIDs);
    // A whole word, so tram50 does not count: i % 97 is 5 for 5, 102 and so on up to 2915, which
    // makes 31 entries.
    EXPECT_EQ(index->uuidsForSearchString(QStringLiteral("tram5")).size(), 31);
}
