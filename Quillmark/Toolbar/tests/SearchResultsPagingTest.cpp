// The search popover's list a page at a time: the first page before the
// count, further pages as the list scrolls (rows inserted, never a reset),
// a newer text dropping every report of the older search, and the same
// entries in the same order as the whole-list search gives.

#include "SearchPopoverFixture.h"

#include "Quillmark/Toolbar/QMXSearchResultsView.h"
#include "Quillmark/Toolbar/SearchPopoverViewController.h"

#include "core/services/Criteria/QMFilteredEntriesCriteria.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/services/Search/QMEntrySearchOperation.h"

#include "platform/dispatch/OperationQueue.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTimeZone>

#include <algorithm>

namespace {

// Thirty entries at four a page make seven full pages and a last one of two, so the paging tests
// also cross a short final page. An even journal split gives 15 entries each to Home and Work.
constexpr int kMeadowEntries = 30;
constexpr int kPageSize = 4;

// Adds thirty matching entries to the store and the search index on top of what the base fixture
// provides, then builds a controller with a small page size. Tests drive it through its text
// field, wait for the searches, and compare the rows with meadowNewestFirst. A model tester
// watches the results model throughout, so a wrongly announced insertion or reset stops the run
// even where a test checks only the contents.
class SearchResultsPagingTest : public SearchPopoverFixture {
protected:
    void SetUp() override
    {
        SearchPopoverFixture::SetUp();
        auto& ctx = context();
        // Newest first is M29 … M0; the even ones are in Home.
        for (int i = 0; i < kMeadowEntries; ++i) {
            QMEntry* entry = QMEntry::insertInManagedObjectContext(&ctx);
            entry->setUuid(QStringLiteral("M%1").arg(i));
            entry->setJournal(journals.value(i % 2 ? QStringLiteral("Work") : QStringLiteral("Home")));
            // Each entry is a day later than the one before, M0 on 1 January and M29 on 30
            // January, so the newest-first order has no ties.
            entry->setCreationDate(
                QDateTime(QDate(2023, 1, 1), QTime(8, 0), QTimeZone::utc()).addDays(i), QTimeZone::utc());
            entry->setMarkdownText(QStringLiteral("a walk across the meadow"));
            // Prepending while the dates rise leaves the list newest first, the order the rows are
            // expected in.
            meadowNewestFirst.prepend(entry->uuid());
            meadow.insert(entry->uuid(), entry);
        }
        QMTestStore::save(ctx);
        // The index is written by hand with the same text the entries hold, since the searches
        // look there for matches.
        indexQueue->inSearchIndex([&](QMSearchIndex* index) {
            ASSERT_NE(index, nullptr);
            for (const QString& uuid : meadowNewestFirst)
                ASSERT_TRUE(index->updateEntryWithID(
                    uuid, QStringLiteral("a walk across the meadow"), QString(), std::nullopt));
        });
        criteria = QMFilteredEntriesCriteria::criteriaWithContext(&context());
        controller = makeController();
        controller->setCriteria(criteria);
        // Set before any text is entered, so that the first search already runs with pages of
        // four.
        controller->setPageSize(kPageSize);
        field = controller->view()->findChild<QLineEdit*>();
        ASSERT_NE(field, nullptr);
        // In Fatal mode a breach of the item model rules aborts the process at the faulty signal,
        // rather than adding a test failure later.
        tester = std::make_unique<QAbstractItemModelTester>(
            controller->resultsModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    }
    void TearDown() override
    {
        // The tester watches a model obtained from the controller, so it goes first. The
        // controller goes before the base fixture takes down what it was built on.
        tester.reset();
        controller.reset();
        SearchPopoverFixture::TearDown();
    }

    // Keeps only the entry rows and cuts off the six characters of the prefix, so "entry:M29"
    // becomes "M29" and group rows vanish. Order is kept.
    static QStringList entryRows(const QStringList& rows)
    {
        QStringList entries;
        for (const QString& row : rows) {
            if (row.startsWith(QStringLiteral("entry:")))
                entries.append(row.mid(6));
        }
        return entries;
    }

    // The whole-list search's entries for `text` (and `journal`).
    QStringList wholeListEntries(const QString& text, QMJournal* journal)
    {
        // Runs on a queue of its own, apart from the controller's, so the expected list does not
        // come from the paging being tested.
        auto operation = std::make_shared<QMEntrySearchOperation>(text, context(), *indexQueue);
        operation->setJournal(journal);
        platform::OperationQueue queue(QStringLiteral("whole list"));
        queue.addOperation(operation);
        // Waits by processing events, up to 10 ms a round, so that work posted to this thread can
        // still run meanwhile.
        while (!operation->isFinished())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QStringList uuids;
        for (QMEntry* entry : operation->entryResults())
            uuids.append(entry->uuid());
        return uuids;
    }

    // Asks for pages as a view would, through the invalid root index, until the model says there
    // are no more. It ends only if each search's model eventually answers false.
    void fetchEverything()
    {
        QMXSearchResultsModel* model = controller->resultsModel();
        while (model->canFetchMore({}))
            model->fetchMore({});
    }

    std::shared_ptr<QMFilteredEntriesCriteria> criteria;
    std::unique_ptr<SearchPopoverViewController> controller;
    std::unique_ptr<QAbstractItemModelTester> tester;
    // Found among the children of the controller's view, so it must not be used once the
    // controller is reset.
    QLineEdit* field = nullptr;
    QStringList meadowNewestFirst;
    QHash<QString, QMEntry*> meadow;
};

TEST_F(SearchResultsPagingTest, the_first_page_comes_before_the_count_and_the_rest_follows_as_pages)
{
    // Attached before the text is set, so the reset that starts the search is counted too.
    QSignalSpy resets(controller->resultsModel(), &QAbstractItemModel::modelReset);
    QStringList firstReport;
    qint64 firstCount = 0;
    QObject::connect(controller.get(), &SearchPopoverViewController::searchResultsChanged, controller.get(), [&] {
        // Only the first report that has rows is kept; later ones would replace the state before
        // the count with the finished one.
        if (!firstReport.isEmpty())
            return;
        firstReport = rows(*controller);
        firstCount = controller->searchResults().first().group->resultCount;
    });
    field->setText(QStringLiteral("meadow"));
    waitForSearches(*controller);

    // The first report: the group without its count and one page of entries.
    ASSERT_FALSE(firstReport.isEmpty());
    // A resultCount of -1 marks a group whose matches have not been counted yet.
    EXPECT_EQ(firstCount, -1);
    EXPECT_EQ(entryRows(firstReport), meadowNewestFirst.mid(0, kPageSize));
    // Then the count; the other entries wait until the list asks for them.
    QMXSearchResultsModel* model = controller->resultsModel();
    EXPECT_EQ(controller->searchResults().first().group->resultCount, kMeadowEntries);
    EXPECT_EQ(entryRows(rows(*controller)), meadowNewestFirst.mid(0, kPageSize));
    ASSERT_TRUE(model->canFetchMore({}));
    model->fetchMore({});
    // Two pages are now shown, M29 down to M22: the new page is added after the old one and
    // repeats none of it.
    EXPECT_EQ(entryRows(rows(*controller)), meadowNewestFirst.mid(0, 2 * kPageSize));
    fetchEverything();
    EXPECT_EQ(entryRows(rows(*controller)), meadowNewestFirst);
    EXPECT_FALSE(model->canFetchMore({}));
    // One reset for the search; the pages were inserted.
    EXPECT_EQ(resets.size(), 1);
}

TEST_F(SearchResultsPagingTest, the_rows_are_those_of_the_whole_list_search_in_its_order)
{
    // With a journal chosen, the list is expected to end with a group for all entries. Its count
    // of 30 spans both journals, while the chosen journal's own group counts 15.
    const struct {
        const char* name;
        const char* text;
        const char* journal;
        QStringList trailingGroup;
    } cases[] = {
        { "all journals", "meadow", nullptr, {} },
        { "one journal", "meadow", "Home", { "group:All Entries:30:all" } },
        { "a prefix", "mead", "Work", { "group:All Entries:30:all" } },
        { "another word", "garden", nullptr, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QMJournal* journal = c.journal ? journals.value(QString::fromUtf8(c.journal)) : nullptr;
        // An empty optional removes the journal filter. The wait that follows settles any search
        // the change starts for the previous case's text, before the new text is entered.
        criteria->setJournals(journal ? std::optional(QSet<QMJournal*> { journal }) : std::nullopt);
        waitForSearches(*controller);
        field->setText(QString::fromUtf8(c.text));
        waitForSearches(*controller);
        fetchEverything();
        const QStringList shown = rows(*controller);
        // Uses the text the controller reports, so both searches are given the same words.
        const QStringList expected = wholeListEntries(controller->searchText(), journal);
        // Two empty lists would compare equal and prove nothing, so a case must have matches.
        ASSERT_FALSE(expected.isEmpty());
        EXPECT_EQ(entryRows(shown), expected);
        // A group row reads "group:title:count:kind", so section 2 is the count: 30 in "group:All
        // Entries:30:all". It must agree with the number of entries found.
        EXPECT_EQ(shown.first().section(QLatin1Char(':'), 2, 2).toInt(), expected.size());
        EXPECT_EQ(shown.mid(shown.size() - c.trailingGroup.size()), c.trailingGroup);
    }
}

TEST_F(SearchResultsPagingTest, scrolling_the_list_makes_the_next_rows)
{
    // The view has to be shown for the list to lay out its rows and ask for more when scrolled.
    controller->view()->show();
    field->setText(QStringLiteral("meadow"));
    waitForSearches(*controller);
    QListView* table = controller->tableView();
    QCoreApplication::processEvents();
    const qsizetype first = controller->searchResults().size();
    // A list 500 points high holds a few rows: far from all of them are made.
    ASSERT_LT(first, kMeadowEntries / 2);
    qsizetype made = first;
    // The target is 31 rows, the thirty entries and their group row. Each round must add at least
    // one row, so thirty rounds are enough and a stalled list fails instead of looping.
    for (int scroll = 0; scroll < kMeadowEntries && made < kMeadowEntries + 1; ++scroll) {
        table->verticalScrollBar()->setValue(table->verticalScrollBar()->maximum());
        QCoreApplication::processEvents();
        const qsizetype now = controller->searchResults().size();
        ASSERT_GT(now, made) << "scrolling to the end made no rows";
        made = now;
    }
    EXPECT_EQ(entryRows(rows(*controller)), meadowNewestFirst);
}

TEST_F(SearchResultsPagingTest, a_newer_text_drops_every_report_of_the_older_search)
{
    QStringList reported;
    QObject::connect(controller.get(), &SearchPopoverViewController::searchResultsChanged, controller.get(),
        [&] { reported.append(rows(*controller)); });
    field->setText(QStringLiteral("meadow"));
    // The older search ends while its reports still wait on the main queue.
    controller->searchQueue().waitUntilAllOperationsAreFinished();
    field->setText(QStringLiteral("garden"));
    waitForSearches(*controller);
    ASSERT_FALSE(reported.isEmpty());
    // The list gathers the rows of all reports, not just the last, so a stale meadow entry shown
    // even briefly is caught.
    for (const QString& row : reported)
        EXPECT_FALSE(row.startsWith(QStringLiteral("entry:M"))) << row.toStdString();
    EXPECT_EQ(rows(*controller), (QStringList { "group:All Entries:3:one", "entry:E4", "entry:E2", "entry:E1" }));
}

// Excerpts are read a page of rows at a time: each row must still show its
// own entry's words, whichever row is drawn first.
TEST_F(SearchResultsPagingTest, every_row_shows_the_excerpt_of_its_own_entry)
{
    // The store holds what the index is written with.
    for (const QString& uuid : meadowNewestFirst)
        meadow.value(uuid)->setMarkdownText(QStringLiteral("the meadow of %1").arg(uuid));
    QMTestStore::save(context());
    indexQueue->inSearchIndex([&](QMSearchIndex* index) {
        ASSERT_NE(index, nullptr);
        for (const QString& uuid : meadowNewestFirst)
            ASSERT_TRUE(
                index->updateEntryWithID(uuid, QStringLiteral("the meadow of %1").arg(uuid), QString(), std::nullopt));
    });
    const struct {
        const char* name;
        bool backwards;
    } cases[] = { { "top down", false }, { "from the last row up", true } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Setting a line edit to the text it already holds emits no textChanged, so the second
        // case needs the field emptied to get a new search.
        field->clear();
        waitForSearches(*controller);
        field->setText(QStringLiteral("meadow"));
        waitForSearches(*controller);
        fetchEverything();
        QList<QMEntry*> shown;
        for (const SearchPopoverResult& row : controller->searchResults()) {
            // Group rows have no entry and are passed over.
            if (QMEntry* entry = row.entry())
                shown.append(entry);
        }
        ASSERT_EQ(shown.size(), kMeadowEntries);
        // Reversed, the first excerpt asked for is that of M0, the last row, rather than that of
        // M29.
        if (c.backwards)
            std::reverse(shown.begin(), shown.end());
        for (QMEntry* entry : shown) {
            QList<std::pair<int, int>> highlights;
            const QString excerpt = controller->excerptForEntry(entry, &highlights);
            EXPECT_EQ(excerpt, QStringLiteral("the meadow of %1").arg(entry->uuid()));
            // The highlight is a start and a length: "the " takes four characters and "meadow" is
            // six long, giving { 4, 6 }.
            EXPECT_EQ(highlights, (QList<std::pair<int, int>> { { 4, 6 } })) << entry->uuid().toStdString();
        }
    }
}

TEST_F(SearchResultsPagingTest, a_group_applied_before_its_count_is_applied_with_every_match)
{
    bool applied = false;
    QObject::connect(controller.get(), &SearchPopoverViewController::searchResultsChanged, controller.get(), [&] {
        if (applied)
            return;
        // Set before the filter is applied, so that a report caused by applying it does not apply
        // it again.
        applied = true;
        const auto group = controller->firstGroupResult();
        ASSERT_NE(group, nullptr);
        // Makes sure the group really is applied while its matches are still incomplete, the case
        // this test is about.
        ASSERT_FALSE(group->complete());
        controller->applyFilterForGroupResult(group);
    });
    field->setText(QStringLiteral("meadow"));
    waitForSearches(*controller);
    ASSERT_TRUE(applied);
    ASSERT_TRUE(criteria->entriesMatchingSearch().has_value());
    // All thirty matches must reach the criteria, not just the four entries of the first page.
    EXPECT_EQ(criteria->entriesMatchingSearch()->size(), kMeadowEntries);
    EXPECT_EQ(criteria->searchKeyword(), QStringLiteral("meadow"));
}

} // namespace
