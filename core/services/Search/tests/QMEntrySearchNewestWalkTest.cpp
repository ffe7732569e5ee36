// A short prefix's first page of entries found among the index's newest rows: the same rows in the
// same order as the index's whole read gives, shown before any term list is read.

#include "QMEntrySearchFixture.h"
#include "QMSearchStatementTrace.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/services/Search/QMSearchMaintainer.h"

#include "platform/objectstore/sql/SQLiteConnection.h"

#include <algorithm>
#include <optional>

namespace {

// The statements the index's connection runs while it lives.
class IndexStatements {
public:
    // Attaches the trace from inside the index's queue, where the connection can be reached. With
    // a closed index the assertion leaves the block, m_trace stays empty and the readers below
    // give -1 and an empty list.
    explicit IndexStatements(QMSearchIndexQueue& queue)
        : m_queue(queue)
    {
        m_queue.inSearchIndex([this](QMSearchIndex* index) {
            ASSERT_NE(index, nullptr);
            m_trace.emplace(index->database()->handle());
        });
    }
    // The trace is taken off inside the queue as well, so no other block is using the connection
    // at that moment.
    ~IndexStatements()
    {
        m_queue.inSearchIndex([this](QMSearchIndex*) { m_trace.reset(); });
    }
    IndexStatements(const IndexStatements&) = delete;
    IndexStatements& operator=(const IndexStatements&) = delete;

    // The -1 keeps a missing trace apart from a count of no reads, so a check for 0 cannot pass by
    // accident.
    int termListReads() const { return m_trace ? m_trace->termListReads() : -1; }
    QStringList sql() const { return m_trace ? m_trace->sql() : QStringList(); }

private:
    // Held by reference and used again by the destructor, so the queue must outlive this object.
    QMSearchIndexQueue& m_queue;
    std::optional<QMSearchStatementTrace> m_trace;
};

// The texts are borrowed pointers. Names built at run time need an owner that lives as long as the
// rows do.
struct WalkEntry {
    const char* uuid;
    const char* journal;
    // Minutes before the newest date; equal values share a date.
    int age;
    // Stored in the entry. The index gets what searchTextForEntry makes of that entry, not this
    // string itself.
    const char* markdown;
    // Goes into the index row alone; the stored entry gets no location.
    const char* address = "";
};

// What a search showed first and what it read before showing it.
struct WalkedSearch {
    QStringList firstPage;
    QStringList results;
    // Stays -1 when the first page block never runs, which fails both the check for 0 and the
    // check for more than 0.
    int termListReadsBeforePage = -1;
    // What the index's connection ran before the page was shown.
    QStringList statementsBeforePage;
    // Counted over the whole run, so it includes the reads made before the page.
    int termListReads = -1;
    QMEntrySearchOperation::StoreReads reads;
};

// Starts each test with no entry rows in the index. addEntries() fills store and index together
// and records the rows in journalOf, wholeRead() gives the order to expect, and runSearch()
// reports what a real search showed and read. forgetIndexedEntries() lets one test go through
// several corpora in turn.
class QMEntrySearchNewestWalkTest : public QMEntrySearchFixture {
protected:
    void SetUp() override
    {
        // The base set-up must come first, as it makes the queue and the rows removed here. E5 is
        // not in the list because the fixture gives it no row.
        QMEntrySearchFixture::SetUp();
        // The fixture's rows carry no dates; the tests' rows do.
        indexQueue->inSearchIndex([](QMSearchIndex* index) {
            for (const char* uuid : { "E1", "E2", "E3", "E4" })
                ASSERT_TRUE(index->deleteEntryWithID(QString::fromUtf8(uuid)));
        });
    }

    // Stores the entries and indexes each with its search text and date.
    // Those named in `undated` are indexed without their dates, as an older
    // writer left them.
    QList<QMEntry*> addEntries(const std::vector<WalkEntry>& rows, const QStringList& undated = {})
    {
        const QDateTime newest(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC);
        auto& ctx = context();
        QList<QMEntry*> added;
        for (const WalkEntry& row : rows) {
            QMEntry* entry = QMEntry::insertInManagedObjectContext(&ctx);
            entry->setUuid(QString::fromUtf8(row.uuid));
            entry->setJournal(journals.value(QString::fromUtf8(row.journal)));
            // Ages are minutes: age 5 is 11:55 on the newest day.
            entry->setNormalizedGMTDate(newest.addSecs(-60 * row.age));
            entry->setMarkdownText(QString::fromUtf8(row.markdown));
            journalOf.insert(QString::fromUtf8(row.uuid), QString::fromUtf8(row.journal));
            added.append(entry);
        }
        // Saved before indexing, because a search reads the entries from the store and not from
        // this context's unsaved changes.
        QMTestStore::save(ctx);
        // All rows go in with one transaction, so SQLite commits once and not once for each of
        // 2,000 rows. A failed assertion inside leaves just the inner block, so the transaction's
        // own status is checked too.
        indexQueue->inSearchIndex([&](QMSearchIndex* index) {
            ASSERT_TRUE(index
                            ->performInTransaction([&] {
                                // `added` and `rows` run in step: item i of one was made from item
                                // i of the other.
                                for (qsizetype i = 0; i < added.size(); ++i) {
                                    ASSERT_TRUE(index->updateEntryWithID(added.at(i)->uuid(),
                                        QMSearchMaintainer::searchTextForEntry(*added.at(i)),
                                        QString::fromUtf8(rows.at(i).address), std::nullopt, nullptr, std::nullopt,
                                        undated.contains(added.at(i)->uuid())
                                            ? std::nullopt
                                            : std::optional(added.at(i)->normalizedGMTDate())));
                                }
                            })
                            .ok());
        });
        return added;
    }

    // Takes the rows of the entries added so far out of the index; the
    // entries stay in the store.
    void forgetIndexedEntries()
    {
        indexQueue->inSearchIndex([&](QMSearchIndex* index) {
            for (auto it = journalOf.cbegin(); it != journalOf.cend(); ++it)
                ASSERT_TRUE(index->deleteEntryWithID(it.key()));
        });
        // Emptied with the index, so the map again names just the rows that are there. On the
        // first call it is empty already and nothing is deleted.
        journalOf.clear();
    }

    // The index's whole read of `query`, kept to the journal when one is named.
    QStringList wholeRead(const QString& query, const QString& journal)
    {
        // Gives the expected list straight from the index, without the operation under test. An
        // identifier missing from journalOf has an empty journal name and so drops out when a
        // journal is asked for.
        QStringList listed;
        indexQueue->inSearchIndex([&](QMSearchIndex* index) {
            const QMSearchIndex::NewestFirst found = index->entryIDsNewestFirst(query);
            for (const QString& uuid : found.entryIDs) {
                if (journal.isEmpty() || journalOf.value(uuid) == journal)
                    listed.append(uuid);
            }
        });
        return listed;
    }

    WalkedSearch runSearch(const QString& query, const QString& journal, int pageSize)
    {
        WalkedSearch seen;
        // Made before the search is queued, so the trace sees the run's statements from the first
        // one on.
        IndexStatements statements(*indexQueue);
        auto op = std::make_shared<QMEntrySearchOperation>(query, context(), *indexQueue);
        op->setJournal(journal.isEmpty() ? nullptr : journals.value(journal));
        op->setPageSize(pageSize);
        // The counts are copied while the page is being reported. The run then goes on to read
        // every match, so the same counts taken after the end could not tell what came before the
        // page.
        op->setFirstPageBlock([&] {
            seen.termListReadsBeforePage = statements.termListReads();
            seen.statementsBeforePage = statements.sql();
        });
        runToEnd(op);
        seen.termListReads = statements.termListReads();
        seen.firstPage = op->firstPageIdentifiers();
        for (QMEntry* entry : op->entryResults())
            seen.results.append(entry->uuid());
        seen.reads = op->firstPageStoreReads();
        return seen;
    }

    // How the index's connection would run `sql`, a step a line.
    QString queryPlan(const QString& sql)
    {
        QStringList steps;
        indexQueue->inSearchIndex([&](QMSearchIndex* index) {
            sqlite3_stmt* plan = nullptr;
            // Prepared with length -1, SQLite reads up to the closing NUL, which QByteArray
            // provides. The statement is never run for its rows; just its plan is stepped through.
            const QByteArray explained = "EXPLAIN QUERY PLAN " + sql.toUtf8();
            ASSERT_EQ(
                sqlite3_prepare_v2(index->database()->handle(), explained.constData(), -1, &plan, nullptr), SQLITE_OK);
            // Column 3 of EXPLAIN QUERY PLAN is the readable text of a step, such as a scan, an
            // index search or a temporary sort.
            while (sqlite3_step(plan) == SQLITE_ROW)
                steps.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(plan, 3))));
            sqlite3_finalize(plan);
        });
        return steps.join(QLatin1Char('\n'));
    }

    // Identifier to journal name, for the entries these tests have in the index now.
    QHash<QString, QString> journalOf;
};

} // namespace

// One corpus, its searches, and whether each may take its page from the
// newest rows.
struct WalkCase {
    // A trailing "*" asks for a prefix. A null journal below means all journals.
    const char* query;
    const char* journal;
    int pageSize;
    // True asks for a page shown before any term list is read, false for one shown after at least
    // one such read. The page itself must be the same either way.
    bool walks;
};
struct WalkCorpus {
    const char* name;
    std::vector<WalkEntry> entries;
    std::vector<WalkCase> cases;
    // Entries whose text changes in the store after it was indexed.
    std::vector<std::pair<const char*, const char*>> changedTexts = {};
    // Entries indexed without a date: the store orders the matches.
    QStringList undated = {};
};

TEST_F(QMEntrySearchNewestWalkTest, the_walked_first_page_is_the_first_page_of_the_whole_read)
{
    // Entries 2 to 9 share age 5 and two in three say "today at ten". For "t*" the newest match is
    // Q02, followed by Q03, Q05, Q06, Q08 and Q09 with one date, so a page of 3 is cut inside the
    // tie and must still follow the whole read's order.
    std::vector<WalkEntry> ties;
    for (int i = 0; i < 14; ++i) {
        static const char* const names[]
            = { "Q01", "Q02", "Q03", "Q04", "Q05", "Q06", "Q07", "Q08", "Q09", "Q10", "Q11", "Q12", "Q13", "Q14" };
        ties.push_back(
            { names[i], i % 2 ? "Home" : "Work", i >= 2 && i < 10 ? 5 : i, i % 3 ? "today at ten" : "sunny day" });
    }
    // Home holds J18 to J20, the three oldest of 20 matches. A page of 3 for Home is therefore
    // expected to need the index's read, while one for Work is not.
    std::vector<WalkEntry> fewAtHome;
    for (int i = 0; i < 20; ++i) {
        static const char* const names[] = { "J01", "J02", "J03", "J04", "J05", "J06", "J07", "J08", "J09", "J10",
            "J11", "J12", "J13", "J14", "J15", "J16", "J17", "J18", "J19", "J20" };
        fewAtHome.push_back({ names[i], i >= 17 ? "Home" : "Work", i, "walking again" });
    }
    // Several corpora turn on one row. C05 is the sole match of "it*" and the fifth newest row: a
    // page of 2 comes from the newest rows, a page of 1 does not. TX1 is found by its identifier
    // and N01 by its address. D01 is indexed as "quiet day" but stored as "today and tomorrow", so
    // stored text alone would put it first, where the index's answer is D02, D03. U01 has no date
    // in the index, yet the store makes it the newest.
    const WalkCorpus corpora[] = {
        { "accents and case",
            { { "A01", "Work", 0, "Café au lait" }, { "A02", "Home", 1, "CAFE noir" }, { "A03", "Work", 2, "caféine" },
                { "A04", "Home", 3, "Ça va bien" }, { "A05", "Work", 4, "nothing here" },
                { "A06", "Home", 5, "Cabin weekend" }, { "A07", "Work", 6, "çà et là" },
                { "A08", "Home", 7, "the CAT sat" }, { "A09", "Work", 8, "quiet" }, { "A10", "Home", 9, "cave" } },
            { { "ca*", nullptr, 3, true }, { "c*", nullptr, 2, true }, { "ÇA*", nullptr, 3, true },
                { "ca*", "Home", 2, true }, { "cafe", nullptr, 2, false } } },
        { "equal dates", ties,
            { { "t*", nullptr, 3, true }, { "t*", nullptr, 5, true }, { "s*", nullptr, 2, true },
                { "to*", "Home", 2, true } } },
        { "a word in the title or the body",
            { { "B01", "Work", 0, "# Travel plans\nwe fly tomorrow" },
                { "B02", "Home", 1, "# Notes\nthe tram was late" }, { "B03", "Work", 2, "# Quiet\nnothing" },
                { "B04", "Home", 3, "# Train\n" }, { "B05", "Work", 4, "trip" },
                { "B06", "Home", 5, "# Walk\nno trams" } },
            { { "tr*", nullptr, 2, true }, { "t*", nullptr, 3, true }, { "tra*", nullptr, 2, false },
                { "no* tr*", nullptr, 2, true } } },
        { "CJK and apostrophes",
            { { "C01", "Work", 0, "東京タワー" }, { "C02", "Home", 1, "l'été" }, { "C03", "Work", 2, "o'clock news" },
                { "C04", "Home", 3, "東北の旅" }, { "C05", "Work", 4, "it's late" }, { "C06", "Home", 5, "l'hiver" },
                { "C07", "Work", 6, "京都" } },
            { { "東*", nullptr, 2, true }, { "o*", nullptr, 2, true }, { "it*", nullptr, 2, true },
                { "it*", nullptr, 1, false }, { "l*", nullptr, 2, true } } },
        { "identifiers and addresses",
            { { "N01", "Work", 0, "quiet", "Tower Road" }, { "N02", "Home", 1, "nothing" },
                { "TX1", "Work", 2, "morning" }, { "N04", "Home", 3, "tea time" }, { "N05", "Work", 4, "noon" } },
            { { "t*", nullptr, 2, true }, { "to*", nullptr, 1, true }, { "tx*", nullptr, 1, true } } },
        { "a journal with few of the matches", fewAtHome,
            { { "wa*", "Home", 3, false }, { "wa*", "Work", 3, true }, { "wa*", nullptr, 3, true } } },
        { "a text changed since it was indexed",
            { { "D01", "Work", 0, "quiet day" }, { "D02", "Home", 1, "today" }, { "D03", "Work", 2, "tomorrow" },
                { "D04", "Home", 3, "tonight" } },
            { { "t*", nullptr, 2, false } }, { { "D01", "today and tomorrow" } } },
        { "a row indexed without its date",
            { { "U01", "Work", 0, "today" }, { "U02", "Home", 1, "tomorrow" }, { "U03", "Work", 2, "tonight" },
                { "U04", "Home", 3, "quiet" } },
            { { "t*", nullptr, 2, false }, { "to*", "Work", 1, false } }, {}, { QStringLiteral("U01") } },
    };
    for (const WalkCorpus& corpus : corpora) {
        SCOPED_TRACE(corpus.name);
        // The last corpus's rows must go first, or they would mix with the newest rows of this
        // one.
        forgetIndexedEntries();
        const QList<QMEntry*> added = addEntries(corpus.entries, corpus.undated);
        // Changes the store after indexing and leaves the index row alone, so the two disagree
        // about the word.
        for (const auto& [uuid, text] : corpus.changedTexts) {
            for (QMEntry* entry : added) {
                if (entry->uuid() == QString::fromUtf8(uuid))
                    entry->setMarkdownText(QString::fromUtf8(text));
            }
        }
        QMTestStore::save(context());
        for (const WalkCase& c : corpus.cases) {
            SCOPED_TRACE(
                testing::Message() << c.query << " / " << (c.journal ? c.journal : "all") << " / " << c.pageSize);
            const QString query = QString::fromUtf8(c.query);
            const QString journal = c.journal ? QString::fromUtf8(c.journal) : QString();
            QStringList expected = wholeRead(query, journal);
            // The index cannot place a row without a date, so the expected list is put in order by
            // age instead. An unknown identifier gets -1, sorts first and makes the comparison
            // fail.
            if (!corpus.undated.isEmpty()) {
                const auto ageOf = [&](const QString& uuid) {
                    for (const WalkEntry& entry : corpus.entries) {
                        if (QString::fromUtf8(entry.uuid) == uuid)
                            return entry.age;
                    }
                    return -1;
                };
                std::sort(expected.begin(), expected.end(),
                    [&](const QString& a, const QString& b) { return ageOf(a) < ageOf(b); });
            }
            ASSERT_FALSE(expected.isEmpty()) << "a case that finds nothing shows no page";
            const WalkedSearch seen = runSearch(query, journal, c.pageSize);
            // mid() stops at the end of the list, so a page larger than the number of matches is
            // expected to hold all of them.
            EXPECT_EQ(seen.firstPage, expected.mid(0, c.pageSize));
            EXPECT_EQ(seen.results, expected);
            if (c.walks) {
                EXPECT_EQ(seen.termListReadsBeforePage, 0) << "the page came from the newest rows";
                // Shows that the page was found by reading entry texts, and that the 0 above does
                // not just mean nothing was read.
                EXPECT_GT(seen.reads.textRows, 0);
            } else {
                EXPECT_GT(seen.termListReadsBeforePage, 0) << "the page came from the index's read";
            }
        }
    }
}

TEST_F(QMEntrySearchNewestWalkTest, a_prefix_of_nearly_every_entry_shows_its_page_after_two_pages_of_rows)
{
    // Nine entries in ten hold a word beginning with "t".
    constexpr int kCount = 2000;
    constexpr int kPage = 50;
    // Owns the bytes the rows point to, so it is filled first and lives to the end of the test.
    std::vector<QByteArray> names;
    for (int i = 0; i < kCount; ++i)
        names.push_back(QStringLiteral("K%1").arg(i, 4, 10, QLatin1Char('0')).toUtf8());
    std::vector<WalkEntry> rows;
    // Each tenth entry, K0009, K0019 and so on, has no word in "t": 200 of 2,000, which leaves
    // 1,800 matches.
    for (int i = 0; i < kCount; ++i)
        rows.push_back({ names[size_t(i)].constData(), "Work", i, i % 10 == 9 ? "quiet morning" : "today was warm" });
    addEntries(rows);
    const QStringList expected = wholeRead(QStringLiteral("t*"), QString());
    ASSERT_EQ(expected.size(), kCount / 10 * 9);

    const WalkedSearch seen = runSearch(QStringLiteral("t*"), QString(), kPage);
    EXPECT_EQ(seen.termListReadsBeforePage, 0);
    // The newest rows come from the dates' index: a sort of every row's date
    // made the first key's page miss the next key on a large journal.
    int rowListings = 0;
    for (const QString& sql : seen.statementsBeforePage) {
        if (!sql.contains(QLatin1String("FROM entry_rows")))
            continue;
        ++rowListings;
        const QString plan = queryPlan(sql);
        // SQLite names a temporary B-tree in the plan when it has to sort, which is the sign that
        // rows did not arrive in date order from an index.
        EXPECT_FALSE(plan.contains(QLatin1String("TEMP B-TREE"))) << qPrintable(sql) << "\n" << qPrintable(plan);
        for (const QString& step : plan.split(QLatin1Char('\n'))) {
            // A scan that goes through an index is accepted; one over the bare table is not.
            EXPECT_FALSE(step.startsWith(QLatin1String("SCAN entry_rows")) && !step.contains(QLatin1String("INDEX")))
                << qPrintable(sql) << "\n"
                << qPrintable(plan);
        }
    }
    // Without at least one listing the loop above would have checked nothing and passed.
    EXPECT_GE(rowListings, 1);
    // The newest 50 rows hold 45 matches, as K0009 to K0049 in steps of ten do not match. The
    // second 50 supply the missing five, so 100 rows are enough.
    EXPECT_LE(seen.reads.textRows, 2 * kPage);
    EXPECT_LE(seen.reads.fetches, 2) << "the page's entries come with their texts, a page of rows at a time";
    EXPECT_EQ(seen.firstPage, expected.mid(0, kPage));
    // Then the index's whole read, for every match.
    EXPECT_GE(seen.termListReads, 1);
    EXPECT_EQ(seen.results, expected);
}
