// The search popover: typing and the prefix mark, the result list with its
// groups for one journal or all, no results, a newer text replacing an
// older search, opening rows, applying groups, the keys, the journal
// following the sidebar and the table's height; after a rebuild of the
// index, what is written since is found. Matches the list has no row for
// (a journal's name, a named place, an attachment) leave no blank row.

#include "SearchPopoverFixture.h"

#include "Quillmark/Toolbar/SearchPopoverViewController.h"

#include "core/services/Criteria/QMFilteredEntriesCriteria.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Places/Records/QMNamedRegion.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/services/Search/QMSearchIndex.h"
#include "core/services/Search/QMSearchMaintainer.h"
#include "core/entities/Tags/QMTag.h"

#include "platform/ui/Popover.h"
#include "platform/ui/testing/TextContrast.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <QToolButton>

#include <atomic>
#include <functional>

namespace {

// Adds criteria, a controller and a recording responder to the fixture's store. Tests type through
// the real field and read the rows back as text.
class SearchPopoverViewControllerTest : public SearchPopoverFixture {
protected:
    void SetUp() override
    {
        SearchPopoverFixture::SetUp();
        criteria = QMFilteredEntriesCriteria::criteriaWithContext(&context());
        controller = makeController();
        controller->setCriteria(criteria);
        controller->setSecondaryResponder(&responder);
        // Asking for the view builds it. The field belongs to that view, so this pointer is good
        // only as long as the controller lives and must be looked up again when a test makes a new
        // one.
        field = qobject_cast<QLineEdit*>(controller->view()->findChild<QLineEdit*>());
        ASSERT_NE(field, nullptr);
    }
    void TearDown() override
    {
        // The controller goes before the store it searches, and before the responder it points to.
        controller.reset();
        SearchPopoverFixture::TearDown();
    }

    // Setting the whole text leaves the caret at its end, so the last word is searched as a
    // prefix. QLineEdit reports no change when the text is the same as before, so typing the same
    // text twice starts no second search from the field.
    void type(const QString& text)
    {
        field->setFocus();
        field->setText(text);
        waitForSearches(*controller);
    }

    std::shared_ptr<QMFilteredEntriesCriteria> criteria;
    std::unique_ptr<SearchPopoverViewController> controller;
    // Members are destroyed in reverse order, so this would go before the controller that points
    // to it; the reset in TearDown prevents that.
    FakeEntryResponder responder;
    QLineEdit* field = nullptr;
};

// Metadata rows come first, then the chosen journal's group with its entries, then an All Entries
// group that has only its header. Without a chosen journal the All Entries group lists the entries
// itself.
TEST_F(SearchPopoverViewControllerTest, results_list_metadata_then_groups_for_one_journal_or_all)
{
    // For "garden" in Work only E1 matches, hence a count of 1, while the All Entries header still
    // counts E1, E2 and E4. "party" is found only in E2, a Home entry, so with Work chosen no Work
    // group appears at all.
    const struct {
        const char* name;
        const char* text;
        const char* journal;
        QStringList expected;
    } cases[] = {
        { "all journals", "garden", nullptr, { "group:All Entries:3:one", "entry:E4", "entry:E2", "entry:E1" } },
        { "a prefix as typed", "gard", nullptr, { "group:All Entries:3:one", "entry:E4", "entry:E2", "entry:E1" } },
        { "one journal", "garden", "Work", { "group:Work Entries:1:one", "entry:E1", "group:All Entries:3:all" } },
        { "a tag and entries", "travel", "Home",
            { "tag:travel", "group:Home Entries:1:one", "entry:E2", "group:All Entries:1:all" } },
        { "matches only elsewhere", "party", "Work", { "group:All Entries:1:all" } },
        { "no match", "volcano", nullptr, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // No value means every journal, which differs from an empty set.
        criteria->setJournals(c.journal
                ? std::optional(QSet<QMJournal*> { journals.value(QString::fromUtf8(c.journal)) })
                : std::nullopt);
        // Changing the journal searches again for the text left by the previous case; that search
        // has to end before the next text is typed.
        waitForSearches(*controller);
        type(QString::fromUtf8(c.text));
        EXPECT_EQ(rows(*controller), c.expected);
    }
}

TEST_F(SearchPopoverViewControllerTest, the_word_at_the_caret_becomes_a_prefix_and_blank_changes_start_nothing)
{
    // The caret stands after "gar", so the star is added to the text searched for, while the raw
    // value stays as typed.
    type(QStringLiteral("gar"));
    EXPECT_EQ(controller->searchText(), QStringLiteral("gar*"));
    EXPECT_EQ(controller->lastRawSearchTFValue(), QStringLiteral("gar"));
    const int started = controller->searchesStarted();
    type(QStringLiteral("gar "));
    // The trailing blank changes the raw text but not what is searched for, so the counter must
    // stand still.
    EXPECT_EQ(controller->searchesStarted(), started);

    // With the caret inside the word no mark is added.
    field->setText(QStringLiteral("garden party"));
    // Setting the text put the caret at the end and began a search; position 3 lies within
    // "garden", and the next call works the search text out again from there.
    field->setCursorPosition(3);
    controller->updateSearchTextFromLastRaw();
    waitForSearches(*controller);
    EXPECT_EQ(controller->searchText(), QStringLiteral("garden party"));
    // Both words must match: E1 and E4 hold "garden" but not "party", which leaves E2.
    EXPECT_EQ(rows(*controller), (QStringList { "group:All Entries:1:one", "entry:E2" }));
}

TEST_F(SearchPopoverViewControllerTest, emptying_the_field_hides_the_clear_button_and_empties_the_list)
{
    // A widget counts as visible only while its parents are shown, so the button's check needs the
    // view on screen.
    controller->view()->show();
    type(QStringLiteral("garden"));
    EXPECT_TRUE(controller->clearSearchStrBtn()->isVisible());
    EXPECT_GT(controller->tableHeight(), 0);
    QTest::mouseClick(controller->clearSearchStrBtn(), Qt::LeftButton);
    waitForSearches(*controller);
    EXPECT_EQ(field->text(), QString());
    EXPECT_FALSE(controller->clearSearchStrBtn()->isVisible());
    EXPECT_TRUE(controller->searchResults().isEmpty());
    // With no rows the table takes no height and is hidden, so the popover shrinks to its field.
    EXPECT_EQ(controller->tableHeight(), 0);
    EXPECT_FALSE(controller->tableView()->isVisible());
}

TEST_F(SearchPopoverViewControllerTest, a_newer_text_cancels_the_older_search_and_its_results_win)
{
    // Events are not processed until all five texts are set, so no result can be taken in between.
    // Only the rows for "party*" may remain, even if a search for an earlier text got as far as
    // running.
    field->setFocus();
    // No waiting between the texts: the later ones replace the queued searches.
    for (const char* text : { "q", "qu", "quar", "garden", "party" })
        field->setText(QString::fromUtf8(text));
    waitForSearches(*controller);
    EXPECT_EQ(controller->searchText(), QStringLiteral("party*"));
    EXPECT_EQ(rows(*controller), (QStringList { "group:All Entries:1:one", "entry:E2" }));
}

TEST_F(SearchPopoverViewControllerTest, while_the_index_rebuilds_no_search_runs)
{
    bool rebuilding = true;
    // The flag is captured by reference, so changing it below takes effect at the next search
    // without setting the function again.
    controller->indexIsRebuilding = [&] { return rebuilding; };
    type(QStringLiteral("garden"));
    // The counter tells a search that was held back from one that ran and found nothing.
    EXPECT_EQ(controller->searchesStarted(), 0);
    EXPECT_TRUE(controller->searchResults().isEmpty());
    rebuilding = false;
    // The text has to differ from the first one, or the field would report no change and nothing
    // would start.
    type(QStringLiteral("garden party"));
    EXPECT_EQ(controller->searchesStarted(), 1);
    EXPECT_EQ(rows(*controller), (QStringList { "group:All Entries:1:one", "entry:E2" }));
}

TEST_F(SearchPopoverViewControllerTest, after_a_rebuild_the_popover_finds_entries_written_since)
{
    // The maintainer keeps the popover's index file, as the application's does.
    auto maintainer
        = QMSearchMaintainer::createSearchMaintainerWithCoordinator(store->coordinator(), indexQueue->indexFileURL());
    maintainer->startMaintaining();
    maintainer->waitUntilIdle();
    // A search before the rebuild makes the popover read the old index file, so the later searches
    // show whether it moves on to the new one.
    type(QStringLiteral("garden"));
    ASSERT_TRUE(rows(*controller).contains(QStringLiteral("entry:E1")));

    // "Rebuild Search Index" throws the file away and writes a new one.
    std::atomic<bool> rebuilt = false;
    // The progress block may run on another thread, so the flag is atomic; once a call has
    // reported the end, later calls cannot clear it.
    maintainer->rebuildSearchIndexWithProgressBlock(
        [&](float, bool finished, const std::optional<QMError>&) { rebuilt = rebuilt || finished; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return rebuilt.load(); }, 60000)) << "the rebuild never finished";
    // The rebuild's end does not mean that the maintainer has no work left, so wait again before
    // writing entries.
    maintainer->waitUntilIdle();

    // Two entries in turn show that the popover keeps up with later writes too, not just with the
    // first one after the rebuild.
    for (const char* uuid : { "E6", "E7" }) {
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&context());
        entry->setUuid(QString::fromLatin1(uuid));
        entry->setJournal(journals.value(QStringLiteral("Home")));
        entry->setMarkdownText(QStringLiteral("Lighthouse keeper ") + QString::fromLatin1(uuid));
        QMTestStore::save(context());
        // The save is what the maintainer acts on; the entry is in the index only when that work
        // is done.
        maintainer->waitUntilIdle();
        // A second, separate index object reads the file directly. If the entry is absent here the
        // maintainer is at fault; if it is absent only from the popover's rows, the popover read
        // stale data.
        QMSearchIndex onDisk(indexQueue->indexFileURL());
        ASSERT_TRUE(onDisk.openAndReturnError().ok());
        ASSERT_TRUE(onDisk.uuidsForSearchString(QStringLiteral("lighthouse")).contains(QString::fromLatin1(uuid)))
            << uuid << ": the maintainer did not index the entry";
        type(QStringLiteral("lighthouse"));
        EXPECT_TRUE(rows(*controller).contains(QStringLiteral("entry:") + QString::fromLatin1(uuid)))
            << uuid << ": the popover read the index the rebuild had thrown away: "
            << rows(*controller).join(QLatin1Char(' ')).toStdString();
        // Emptying the field makes "lighthouse" a new text in the next round, so that a search
        // really starts.
        type(QString());
    }
    // Both users of the index go before the fixture takes down the queue and the store. The reset
    // in TearDown then finds a null pointer and does nothing.
    controller.reset();
    maintainer.reset();
}

TEST_F(SearchPopoverViewControllerTest, opening_rows_reads_entries_and_adds_tags_to_the_filter)
{
    // With Home chosen the rows are the tag at 0, the Home group at 1, E2 at 2 and the All Entries
    // group at 3. The indexes below rely on this order.
    criteria->setJournals(QSet<QMJournal*> { journals.value(QStringLiteral("Home")) });
    type(QStringLiteral("travel"));
    ASSERT_EQ(rows(*controller).first(), QStringLiteral("tag:travel"));
    controller->openEntryAtRowIndex(0);
    ASSERT_TRUE(criteria->tags().has_value());
    EXPECT_TRUE(criteria->tags()->contains(travel));

    // Row 2 is still E2: adding the tag to the filter did not change the listed results.
    controller->openEntryAtRowIndex(2);
    EXPECT_EQ(responder.received, QStringList { "handleReadForEntry:E2" });
    // Group rows and rows that are not there only close.
    controller->openEntryAtRowIndex(1);
    controller->openEntryAtRowIndex(-1);
    controller->openEntryAtRowIndex(40);
    // The count stays at the one command from E2, so neither the group row nor the two indexes
    // outside the list sent anything.
    EXPECT_EQ(responder.received.size(), 1);
}

// The first group keeps the chosen journal and the last one, All Entries, removes it. Both set the
// same matches and keyword.
TEST_F(SearchPopoverViewControllerTest, applying_groups_sets_the_search_filter_and_all_journals_lifts_the_journal)
{
    criteria->setJournals(QSet<QMJournal*> { journals.value(QStringLiteral("Work")) });
    type(QStringLiteral("garden"));
    controller->applyFilterForGroupResult(controller->searchResults().first().group);
    ASSERT_TRUE(criteria->entriesMatchingSearch().has_value());
    // The filter receives all three matches, not just the one in Work; the journal filter stays
    // beside it and does the narrowing.
    EXPECT_EQ(criteria->entriesMatchingSearch()->size(), 3);
    // The keyword is the text as typed, without the star used for searching.
    EXPECT_EQ(criteria->searchKeyword(), QStringLiteral("garden"));
    EXPECT_TRUE(criteria->journals().has_value());

    controller->applyFilterForGroupResult(controller->searchResults().last().group);
    EXPECT_FALSE(criteria->journals().has_value());
    // The lifted journal re-runs the search without one.
    waitForSearches(*controller);
    // Now that no journal is chosen, the group lists its entries itself and no longer offers to
    // lift anything, hence "one" instead of "all".
    EXPECT_EQ(rows(*controller).first(), QStringLiteral("group:All Entries:3:one"));
    // The text stays for the next opening.
    EXPECT_EQ(field->text(), QStringLiteral("garden"));
}

TEST_F(SearchPopoverViewControllerTest, an_emptied_field_lifts_the_search_filter_it_set)
{
    // Emptied by its clear button, and by deleting the text.
    const std::function<void()> empties[] = {
        [this] { controller->clearSearchField(); },
        [this] { field->setText(QStringLiteral("  ")); },
    };
    for (const auto& empty : empties) {
        type(QStringLiteral("garden"));
        controller->applyFilterForGroupResult(controller->searchResults().first().group);
        // Makes sure there is a filter to lift; without this the checks below could pass with
        // nothing applied.
        ASSERT_TRUE(criteria->entriesMatchingSearch().has_value());
        empty();
        EXPECT_FALSE(criteria->entriesMatchingSearch().has_value()) << "the list shows every entry again";
        EXPECT_TRUE(criteria->searchKeyword().isEmpty()) << "no \"Keyword:\" is left in the filter bar";
    }
}

// Only the journal decides which groups a search yields, so a change to the starred filter must
// not cost a new search.
TEST_F(SearchPopoverViewControllerTest, a_journal_chosen_elsewhere_searches_again_and_other_changes_do_not)
{
    type(QStringLiteral("garden"));
    const int started = controller->searchesStarted();
    criteria->setStarred(true);
    waitForSearches(*controller);
    EXPECT_EQ(controller->searchesStarted(), started);
    criteria->setJournals(QSet<QMJournal*> { journals.value(QStringLiteral("Home")) });
    waitForSearches(*controller);
    // Exactly one more: a single journal change must not start two searches.
    EXPECT_EQ(controller->searchesStarted(), started + 1);
    // E2 and E4 are the Home entries that hold "garden", hence the count of 2.
    EXPECT_EQ(rows(*controller).first(), QStringLiteral("group:Home Entries:2:one"));
}

// The rows are the tag at 0, a group at 1, E2 at 2 and a group at 3, so the moves have a header to
// skip.
TEST_F(SearchPopoverViewControllerTest, keys_move_between_field_and_list_and_preview_entries)
{
    controller->view()->show();
    criteria->setJournals(QSet<QMJournal*> { journals.value(QStringLiteral("Home")) });
    type(QStringLiteral("travel"));
    // Down selects the first row that is no group: the tag.
    QTest::keyClick(field, Qt::Key_Down);
    QListView* table = controller->tableView();
    ASSERT_EQ(table->selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(table->selectionModel()->selectedRows().first().row(), 0);
    // Down skips the group row; an entry row previews the entry.
    QTest::keyClick(table, Qt::Key_Down);
    EXPECT_EQ(table->selectionModel()->selectedRows().first().row(), 2);
    // The list holds a single command: selecting the tag row before sent none.
    EXPECT_EQ(responder.received, QStringList { "handleReadWithoutDismissalForEntry:E2" });
    // Return opens it.
    QTest::keyClick(table, Qt::Key_Return);
    EXPECT_EQ(responder.received.last(), QStringLiteral("handleReadForEntry:E2"));
    // Up from the first selectable row goes back to the field and deselects.
    QTest::keyClick(table, Qt::Key_Up);
    QTest::keyClick(table, Qt::Key_Up);
    QCoreApplication::processEvents();
    // The first Up goes from row 2 over the header to row 0, the second leaves the list. The
    // selection must be gone, or a row would still look chosen while the keys go to the field.
    EXPECT_TRUE(table->selectionModel()->selectedRows().isEmpty());
}

// The row a reader hears when the list takes the keys is the one current at
// its focus-in.
class CurrentAtFocusIn : public QObject {
public:
    // An event filter sees the focus event before the list handles it, so the row is read before
    // the list's own handling can change the current one.
    explicit CurrentAtFocusIn(QListView* list)
        : m_list(list)
    {
        list->installEventFilter(this);
    }
    // -2 means that the list never took the focus; -1 is what an invalid index gives, so it stands
    // for focus without a current row.
    int row = -2;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_list && event->type() == QEvent::FocusIn)
            row = m_list->currentIndex().row();
        // Returning false passes the event on, so watching does not change how the list behaves.
        return false;
    }

private:
    QListView* m_list;
};

TEST_F(SearchPopoverViewControllerTest, down_from_the_field_gives_the_list_the_keys_on_its_first_result)
{
    controller->view()->show();
    type(QStringLiteral("garden"));
    // The first row has to be a header, or a list that simply starts at row 0 would pass.
    ASSERT_TRUE(rows(*controller).first().startsWith(QStringLiteral("group:")))
        << rows(*controller).join(u'|').toStdString();
    QListView* table = controller->tableView();
    CurrentAtFocusIn seen(table);
    QTest::keyClick(field, Qt::Key_Down);
    ASSERT_EQ(table->selectionModel()->selectedRows().size(), 1);
    const int first = table->selectionModel()->selectedRows().first().row();
    EXPECT_FALSE(rows(*controller).at(first).startsWith(QStringLiteral("group:")));
    // The row must be current before the focus moves. If it were chosen only afterwards, the
    // selection check above would pass but this one would not.
    EXPECT_EQ(seen.row, first) << "the list took the keys on row " << seen.row << ", "
                               << rows(*controller).value(seen.row).toStdString();
}

// Reads the first row through the list's accessible table, once with the view shown and once
// hidden. The row itself does not change in between, so its state has to follow the view's
// visibility.
TEST_F(SearchPopoverViewControllerTest, the_result_rows_are_no_longer_showing_once_the_popover_closed)
{
    controller->view()->show();
    type(QStringLiteral("garden"));
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(controller->tableView());
    ASSERT_TRUE(list && list->tableInterface());
    ASSERT_GT(list->tableInterface()->rowCount(), 0);
    // The cell is asked for anew at each call, so the second reading does not depend on an
    // interface kept from the first.
    const auto rowShows = [&] {
        QAccessibleInterface* row = list->tableInterface()->cellAt(0, 0);
        return row && !row->state().invisible;
    };
    EXPECT_TRUE(rowShows()) << "the first row reads as hidden while the popover is open";
    controller->view()->hide();
    EXPECT_FALSE(rowShows()) << "the first row still reads as showing after the popover closed";
}

// Return must close the popover whether it opens a chosen row, opens one that outlived a refresh
// of the results, or finds no row chosen and applies the first group instead.
TEST_F(SearchPopoverViewControllerTest, return_in_the_list_always_closes_the_popover)
{
    QWidget anchorWindow;
    anchorWindow.resize(400, 300);
    anchorWindow.show();
    platform::Popover popover;
    popover.setBehavior(platform::Popover::Behavior::Semitransient);
    controller->setPopover(&popover);
    popover.setContentViewController(controller.get());
    QListView* table = controller->tableView();

    // E4 is expected because it is the newest match for "garden" and so the first row below the
    // group's header. An empty command stands for the case in which a filter is set and no entry
    // is opened.
    const struct {
        const char* name;
        bool freshResultsAfterChoosing;
        bool chooseRow;
        QString expectedCommand;
    } cases[] = {
        { "a chosen row", false, true, QStringLiteral("handleReadForEntry:E4") },
        { "a chosen row, then fresh results of the same search", true, true, QStringLiteral("handleReadForEntry:E4") },
        { "no chosen row", false, false, QString() },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round ends with the popover closed, so it is shown again for the next.
        popover.show(QRect(), &anchorWindow, platform::Popover::Edge::Bottom);
        ASSERT_TRUE(popover.isShown());
        responder.received.clear();
        // Clears what the previous round left, so that the last case can only find a filter that
        // its own Return has set.
        criteria->setEntriesMatchingSearch(std::nullopt, QString());
        type(QStringLiteral("garden"));
        table->setFocus();
        // The list can still have a selected row from the round before, which would turn "no
        // chosen row" into a chosen one.
        table->selectionModel()->clearSelection();
        if (c.chooseRow)
            QTest::keyClick(field, Qt::Key_Down);
        if (c.freshResultsAfterChoosing) {
            // Called directly because the field already holds this text and would report no
            // change.
            controller->updateSearchText(QStringLiteral("garden"), 6);
            waitForSearches(*controller);
            // The new results replace the rows, yet the chosen one has to stay selected; otherwise
            // Return would apply the group's filter instead of opening E4.
            ASSERT_EQ(table->selectionModel()->selectedRows().size(), 1);
        }
        QTest::keyClick(table, Qt::Key_Return);
        EXPECT_FALSE(popover.isShown());
        if (c.expectedCommand.isEmpty()) {
            // The first group's filter, as Return in the field gives.
            ASSERT_TRUE(criteria->entriesMatchingSearch().has_value());
            EXPECT_EQ(criteria->entriesMatchingSearch()->size(), 3);
        } else {
            ASSERT_FALSE(responder.received.isEmpty());
            EXPECT_EQ(responder.received.last(), c.expectedCommand);
        }
    }
}

// With no results there is no group to apply, so Return leaves the filter unset. With "garden" it
// sets the three matches, without any row being chosen first.
TEST_F(SearchPopoverViewControllerTest, return_in_the_field_applies_the_first_group)
{
    type(QStringLiteral("volcano"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_FALSE(criteria->entriesMatchingSearch().has_value());
    type(QStringLiteral("garden"));
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(criteria->entriesMatchingSearch().has_value());
    EXPECT_EQ(criteria->entriesMatchingSearch()->size(), 3);
}

// Compares the row list and also looks at the drawn pixels, since a row without text would still
// take up space in the table.
TEST_F(SearchPopoverViewControllerTest, matches_without_a_row_of_their_own_leave_no_blank_row)
{
    auto& ctx = context();
    QMNamedRegion* region = QMNamedRegion::insertInManagedObjectContext(&ctx);
    region->setName(QStringLiteral("Harbour"));
    QMPhoto* photo = QMPhoto::insertInManagedObjectContext(&ctx);
    // The store has the identifier in capitals while the index and the typed text use small
    // letters; the search must still lead to the photo's entry.
    photo->setIdentifier(QStringLiteral("ABCDEF0123456789ABCDEF0123456789"));
    photo->setEntry(entries.value(QStringLiteral("E3")));
    QMTestStore::save(ctx);
    // The names are put into the index as metadata. No entry's text holds "home" or "harbour", so
    // these searches match metadata alone and the list must stay empty.
    indexQueue->inSearchIndex([](QMSearchIndex* index) {
        ASSERT_TRUE(index->updateMetadata(QStringLiteral("Home"), kQMSearchIndexMetadataTypeJournal));
        ASSERT_TRUE(index->updateMetadata(QStringLiteral("harbour"), kQMSearchIndexMetadataTypePlace));
        ASSERT_TRUE(index->updateMetadata(
            QStringLiteral("abcdef0123456789abcdef0123456789"), kQMSearchIndexMetadataTypeAttachmentID));
    });
    QWidget* view = controller->view();
    view->resize(440, 420);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    const struct {
        const char* name;
        const char* text;
        QStringList expected;
    } cases[] = {
        { "a journal's name", "home", {} },
        { "a named place", "harbour", {} },
        { "an attachment", "abcdef0123456789abcdef0123456789", { "group:All Entries:1:one", "entry:E3" } },
        { "a tag beside them", "travel", { "tag:travel", "group:All Entries:1:one", "entry:E2" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        type(QString::fromUtf8(c.text));
        EXPECT_EQ(rows(*controller), c.expected);
        QListView* list = controller->tableView();
        QCoreApplication::processEvents();
        const QImage picture = list->viewport()->grab().toImage();
        // The row rectangles are in logical points and the picture in device pixels. At a ratio of
        // 2 a row at y 25 with height 64 is read at y 50 with height 128.
        const qreal ratio = picture.devicePixelRatio();
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            const QRect rect = list->visualRect(list->model()->index(row, 0));
            // A row with no text run in its area is a blank one. When no rows are expected this
            // loop does nothing and the comparison of rows above does the checking.
            EXPECT_FALSE(
                platform::uitest::textRunsIn(picture, QRect(rect.topLeft() * ratio, rect.size() * ratio)).isEmpty())
                << "row " << row << " shows a text";
        }
    }
}

TEST_F(SearchPopoverViewControllerTest, rows_have_their_heights_and_the_table_stops_at_500_points)
{
    // A result is an object or a group. The journal below has no row of its own in the list but
    // still gets 64, the same height as an entry.
    EXPECT_EQ(SearchPopoverViewController::heightOfRow({ entries.value(QStringLiteral("E1")), nullptr }), 64);
    EXPECT_EQ(SearchPopoverViewController::heightOfRow({ travel, nullptr }), 43);
    EXPECT_EQ(
        SearchPopoverViewController::heightOfRow({ nullptr, std::make_shared<QMXSearchPopoverGroupResult>() }), 25);
    EXPECT_EQ(SearchPopoverViewController::heightOfRow({ journals.value(QStringLiteral("Work")), nullptr }), 64);
    type(QStringLiteral("garden"));
    // One header and three entries: 25 + 192 = 217, still under the limit, so the height is the
    // plain sum.
    EXPECT_EQ(controller->tableHeight(), 25 + 3 * 64);

    // Eleven entries overflow.
    auto& ctx = context();
    indexQueue->inSearchIndex([&](QMSearchIndex* index) {
        for (int i = 0; i < 11; ++i) {
            QMEntry* entry = QMEntry::insertInManagedObjectContext(&ctx);
            entry->setUuid(QStringLiteral("M%1").arg(i));
            entry->setJournal(journals.value(QStringLiteral("Work")));
            entry->setMarkdownText(QStringLiteral("meadow"));
            index->updateEntryWithID(entry->uuid(), QStringLiteral("meadow"), QString(), std::nullopt);
        }
    });
    // The entries must be saved before the search, which is to find them in the store as well as
    // in the index.
    QMTestStore::save(ctx);
    type(QStringLiteral("meadow"));
    EXPECT_EQ(controller->searchResults().size(), 12);
    // Twelve rows would need 25 + 11 * 64 = 729 points, so the limit of 500 applies and the rest
    // is scrolled.
    EXPECT_EQ(controller->tableHeight(), 500);
}

TEST_F(SearchPopoverViewControllerTest, excerpts_mark_the_matched_words)
{
    type(QStringLiteral("party"));
    QList<std::pair<int, int>> highlights;
    const QString excerpt = controller->excerptForEntry(entries.value(QStringLiteral("E2")), &highlights);
    // Exactly one run, as "party" occurs once in E2; the next check reads the excerpt at that run.
    ASSERT_EQ(highlights.size(), 1);
    EXPECT_EQ(excerpt.mid(highlights.first().first, highlights.first().second), QStringLiteral("party"));
    // QString::count also counts overlapping matches, so a count of 1 means a single gap of
    // exactly three blanks; four blanks would count as 2.
    EXPECT_EQ(
        SearchPopoverViewController::dateTextForEntry(entries.value(QStringLiteral("E2"))).count(QStringLiteral("   ")),
        1);
}

TEST_F(SearchPopoverViewControllerTest, excerpts_show_the_text_without_its_markdown)
{
    auto& ctx = context();
    QMEntry* entry = QMEntry::insertInManagedObjectContext(&ctx);
    entry->setUuid(QStringLiteral("H1"));
    entry->setJournal(journals.value(QStringLiteral("Home")));
    entry->setMarkdownText(QStringLiteral("# Harbour walk\nboats by the **harbour**"));
    QMTestStore::save(ctx);
    // The index gets the same marked text as the store, so the runs are found in text that still
    // has its marks and must be shifted when those go.
    indexQueue->inSearchIndex([&](QMSearchIndex* index) {
        ASSERT_TRUE(index->updateEntryWithID(
            QStringLiteral("H1"), QStringLiteral("# Harbour walk\nboats by the **harbour**"), QString(), std::nullopt));
    });
    type(QStringLiteral("harbour"));
    QList<std::pair<int, int>> highlights;
    const QString excerpt = controller->excerptForEntry(entry, &highlights);
    EXPECT_FALSE(excerpt.contains(QLatin1Char('#'))) << excerpt.toStdString();
    EXPECT_FALSE(excerpt.contains(QStringLiteral("**"))) << excerpt.toStdString();
    // The loop below would pass on an empty list, so at least one run is required first.
    ASSERT_FALSE(highlights.isEmpty());
    // Lower case is used because the heading has "Harbour" and the body "harbour"; a run that was
    // not shifted would cut out other letters.
    for (const auto& [start, length] : highlights)
        EXPECT_EQ(excerpt.mid(start, length).toLower(), QStringLiteral("harbour"));
}

} // namespace

namespace {

// The search reads its first page's excerpts and hands them over: drawing
// the rows reads nothing from the index, which a search of a common word
// may hold for a while.
TEST_F(SearchPopoverViewControllerTest, the_search_hands_over_its_first_pages_excerpts)
{
    // "part" is searched as a prefix and the run must cover the whole word "party", not just the
    // four letters typed.
    const struct {
        const char* typed;
        const char* entry;
        const char* matched;
    } cases[] = { { "party", "E2", "party" }, { "part", "E2", "party" } };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.typed);
        type(QString::fromUtf8(row.typed));
        QMEntry* entry = entries.value(QString::fromUtf8(row.entry));
        bool listed = false;
        for (const SearchPopoverResult& result : controller->searchResults())
            listed = listed || result.entry() == entry;
        // The entry has to be among the results, as only listed entries have an excerpt handed
        // over by the search.
        ASSERT_TRUE(listed);
        // Whatever the excerpts need now must have come from the search.
        auto closed = std::make_shared<std::atomic<int>>(0);
        // With the index closed, an excerpt that was read from it now could not be made, so a
        // correct one must have been kept from the search.
        indexQueue->inSearchIndex([closed](QMSearchIndex* index) {
            ASSERT_NE(index, nullptr);
            EXPECT_TRUE(index->closeAndReturnError().ok());
            closed->store(1);
        });
        // Proves that the block ran and closed the index before the excerpt is asked for;
        // otherwise the check would show nothing.
        ASSERT_EQ(closed->load(), 1);
        QList<std::pair<int, int>> highlights;
        const QString excerpt = controller->excerptForEntry(entry, &highlights);
        ASSERT_EQ(highlights.size(), 1) << excerpt.toStdString();
        EXPECT_EQ(excerpt.mid(highlights.first().first, highlights.first().second), QString::fromUtf8(row.matched));
        // The next search opens the index again.
        indexQueue->inSearchIndex([](QMSearchIndex* index) {
            ASSERT_NE(index, nullptr);
            EXPECT_TRUE(index->openAndReturnError().ok());
        });
    }
}

} // namespace

// What a reader hears of an entry's result: its title and the body's words
// as two sentences, not one run of words, then its date.
TEST_F(SearchPopoverViewControllerTest, an_entry_results_name_keeps_its_title_apart_from_its_body)
{
    // A title without an end mark gets a full stop, one that ends in "?" keeps just that, and the
    // line breaks become one blank. A text of a single line has no body to set apart and stays as
    // it is.
    const struct {
        const char* markdown;
        const char* heard;
    } cases[] = {
        { "# Garden plans\nRoses by the wall", "Garden plans. Roses by the wall" },
        { "Garden plans?\n\nRoses by the wall", "Garden plans? Roses by the wall" },
        { "garden again", "garden again" },
    };
    QMEntry* entry = entries.value(QStringLiteral("E4"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.markdown);
        const QString markdown = QString::fromUtf8(c.markdown);
        entry->setMarkdownText(markdown);
        QMTestStore::save(context());
        indexQueue->inSearchIndex([&](QMSearchIndex* index) {
            ASSERT_NE(index, nullptr);
            // Store and index are given the same new text, as the excerpt joins what both hold.
            ASSERT_TRUE(index->updateEntryWithID(QStringLiteral("E4"), markdown, QString(), std::nullopt));
        });
        // A new controller starts with an empty field and no kept excerpts. With the old one,
        // "garden" would be no change from the second case on and no search would run on the new
        // text.
        controller.reset();
        controller = makeController();
        controller->setCriteria(criteria);
        // The former field was destroyed with the old controller's view, and type() uses this
        // pointer.
        field = controller->view()->findChild<QLineEdit*>();
        type(QStringLiteral("garden"));
        const int row = int(rows(*controller).indexOf(QStringLiteral("entry:E4")));
        // indexOf gives -1 for a missing entry, and the list's rows are then printed.
        ASSERT_GE(row, 0) << rows(*controller).join(u'|').toStdString();
        const QString name = controller->tableView()->model()->index(row, 0).data(Qt::AccessibleTextRole).toString();
        // The date comes from the same function that the row uses, so the check does not depend on
        // the date format or the time zone of the machine.
        EXPECT_EQ(name,
            QString::fromUtf8(c.heard) + QStringLiteral(", ") + SearchPopoverViewController::dateTextForEntry(entry));
    }
}

// Each group's "Apply Filter (n)" is a control the keys reach with Tab, named
// by its words, and Space on it applies that group's filter.
TEST_F(SearchPopoverViewControllerTest, tab_reaches_each_groups_apply_filter_and_space_applies_it)
{
    // A chosen journal gives two groups, and so two controls to reach: Work with one match and All
    // Entries with three.
    criteria->setJournals(QSet<QMJournal*> { journals.value(QStringLiteral("Work")) });
    controller->view()->show();
    // QApplication has a focus widget only while one of its windows is active, and the key events
    // below are sent to that widget.
    QApplication::setActiveWindow(controller->view()->window());
    type(QStringLiteral("garden"));
    ASSERT_EQ(rows(*controller).first(), QStringLiteral("group:Work Entries:1:one"));
    QStringList reached;
    QList<QAbstractButton*> applies;
    // At most ten steps, so a Tab order that never reaches both controls ends in a failure rather
    // than an endless loop.
    for (int step = 0; step < 10 && applies.size() < 2; ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        auto* button = qobject_cast<QAbstractButton*>(focus);
        // Widgets that are not buttons are noted by class name, so a failure shows the path Tab
        // took.
        reached.append(button ? button->text() : QString::fromLatin1(focus->metaObject()->className()));
        if (button && button->text().startsWith(QStringLiteral("Apply Filter")))
            applies.append(button);
    }
    // The second group's, All Entries, is the last the list shows.
    QAbstractButton* allEntries = applies.size() == 2 ? applies.last() : nullptr;
    ASSERT_NE(allEntries, nullptr) << "Tab went: " << reached.join(u'|').toStdString();
    // The order counts too: the Work group's control comes before that of All Entries, as in the
    // list.
    EXPECT_EQ(reached.filter(QStringLiteral("Apply Filter")),
        (QStringList { QStringLiteral("Apply Filter (1)"), QStringLiteral("Apply Filter (3)") }));
    // A button without an accessible name of its own is read by its text, so either way the words
    // heard must be those shown.
    EXPECT_EQ(allEntries->accessibleName().isEmpty() ? allEntries->text() : allEntries->accessibleName(),
        QStringLiteral("Apply Filter (3)"));
    // Space goes to the last control reached, which has the focus. Three matches and no journal
    // filter afterwards show that it applied All Entries and not the Work group.
    QTest::keyClick(allEntries, Qt::Key_Space);
    ASSERT_TRUE(criteria->entriesMatchingSearch().has_value()) << "Space applied no filter";
    EXPECT_EQ(criteria->entriesMatchingSearch()->size(), 3);
    EXPECT_FALSE(criteria->journals().has_value()) << "the All Entries group lifts the journal";
}
