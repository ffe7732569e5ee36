// The entry search: index hits resolved into entries and metadata objects,
// places by the beginning of their address or locality, journal
// restriction, user text that is not valid query syntax, a closed index and
// cancellation.

#include "QMEntrySearchFixture.h"

#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/entities/Places/Records/QMNamedRegion.h"
#include "core/entities/Tags/QMTag.h"

#include <algorithm>

using QMEntrySearchOperationTest = QMEntrySearchFixture;

// Each query reaches the entries by a different route, and with no journal set both result lists
// must be the same. E2 is from March and E1 from January, hence E2 first.
TEST_F(QMEntrySearchOperationTest, entry_hits_come_newest_first_from_text_identifier_and_address)
{
    const struct {
        const char* query;
        QStringList expected;
    } cases[] = {
        { "garden", { "E2", "E1" } }, // text, newest first
        { "gard*", { "E2", "E1" } }, // prefix query
        { "GARDEN", { "E2", "E1" } }, // case ignored by the index
        { "E3", { "E3" } }, // entry identifier
        { "organic", { "E3" } }, // address
        { "party garden", { "E2" } }, // every word must match
        { "unknown", {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        auto op = search(QString::fromUtf8(c.query));
        EXPECT_EQ(uuids(op->allEntriesResults()), c.expected);
        EXPECT_EQ(uuids(op->entryResults()), c.expected);
    }
}

TEST_F(QMEntrySearchOperationTest, user_text_that_is_not_query_syntax_gives_no_hits_and_harms_nothing)
{
    // "garden OR" holds a word that does have hits, so its empty result shows that a broken
    // expression is not cut down to its valid part.
    const char* queries[]
        = { "", "   ", "\"open", "AND", "garden OR", "NEAR(", "a:b", "x'); DROP TABLE entries; --", "*", "_" };
    for (const char* query : queries) {
        SCOPED_TRACE(query);
        auto op = search(QString::fromUtf8(query));
        EXPECT_TRUE(op->allEntriesResults().isEmpty());
        EXPECT_TRUE(op->entryResults().isEmpty());
        EXPECT_TRUE(op->unmappedMetadataResults().isEmpty());
        EXPECT_TRUE(op->metadataResults().isEmpty());
    }
    // Each query started; an expression SQLite refuses only ended its list.
    bool hadError = true;
    indexQueue->inSearchIndex([&](QMSearchIndex* index) { hadError = index && index->indexHadError(); });
    EXPECT_FALSE(hadError);
    // Punctuation around a word is no part of it: these find the words as written.
    for (const char* query : { "it's", "100%" }) {
        SCOPED_TRACE(query);
        EXPECT_EQ(uuids(search(QString::fromUtf8(query))->allEntriesResults()), QStringList { "E3" });
    }
    // The index still answers, with every row in place.
    EXPECT_EQ(uuids(search(QStringLiteral("garden"))->allEntriesResults()), (QStringList { "E2", "E1" }));
    // Metadata rows are checked as well as entry rows, since the queries above ran against both.
    EXPECT_EQ(search(QStringLiteral("travel"))->unmappedMetadataResults().size(), 1);
}

TEST_F(QMEntrySearchOperationTest, journal_restricts_entry_results_but_not_all_entries)
{
    // E1 is in Work and E2 in Home. The restriction shortens entryResults, while allEntriesResults
    // keeps both.
    auto op = search(QStringLiteral("garden"), journals.value(QStringLiteral("Work")));
    EXPECT_EQ(uuids(op->entryResults()), QStringList { "E1" });
    EXPECT_EQ(uuids(op->allEntriesResults()), (QStringList { "E2", "E1" }));

    // A journal of another context is looked up here by identifier.
    auto other = store->newPrivateContext();
    QMJournal* homeElsewhere = nullptr;
    other->performAndWait([&] { homeElsewhere = QMJournal::existingJournalWithName(QStringLiteral("Home"), *other); });
    ASSERT_NE(homeElsewhere, nullptr);
    op = search(QStringLiteral("garden"), homeElsewhere);
    ASSERT_EQ(op->entryResults().size(), 1);
    // Compares pointers: the result must be the main context's own object, not a copy of the entry
    // registered in some other context.
    EXPECT_EQ(op->entryResults().first(), entries.value(QStringLiteral("E2")));
}

// Checks what can be seen at the moment the page is reported, and then that the finished lists
// begin with that same page.
TEST_F(QMEntrySearchOperationTest, the_first_page_is_reported_before_the_whole_lists)
{
    // E5 (newest, Work) joins the garden entries.
    indexQueue->inSearchIndex([](QMSearchIndex* index) {
        ASSERT_NE(index, nullptr);
        ASSERT_TRUE(
            index->updateEntryWithID(QStringLiteral("E5"), QStringLiteral("garden again"), QString(), std::nullopt));
    });
    const struct {
        const char* journal;
        int pageSize;
        QStringList shown;
    } cases[] = {
        { nullptr, 1, { "E5", "E2", "E1" } },
        { nullptr, 2, { "E5", "E2", "E1" } },
        { nullptr, 10, { "E5", "E2", "E1" } },
        { "Work", 1, { "E5", "E1" } },
        { "Work", 5, { "E5", "E1" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.journal ? c.journal : "all") << " / " << c.pageSize);
        auto op = std::make_shared<QMEntrySearchOperation>(QStringLiteral("garden"), context(), *indexQueue);
        op->setJournal(c.journal ? journals.value(QString::fromUtf8(c.journal)) : nullptr);
        op->setPageSize(c.pageSize);
        int reports = 0;
        // The block copies the page as identifiers; the objects are looked up after the run, on
        // the test's thread, which the main context belongs to.
        QList<platform::ManagedObjectID> pageAtReport;
        QStringList identifiersAtReport;
        qsizetype wholeListsAtReport = -1;
        op->setFirstPageBlock([&] {
            ++reports;
            pageAtReport = op->firstPage();
            identifiersAtReport = op->firstPageIdentifiers();
            // A sum of 0 means that neither whole list had been filled when the page was reported.
            wholeListsAtReport = op->entryResultIDs().size() + op->allEntriesResultIDs().size();
        });
        runToEnd(op);
        EXPECT_EQ(reports, 1);
        QList<QMEntry*> firstPage;
        // An identifier that leads to no entry is skipped here, so the page comes out short and
        // the comparison below fails.
        for (const platform::ManagedObjectID& id : pageAtReport)
            if (auto* entry = dynamic_cast<QMEntry*>(context().objectWithID(id)))
                firstPage.append(entry);
        EXPECT_EQ(uuids(firstPage), c.shown.mid(0, c.pageSize));
        // The page's identifiers, in its order, are known when it is reported.
        EXPECT_EQ(identifiersAtReport, c.shown.mid(0, c.pageSize));
        EXPECT_EQ(wholeListsAtReport, 0) << "the first page comes before the whole lists";
        EXPECT_EQ(uuids(op->entryResults()), c.shown);
        EXPECT_EQ(uuids(op->allEntriesResults()), (QStringList { "E5", "E2", "E1" }));
        EXPECT_EQ(op->firstPage(), op->entryResultIDs().mid(0, c.pageSize));
    }
}

// The search is kept to Work although the photo's entry, E2, is in Home. The attachment names its
// entry directly, so the journal does not filter it out.
TEST_F(QMEntrySearchOperationTest, attachment_hit_appends_its_entry_whatever_the_journal)
{
    const QString identifier = QStringLiteral("abcdef0123456789abcdef0123456789");
    auto op = search(identifier, journals.value(QStringLiteral("Work")));
    ASSERT_EQ(op->metadataResults().size(), 1);
    auto* photo = dynamic_cast<QMPhoto*>(op->metadataResults().first());
    ASSERT_NE(photo, nullptr);
    // The text searched for is in lower case and the stored identifier in upper case.
    EXPECT_EQ(photo->identifier(), identifier.toUpper());
    EXPECT_EQ(uuids(op->entryResults()), QStringList { "E2" });
    // This list holds hits on entries themselves. An entry reached through its attachment is added
    // to entryResults alone.
    EXPECT_TRUE(op->allEntriesResults().isEmpty());
    // The attachment's entry is on the first page, with its identifier.
    EXPECT_EQ(op->firstPageIdentifiers(), QStringList { "E2" });

    // An attachment without an entry names nothing.
    op = search(QStringLiteral("00000000000000000000000000000000"));
    // The hit itself is still reported. The photo has no entry to lead to, so it is left out of
    // the mapped objects.
    EXPECT_EQ(op->unmappedMetadataResults().size(), 1);
    EXPECT_TRUE(op->metadataResults().isEmpty());
    EXPECT_TRUE(op->entryResults().isEmpty());
}

TEST_F(QMEntrySearchOperationTest, tag_journal_and_place_hits_name_their_objects)
{
    // The index has one "travel" row and the store two tags that differ from it in case: one hit
    // becomes two objects, and Travelling is not among them.
    auto op = search(QStringLiteral("travel"));
    ASSERT_EQ(op->unmappedMetadataResults(),
        (QList<QMSearchMetadataResult> { { QStringLiteral("travel"), kQMSearchIndexMetadataTypeTag } }));
    QStringList tagNames;
    for (platform::ManagedObject* object : op->metadataResults()) {
        auto* tag = dynamic_cast<QMTag*>(object);
        ASSERT_NE(tag, nullptr);
        tagNames.append(tag->name());
    }
    // Sorted because the order of the tags is not part of the check. "TRAVEL" comes first, as R is
    // less than r.
    tagNames.sort();
    EXPECT_EQ(tagNames, (QStringList { "TRAVEL", "Travel" }));

    op = search(QStringLiteral("work"));
    ASSERT_EQ(op->metadataResults().size(), 1);
    EXPECT_EQ(op->metadataResults().first(), journals.value(QStringLiteral("Work")));

    op = search(QStringLiteral("secret"));
    // The one unmapped result shows that the index did find the name, so the empty list below
    // comes from the journal being hidden and not from a miss.
    EXPECT_EQ(op->unmappedMetadataResults().size(), 1);
    EXPECT_TRUE(op->metadataResults().isEmpty()) << "a hidden journal is never shown";

    // The index row is "cafe central" and the region is named "Café Central", so getting from one
    // to the other must ignore case and accents.
    op = search(QStringLiteral("cafe"));
    ASSERT_EQ(op->metadataResults().size(), 1);
    auto* region = dynamic_cast<QMNamedRegion*>(op->metadataResults().first());
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(region->name(), QStringLiteral("Café Central"));

    op = search(QStringLiteral("nowhere"));
    EXPECT_EQ(op->unmappedMetadataResults().size(), 1);
    EXPECT_TRUE(op->metadataResults().isEmpty());
}

TEST_F(QMEntrySearchOperationTest, places_begin_with_the_text_once_per_distinct_text)
{
    // The near misses matter most. "Main" must give Mainz but not "12 Main Street", where the word
    // is not at the beginning. "10_" would match "100% Organic Lane" if the underscore stood for
    // any character.
    const struct {
        const char* query;
        QStringList addresses;
        QStringList cities;
    } cases[] = {
        { "12 Main*", { "12 Main Street" }, {} }, // "*" dropped; two places, one address text
        { "mun", {}, { "Munich", "München" } }, // case and diacritics ignored
        { "MÜN*", {}, { "Munich", "München" } }, { "Main", {}, { "Mainz" } }, // a place without address is skipped
        { "100%", { "100% Organic Lane" }, {} }, // "%" is literal
        { "10_", {}, {} }, // "_" is literal
        { "O'F", {}, { "O'Fallon" } }, { "Street", {}, {} }, // beginning only
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        auto op = search(QString::fromUtf8(c.query));
        EXPECT_EQ(texts(op->addresses(), true), c.addresses);
        EXPECT_EQ(texts(op->cities(), false), c.cities);
    }
}

// Places are read from the store, so they must not depend on the index being open.
TEST_F(QMEntrySearchOperationTest, closed_index_gives_no_hits_but_places_still_come)
{
    indexQueue->close();
    bool sawIndex = true;
    // A closed queue still runs the block, with a null index. Starting from true shows that the
    // block ran and really got null.
    indexQueue->inSearchIndex([&](QMSearchIndex* index) { sawIndex = index != nullptr; });
    EXPECT_FALSE(sawIndex);
    auto op = search(QStringLiteral("12*"));
    EXPECT_TRUE(op->allEntriesResults().isEmpty());
    EXPECT_TRUE(op->unmappedMetadataResults().isEmpty());
    EXPECT_EQ(texts(op->addresses(), true), QStringList { "12 Main Street" });
}

namespace {

// Cancels itself as soon as the index hits are in.
class CancelAfterIndexOperation : public QMEntrySearchOperation {
public:
    using QMEntrySearchOperation::QMEntrySearchOperation;
    // The base call comes first, so the hits are kept; the cancel then falls between the index's
    // answer and the work that turns hits into objects. The operation calls this itself during its
    // run.
    void setUnmappedMetadataResults(const QList<QMSearchMetadataResult>& results) override
    {
        QMEntrySearchOperation::setUnmappedMetadataResults(results);
        cancel();
    }
};

} // namespace

TEST_F(QMEntrySearchOperationTest, cancellation_leaves_the_results_empty)
{
    // An uncancelled run first shows that "12*" does give entries, a metadata hit and an address.
    // Without it the empty lists below could simply mean that nothing matched.
    auto complete = search(QStringLiteral("12*"));
    ASSERT_EQ(uuids(complete->allEntriesResults()), (QStringList { "E2", "E1" }));
    ASSERT_EQ(complete->unmappedMetadataResults().size(), 1);
    ASSERT_EQ(complete->addresses().size(), 1);

    auto before = std::make_shared<QMEntrySearchOperation>(QStringLiteral("12*"), context(), *indexQueue);
    // Cancelled before it is queued, the operation must still reach its finished state, or
    // runToEnd fails on its time limit.
    before->cancel();
    runToEnd(before);
    EXPECT_TRUE(before->allEntriesResults().isEmpty());
    EXPECT_TRUE(before->unmappedMetadataResults().isEmpty());
    EXPECT_TRUE(before->addresses().isEmpty());

    auto after = std::make_shared<CancelAfterIndexOperation>(QStringLiteral("12*"), context(), *indexQueue);
    runToEnd(after);
    // The one hit proves that the cancel came after the index had answered, so the lists checked
    // next were stopped on the way and not left unasked for.
    EXPECT_EQ(after->unmappedMetadataResults().size(), 1);
    EXPECT_TRUE(after->allEntriesResults().isEmpty());
    EXPECT_TRUE(after->entryResults().isEmpty());
    EXPECT_TRUE(after->addresses().isEmpty());
    EXPECT_TRUE(after->cities().isEmpty());
    EXPECT_TRUE(after->metadataResults().isEmpty());
}

TEST_F(QMEntrySearchOperationTest, deleted_journal_leaves_only_attachment_entries)
{
    // Made in one context, deleted from the store through another: the main
    // context cannot find it any more.
    auto maker = store->newPrivateContext();
    QMJournal* gone = nullptr;
    maker->performAndWait([&] {
        gone = QMJournal::insertInManagedObjectContext(maker.get());
        gone->setName(QStringLiteral("Gone"));
        QMTestStore::save(*maker);
    });
    // The deletion goes through a second context, so `gone` is still a usable object in its own
    // context while the store no longer has the journal.
    auto remover = store->newPrivateContext();
    remover->performAndWait([&] {
        QMJournal* doomed = QMJournal::existingJournalWithName(QStringLiteral("Gone"), *remover);
        ASSERT_NE(doomed, nullptr);
        remover->deleteObject(doomed);
        QMTestStore::save(*remover);
    });

    // A journal that cannot be found must let no entry through. Treating it as no restriction
    // would give E2 and E1 here.
    EXPECT_TRUE(search(QStringLiteral("garden"), gone)->entryResults().isEmpty());
    // The photo's entry is added whatever the journal, so it comes even when the journal is gone.
    auto op = search(QStringLiteral("abcdef0123456789abcdef0123456789"), gone);
    EXPECT_EQ(uuids(op->entryResults()), QStringList { "E2" });
    EXPECT_TRUE(op->allEntriesResults().isEmpty());
}

TEST_F(QMEntrySearchOperationTest, first_page_and_whole_list_agree_across_many_entries)
{
    // 1,500 newer entries, M0000 the newest, alternating Work and Home; a
    // block of 40 shares one date. The first page comes from the newest few
    // hundred rows when they hold it, so hits sit on both sides of that end;
    // a journal's share of more than a thousand hits is found apart from
    // that of fewer.
    constexpr int kCount = 1500;
    constexpr int kTiesFrom = 240;
    constexpr int kTiesTo = 280;
    // Padded to four digits, so sorting by name gives the same order as sorting by number.
    const auto name = [](int i) { return QStringLiteral("M%1").arg(i, 4, 10, QLatin1Char('0')); };
    const QDateTime newest(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC);
    auto& ctx = context();
    for (int i = 0; i < kCount; ++i) {
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&ctx);
        entry->setUuid(name(i));
        entry->setJournal(journals.value(i % 2 ? QStringLiteral("Home") : QStringLiteral("Work")));
        // Entries 240 to 279 all take age 240, and 280 goes back to its own number, so dates never
        // get newer as the number grows.
        const int age = i >= kTiesFrom && i < kTiesTo ? kTiesFrom : i;
        entry->setNormalizedGMTDate(newest.addSecs(-60 * age));
    }
    QMTestStore::save(ctx);
    // "meadow" has 1,500 hits and "reed" 500. "brook" has five, M0299 to M1499 in steps of 300,
    // all in Home. "heron" has just the two oldest. "stone" has M0005 and the thirty entries from
    // 250 to 279, which share one date.
    const auto wordsOf = [](int i) {
        QStringList words { QStringLiteral("meadow") };
        if (i % 300 == 299)
            words.append(QStringLiteral("brook"));
        if (i >= 1498)
            words.append(QStringLiteral("heron"));
        if ((i >= 250 && i < kTiesTo) || i == 5)
            words.append(QStringLiteral("stone"));
        // More hits than a slice of the newest rows holds, but few of them.
        if (i % 3 == 0)
            words.append(QStringLiteral("reed"));
        return words;
    };
    // "brook" in Work has no hits at all, yet the first page must still be reported once, as an
    // empty page.
    const struct {
        const char* word;
        const char* journal;
        int pageSize;
    } cases[] = {
        { "meadow", nullptr, 1 },
        { "meadow", nullptr, 50 },
        { "meadow", "Work", 50 },
        { "meadow", "Home", 700 },
        { "brook", nullptr, 2 },
        { "brook", nullptr, 50 },
        { "brook", "Work", 5 },
        { "heron", nullptr, 1 },
        { "heron", "Home", 5 },
        { "stone", nullptr, 3 },
        { "stone", nullptr, 20 },
        { "stone", "Work", 8 },
        { "reed", nullptr, 50 },
        { "reed", "Home", 40 },
        { "reed", "Work", 120 },
    };
    // Rows written without the entries' dates (by an older writer) are
    // ordered by the store; with them, by the index.
    for (const bool dated : { false, true }) {
        indexQueue->inSearchIndex([&](QMSearchIndex* index) {
            ASSERT_NE(index, nullptr);
            for (int i = 0; i < kCount; ++i) {
                const int age = i >= kTiesFrom && i < kTiesTo ? kTiesFrom : i;
                ASSERT_TRUE(index->updateEntryWithID(name(i), wordsOf(i).join(QLatin1Char(' ')), QString(),
                    std::nullopt, nullptr, std::nullopt,
                    dated ? std::optional<QDateTime>(newest.addSecs(-60 * age)) : std::nullopt));
            }
        });
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.word << " / " << (c.journal ? c.journal : "all") << " / " << c.pageSize
                                            << (dated ? " / dated" : " / undated"));
            const QString word = QString::fromUtf8(c.word);
            const QString journal = c.journal ? QString::fromUtf8(c.journal) : QString();
            QStringList expected;
            for (int i = 0; i < kCount; ++i) {
                // Odd numbers are in Home. For Home the left side is true and asks for an odd
                // number; for Work it is false and asks for an even one.
                const bool inJournal = journal.isEmpty() || (journal == QLatin1String("Home")) == bool(i % 2);
                if (inJournal && wordsOf(i).contains(word))
                    expected.append(name(i));
            }
            auto op = std::make_shared<QMEntrySearchOperation>(word, context(), *indexQueue);
            op->setJournal(c.journal ? journals.value(journal) : nullptr);
            op->setPageSize(c.pageSize);
            int reports = 0;
            qsizetype wholeListsAtReport = -1;
            op->setFirstPageBlock([&] {
                ++reports;
                wholeListsAtReport = op->entryResultIDs().size() + op->allEntriesResultIDs().size();
            });
            runToEnd(op);
            EXPECT_EQ(reports, 1);
            EXPECT_EQ(wholeListsAtReport, 0);

            const QList<QMEntry*> shown = op->entryResults();
            // A set drops duplicates, so equal sizes mean that no entry is listed twice.
            QStringList shownNames = uuids(shown);
            EXPECT_EQ(QSet<QString>(shownNames.cbegin(), shownNames.cend()).size(), shownNames.size())
                << "each hit once";
            for (qsizetype i = 1; i < shown.size(); ++i)
                EXPECT_GE(shown.at(i - 1)->normalizedGMTDate(), shown.at(i)->normalizedGMTDate()) << "newest first";
            EXPECT_EQ(op->firstPage(), op->entryResultIDs().mid(0, c.pageSize));
            // The page is full unless there are fewer hits than it could hold: "heron" in Home
            // with a page of 5 gives one entry.
            EXPECT_EQ(op->firstPage().size(), std::min<qsizetype>(c.pageSize, expected.size()));
            // Equal dates may come in any order; all other hits in date order.
            std::sort(shownNames.begin(), shownNames.end());
            EXPECT_EQ(shownNames, expected);
            // "stone" is let off the exact order, as nearly all its hits share a date. The other
            // words must match `expected` position by position.
            if (word != QLatin1String("stone")) {
                EXPECT_EQ(uuids(shown), expected);
            }
            // Built without the journal, since this list must hold the matches of every journal
            // even when the search names one.
            QStringList everyJournal = uuids(op->allEntriesResults());
            std::sort(everyJournal.begin(), everyJournal.end());
            QStringList expectedEverywhere;
            for (int i = 0; i < kCount; ++i)
                if (wordsOf(i).contains(word))
                    expectedEverywhere.append(name(i));
            EXPECT_EQ(everyJournal, expectedEverywhere);
            // With dates in the index and no journal to check, the store is needed just to look up
            // the page's own entries. "brook" with a page of 50 reads 5 rows, and "meadow" with
            // the same page reads 50 of its 1,500.
            if (dated && !c.journal) {
                // One look-up of the page's entries, whether 2 or 1,500 match.
                const QMEntrySearchOperation::StoreReads reads = op->firstPageStoreReads();
                EXPECT_EQ(reads.fetches, 1);
                EXPECT_EQ(reads.rows, std::min<qsizetype>(c.pageSize, expected.size()));
            }
        }
    }
}
