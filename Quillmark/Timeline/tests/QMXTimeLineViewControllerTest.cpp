// The timeline pane on the offscreen platform over the fixture store: the
// table and the filter's selection follow each other both ways without
// echoing, change batches keep the selection, a header click selects its
// month, clicks and keys hand entries to the window's handlers, and the
// selected entries and scroll offset are kept in the preferences.

#include "TimelineFixture.h"

#include "Quillmark/Sidebar/QMXSideMenuRowContents.h"
#include "Quillmark/Sidebar/QMXSideMenuViewController.h"
#include "Quillmark/Timeline/QMXTimeLineDateButton.h"
#include "Quillmark/Timeline/QMXTimeLineEntryView.h"
#include "Quillmark/Timeline/QMXTimeLineViewController.h"
#include "Quillmark/Timeline/QMXTimelineDropTarget.h"
#include "Quillmark/Timeline/QMXTimelineItemDelegate.h"
#include "Quillmark/Timeline/QMXTimelineModel.h"

#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/entities/Body/QMMarkdownParser.h"
#include "core/entities/Preview/QMEntryPreviewGenerator.h"
#include "core/entities/Preview/QMPreviewMarkdownNodes.h"

#include "QMXKit/DataModel/QMXImageCacheDatasource.h"

#include "core/entities/Attachments/ImageCache/QMImageCache.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/services/Criteria/QMFilteredEntriesCriteria.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Entries/Entry/QMPasteboardItem.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/services/Lists/QMFilteredEntriesSelection.h"
#include "core/foundation/Support/tests/QMTestImages.h"

#include <QApplication>
#include <QBuffer>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>

#include <cstdio>
#include <cstdlib>

namespace {

// The shared image cache, for one test, in a folder of its own; the cache
// before it comes back at the end.
class ScratchImageCache {
public:
    // The scratch folder is declared before the saved cache, so it already exists when the body
    // builds the new cache's path from it.
    ScratchImageCache()
        : m_previous(QMImageCache::sharedImageCache())
    {
        auto images
            = QMImageCache::create(QUrl::fromLocalFile(QDir(m_scratch.path()).filePath(QStringLiteral("Images"))));
        images->setDatasource(std::make_shared<QMXImageCacheDatasource>());
        QMImageCache::setSharedImageCache(images);
    }
    // The former cache is put back in the destructor's body, before the members go and the
    // temporary folder is deleted with them.
    ~ScratchImageCache() { QMImageCache::setSharedImageCache(m_previous); }
    // A temporary folder can fail to be created, so tests assert this before they use the cache.
    bool isValid() const { return m_scratch.isValid(); }

private:
    QTemporaryDir m_scratch;
    std::shared_ptr<QMImageCache> m_previous;
};

// A photo's data file, as an import or a download brings it.
const QByteArray kPhotoBytes = QMTestJPEG(QColor(30, 160, 90), QSize(200, 150));

// The tests address rows by number. With the fixture's entries, newest first, row 0 is the header
// of March, 1 is MAR15, 2 is MAR05B, 3 is MAR05A, 4 is the header of January, 5 is JAN20 and 6 is
// JAN10. Adding an entry to the fixture shifts these numbers.
class QMXTimeLineViewControllerTest : public TimelineFixture {
protected:
    void SetUp() override
    {
        TimelineFixture::SetUp();
        // The preferences are shared by the whole process, so the offset and open entries kept by
        // an earlier test are cleared before the pane is made and could read them.
        QMXPrefs::sharedPrefs().setTimelineScrollPosition(0);
        QMXPrefs::sharedPrefs().setOpenEntryIDs(std::nullopt);
        timeline.reset(QMXTimeLineViewController::controllerWithFilter(filter));
        timeline->view()->resize(420, 500);
        timeline->view()->show();
        // Work the pane queued while it was made and shown is run here, so a test starts from a
        // settled pane.
        drainMainQueue();
    }
    void TearDown() override
    {
        // The pane works on the filter of the base fixture, so it is destroyed before the base
        // tears its own things down.
        timeline.reset();
        TimelineFixture::TearDown();
    }

    QMEntry* entry(const char* uuid) { return entries.value(QString::fromLatin1(uuid)); }
    // The result is a set because these checks care which entries are selected, not in which row
    // order.
    QSet<QMEntry*> selectedInTable()
    {
        // The list is kept in a variable so that both iterators below come from the same
        // container.
        const QList<QMEntry*> list = timeline->currentlySelectedEntriesInTable();
        return QSet<QMEntry*>(list.begin(), list.end());
    }
    // The point is in the viewport's coordinates, so the mouse events must go to the viewport and
    // not to the table.
    QPoint centreOfRow(int row) { return timeline->table()->visualRect(timeline->model()->index(row)).center(); }

    // 300 more entries of Work, April to December 2024, and a pane over a
    // list read afresh: more rows than the pane reads before it paints.
    // `wholeRows` is the whole list, read at once, to compare with.
    struct LongList {
        // Members are destroyed in reverse order, so the pane goes before the list it shows.
        std::shared_ptr<QMFilteredEntriesResultsController> list;
        QList<QMFetchedResultsItem> wholeRows;
        std::unique_ptr<QMXTimeLineViewController> pane;
    };
    LongList longList()
    {
        // Dividing by 35 spreads the entries over nine months: entry 0 falls in April and entry
        // 299 in December, on the 20th at 1 o'clock. Days stop at 28, so they exist in every
        // month. Two entries of one month share a day only when they are 28 apart, and then their
        // hours differ, so the sort order has no ties.
        for (int i = 0; i < 300; ++i)
            insertEntry(
                day2024(4 + i / 35, 1 + i % 28, 1 + i % 23), QStringLiteral("F%1").arg(i, 3, 10, QLatin1Char('0')));
        save();
        LongList made;
        // The pane's list and the comparison list are separate controllers, each with its own copy
        // of the criteria. Reading the whole of one therefore leaves the other with its rest still
        // to read.
        made.list = QMFilteredEntriesResultsController::create(&context(), filter->criteria()->copy());
        made.wholeRows = QMFilteredEntriesResultsController::create(&context(), filter->criteria()->copy())
                             ->resultsWithSections(true);
        made.pane.reset(QMXTimeLineViewController::controllerWithFilter(made.list));
        // The pane is sized but not shown. Nothing is painted until a test shows it, which lets a
        // test act before the rest of the list is read.
        made.pane->view()->resize(420, 500);
        return made;
    }

    std::unique_ptr<QMXTimeLineViewController> timeline;
};

// Covers the way from the table to the filter. The selection counts the calls that write to it, so
// an echo would show up as a second call.
TEST_F(QMXTimeLineViewControllerTest, choosing_rows_selects_the_entries_in_the_filter_once)
{
    ASSERT_EQ(selection->observerCount(), 1u) << "the pane follows the selection";
    InteractionTableView* table = timeline->table();
    table->selectionModel()->select(timeline->model()->index(1), QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(selection->selected(), QSet<QMEntry*> { entry("MAR15") });
    EXPECT_EQ(selection->selectCalls, 1);
    // An echo would come from queued work after the selection's change notice, so the count is
    // taken again once the queue has run.
    drainMainQueue();
    EXPECT_EQ(selection->selectCalls, 1) << "the selection's change is not echoed back";
    EXPECT_EQ(QMXPrefs::sharedPrefs().openEntryIDs(), QVariantList { QStringLiteral("MAR15") });
}

// The way from the filter to the table, with one entry in the selection that has no row.
TEST_F(QMXTimeLineViewControllerTest, a_selection_made_elsewhere_selects_the_rows_and_skips_entries_not_listed)
{
    QMEntry* elsewhere = insertEntry(day2024(2, 2), QStringLiteral("OTHER"));
    // Taking the entry out of its journal takes it out of what this filter lists, though it still
    // exists in the context.
    elsewhere->setJournal(nullptr);
    selection->selectFromElsewhere({ entry("JAN10"), entry("MAR05A"), elsewhere });
    drainMainQueue();
    EXPECT_EQ(selectedInTable(), (QSet<QMEntry*> { entry("JAN10"), entry("MAR05A") }));
    for (const QModelIndex& index : timeline->table()->selectionModel()->selectedIndexes())
        EXPECT_FALSE(timeline->model()->isHeaderRow(index.row())) << "no header row gets selected";
    // The one call counted is the selection made by the test itself.
    EXPECT_EQ(selection->selectCalls, 1) << "selecting the rows does not write the selection again";
}

// Rows are inserted above the selected one. MAR25 adds one row, and FEB02 adds two, itself and a
// header for February, so JAN20 moves from row 5 to row 8.
TEST_F(QMXTimeLineViewControllerTest, a_change_batch_keeps_the_selected_rows_and_does_not_report_them)
{
    timeline->table()->selectionModel()->select(timeline->model()->index(5), QItemSelectionModel::ClearAndSelect);
    ASSERT_EQ(selection->selected(), QSet<QMEntry*> { entry("JAN20") });
    const int callsBefore = selection->selectCalls;
    // A model reset would make the table drop its selection, so the batch has to arrive as
    // separate insertions.
    QSignalSpy resets(timeline->model(), &QAbstractItemModel::modelReset);
    insertEntry(day2024(3, 25), QStringLiteral("MAR25"));
    insertEntry(day2024(2, 2), QStringLiteral("FEB02"));
    save();
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(selectedInTable(), QSet<QMEntry*> { entry("JAN20") }) << "the row moved down with its selection";
    // The row number changed but the selected entry did not, so nothing may be written to the
    // filter's selection.
    EXPECT_EQ(selection->selectCalls, callsBefore);
    EXPECT_EQ(rowsOf(*timeline->model()), filterRows());
}

// Row 4 is the header of January. The click passes the selection on to the two entry rows under
// it, and the header itself stays unselected.
TEST_F(QMXTimeLineViewControllerTest, a_click_on_a_month_header_selects_that_month)
{
    InteractionTableView* table = timeline->table();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, centreOfRow(4));
    EXPECT_EQ(selectedInTable(), (QSet<QMEntry*> { entry("JAN10"), entry("JAN20") }));
    EXPECT_EQ(selection->selected(), (QSet<QMEntry*> { entry("JAN10"), entry("JAN20") }));
    EXPECT_FALSE(table->selectionModel()->isSelected(timeline->model()->index(4)));
}

// Follows one pane through a plain click, a Ctrl click, Return and a double click in turn. The
// recorded lists grow from step to step, so the order of the steps matters to the sizes expected.
TEST_F(QMXTimeLineViewControllerTest, clicks_and_return_hand_the_entry_to_the_window)
{
    QList<bool> displayed;
    QList<QMEntry*> opened;
    // The flag tells the window whether to show the entry pane only if it is not expanded yet: a
    // click passes true, Return passes false.
    timeline->setDisplayEntryPaneHandler([&](bool onlyIfNotExpanded) { displayed << onlyIfNotExpanded; });
    timeline->setOpenEntryWindowHandler([&](QMEntry* opening) { opened << opening; });
    InteractionTableView* table = timeline->table();

    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, centreOfRow(1));
    drainMainQueue();
    EXPECT_EQ(displayed, QList<bool> { true });
    EXPECT_EQ(selection->selected(), QSet<QMEntry*> { entry("MAR15") });

    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::ControlModifier, centreOfRow(2));
    drainMainQueue();
    EXPECT_EQ(displayed.size(), 1) << "a click with Ctrl changes the selection only";

    table->setFocus();
    // The Ctrl click left two rows selected, so one row is selected afresh before Return is
    // pressed.
    table->selectionModel()->select(timeline->model()->index(2), QItemSelectionModel::ClearAndSelect);
    QTest::keyClick(table, Qt::Key_Return);
    EXPECT_EQ(displayed, (QList<bool> { true, false }));

    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, centreOfRow(3));
    EXPECT_EQ(opened, QList<QMEntry*> { entry("MAR05A") });
    EXPECT_TRUE(timeline->currentlySelectedEntriesInTable().isEmpty()) << "a double click leaves no selection";
    // The emptied selection must reach the filter too, not just the table.
    EXPECT_TRUE(selection->selected().isEmpty());
}

// Row 2 is used because it is the first row of 5 March and so shows the date; row 3, of the same
// day, shows none.
TEST_F(QMXTimeLineViewControllerTest, a_click_on_the_day_of_an_entry_shows_that_day)
{
    InteractionTableView* table = timeline->table();
    const QRect row = table->visualRect(timeline->model()->index(2));
    const QPoint day = QMXTimeLineEntryView::dateColumnRect(row).center().toPoint();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, day);
    EXPECT_EQ(selection->dayViewDate, entry("MAR05B")->creationDate());
}

namespace {

// Whether the markdown parser's script engine was loaded on the main thread
// (a sanitized build maps its library at the start, so the mapping alone
// does not tell).
bool scriptEngineLoadedOnMainThread()
{
    // The qualified name is needed, as an unqualified call would find this function and recurse
    // without end.
    return Remarkable::scriptEngineLoadedOnMainThread();
}

} // namespace

// The rows' previews never load the script engine on their way to the
// screen: a diary's day in the common form (a heading, prose with its
// dashes, quotes and times, a list) reads as the parser reads it, and
// markdown beyond that form shows its lines' plain text until the
// background parse, where the engine loads, brings its nodes; then the row
// shows what the parser makes. Run in a process of its own, as only a
// process that never loaded the engine can tell.
TEST_F(QMXTimeLineViewControllerTest, rows_are_drawn_without_loading_the_script_engine)
{
    // In the threadsafe style the test binary is started again for the child, which runs just this
    // test up to the statement. A plain fork would inherit an engine that an earlier test had
    // loaded into this process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            QStringList problems;
            const auto expect = [&](bool holds, const QString& what) {
                // A gtest failure recorded in the child would not reach the parent. Problems are
                // gathered as text instead, printed to stderr, and their number becomes the exit
                // code, so 0 means that every expectation held.
                if (!holds)
                    problems.append(what);
            };
            expect(!Remarkable::scriptEngineLoaded(), QStringLiteral("the engine was loaded before the test"));
            const QString day = QString::fromUtf8("## Morning walk\nI\xE2\x80\x99m by the quay at 7:45 \xE2\x80\x94 "
                                                  "\xE2\x80\x9Cquiet\xE2\x80\x9D\n\n- bread\n- figs");
            entry("MAR15")->setMarkdownText(day);
            entry("MAR05B")->setMarkdownText(QStringLiteral("1. first\n2. second"));
            save();
            timeline->table()->viewport()->repaint();
            QMXTimelineItemDelegate* cells = timeline->cellDelegate();
            const QMXTimeLineEntryView* heading = cells->cellForIndex(timeline->model()->index(1));
            const QMXTimeLineEntryView* numbered = cells->cellForIndex(timeline->model()->index(2));
            expect(heading && numbered, QStringLiteral("no cells"));
            if (!heading || !numbered)
                std::exit(2);
            expect(heading->originalText().string()
                    == QString::fromUtf8("Morning walk\nI\xE2\x80\x99m by the quay at 7:45 \xE2\x80\x94 "
                                         "\xE2\x80\x9Cquiet\xE2\x80\x9D\n\xE2\x80\xA2 bread\n\xE2\x80\xA2 figs"),
                QStringLiteral("the heading row reads ") + heading->originalText().string());
            expect(!heading->showsProvisionalText(), QStringLiteral("the heading row waits for a parse"));
            expect(numbered->originalText().string() == QStringLiteral("first\nsecond"),
                QStringLiteral("the numbered row reads ") + numbered->originalText().string());
            expect(numbered->showsProvisionalText(), QStringLiteral("the numbered row was parsed at once"));
            // The background parse may be loading it meanwhile.
            expect(!scriptEngineLoadedOnMainThread(), QStringLiteral("drawing the rows loaded the engine"));

            QMPreviewMarkdownNodes::shared().waitUntilParsed();
            drainMainQueue();
            const QMXTimeLineEntryView* parsed = cells->cellForIndex(timeline->model()->index(2));
            QMEntryPreviewGenerator atOnce;
            atOnce.setMaximumPreviewLength(QMXTimeLineEntryView::maximumPreviewLength);
            atOnce.setUsesImagesForListItems(false);
            const QString rich = atOnce.richTextPreviewForEntry(*entry("MAR05B")).string();
            expect(parsed && !parsed->showsProvisionalText() && parsed->originalText().string() == rich,
                QStringLiteral("after the parse the numbered row reads ")
                    + (parsed ? parsed->originalText().string() : QString()) + QStringLiteral(", not ") + rich);
            expect(Remarkable::scriptEngineLoaded() && !scriptEngineLoadedOnMainThread(),
                QStringLiteral("the engine was not loaded off the main thread"));
            for (const QString& problem : problems)
                std::fprintf(stderr, "%s\n", qPrintable(problem));
            std::exit(int(problems.size()));
        },
        testing::ExitedWithCode(0), "");
}

// The pointer's move over the date column brings up the button, laid exactly over the column. The
// test then checks how it is read aloud, what a click does and when it hides.
TEST_F(QMXTimeLineViewControllerTest, the_date_under_the_pointer_is_a_button_read_as_its_day_that_shows_the_day)
{
    InteractionTableView* table = timeline->table();
    const QModelIndex dated = timeline->model()->index(2);
    const QRect row = table->visualRect(dated);
    // The column is a rectangle of floating-point numbers; it is widened to whole pixels, as a
    // widget's geometry has to be.
    const QRect column = QMXTimeLineEntryView::dateColumnRect(row).toAlignedRect();
    QTest::mouseMove(table->viewport(), column.center());
    QMXTimeLineDateButton* button = timeline->dateButton();
    ASSERT_TRUE(button) << "no button over the date under the pointer";
    EXPECT_TRUE(button->isVisible());
    EXPECT_EQ(button->geometry(), column);
    const QMXTimeLineEntryView* cell = timeline->cellDelegate()->cellForIndex(dated);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->dayOfMonthText(), QStringLiteral("05"));
    // The name joins the day of the month and the day of the week as the cell shows them, so for
    // this row it begins with 05.
    EXPECT_EQ(button->accessibleName(), QStringLiteral("05 ") + cell->dayOfWeekText());
    EXPECT_EQ(button->accessibleDescription(), QStringLiteral("Click to select all entries on this day"));

    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    EXPECT_EQ(selection->dayViewDate, entry("MAR05B")->creationDate());

    // The text of the row, and the second entry of the same day (which
    // shows no date), have no button.
    for (const QPoint elsewhere :
        { centreOfRow(2),
            QMXTimeLineEntryView::dateColumnRect(table->visualRect(timeline->model()->index(3))).center().toPoint() }) {
        // The button is hidden and not deleted when the pointer leaves the date, so the same
        // pointer can be asked again.
        QTest::mouseMove(table->viewport(), elsewhere);
        EXPECT_FALSE(button->isVisible()) << elsewhere.x() << "," << elsewhere.y();
    }
}

// MAR05A and MAR05B share a day, which makes 2; JAN10 is alone on its day; no entry counts as 0.
TEST_F(QMXTimeLineViewControllerTest, the_day_summary_counts_the_entries_of_that_day)
{
    EXPECT_EQ(timeline->willHoverDaySummaryWithEntry(entry("MAR05A")), 2);
    EXPECT_EQ(timeline->willHoverDaySummaryWithEntry(entry("JAN10")), 1);
    EXPECT_EQ(timeline->willHoverDaySummaryWithEntry(nullptr), 0);
}

// Sorting the other way moves JAN20 from row 5 to row 2, so the selection can survive only if it
// is restored by entry and not by row number.
TEST_F(QMXTimeLineViewControllerTest, a_criteria_change_reloads_the_rows_and_selects_again)
{
    selection->selectFromElsewhere({ entry("JAN20") });
    drainMainQueue();
    filter->criteria()->setSortAscending(true);
    // Two passes, so that work queued while the first one runs is also done before the rows are
    // read.
    drainMainQueue();
    drainMainQueue();
    EXPECT_EQ(rowsOf(*timeline->model()).at(1), QStringLiteral("JAN10"));
    EXPECT_EQ(selectedInTable(), QSet<QMEntry*> { entry("JAN20") });
}

// The delegate keeps its filled cells and counts each filling, so the count shows which rows were
// read again.
TEST_F(QMXTimeLineViewControllerTest, an_edited_entry_is_measured_again_but_the_others_are_kept)
{
    // Painting fills the cells of the rows on screen, which is what the kept cells are compared
    // against.
    timeline->table()->viewport()->repaint();
    QMXTimelineItemDelegate* cells = timeline->cellDelegate();
    ASSERT_GT(cells->keptCellCount(), 0);
    const QMXTimeLineEntryView* before = cells->cellForIndex(timeline->model()->index(1));
    ASSERT_TRUE(before);
    EXPECT_EQ(before->colorStrippedText().string(), QStringLiteral("Entry MAR15"));
    const int filled = cells->filledCellCount();
    cells->cellForIndex(timeline->model()->index(2));
    EXPECT_EQ(cells->filledCellCount(), filled) << "a kept cell is not read again";

    entry("MAR15")->setMarkdownText(QStringLiteral("A new beginning"));
    save();
    // The cell is fetched again after the save, since the edit may have replaced the one held in
    // `before`.
    const QMXTimeLineEntryView* after = cells->cellForIndex(timeline->model()->index(1));
    EXPECT_EQ(after->colorStrippedText().string(), QStringLiteral("A new beginning"));
    // One more filling in total: the edited entry's cell was read again and row 2's was not.
    EXPECT_EQ(cells->filledCellCount(), filled + 1);
}

TEST_F(QMXTimeLineViewControllerTest, disappearing_keeps_the_offset_and_appearing_restores_it)
{
    // The list must be taller than the 500-pixel pane by more than 300 pixels, or the scroll bar
    // would cut the offset set below.
    for (int i = 0; i < 30; ++i)
        insertEntry(day2024(2, 1 + i % 28, 1 + i % 20), QStringLiteral("FILL%1").arg(i));
    save();
    InteractionTableView* table = timeline->table();
    // With animation on, the scroll bar might not have reached its value by the time it is read.
    table->setAnimateScrolling(false);
    // The layout is brought up to date now, because setValue clamps to the current range and that
    // range does not yet count the new rows.
    table->doItemsLayout();
    table->verticalScrollBar()->setValue(300);
    timeline->view()->hide();
    EXPECT_EQ(QMXPrefs::sharedPrefs().timelineScrollPosition(), 300);
    // The offset is moved while the pane is hidden, so finding 300 again proves it was read back
    // and not just left alone.
    table->verticalScrollBar()->setValue(0);
    timeline->view()->show();
    EXPECT_EQ(table->verticalScrollBar()->value(), 300);
}

// The row's top edge, not its centre, is brought to the middle of the viewport, give or take 2
// pixels.
TEST_F(QMXTimeLineViewControllerTest, scrolling_to_an_entry_puts_its_row_at_the_middle)
{
    for (int i = 0; i < 30; ++i)
        insertEntry(day2024(2, 1 + i % 28, 1 + i % 20), QStringLiteral("FILL%1").arg(i));
    save();
    InteractionTableView* table = timeline->table();
    table->setAnimateScrolling(false);
    // FILL10 lies in mid February, with enough rows above and below it that the ends of the list
    // do not limit the scrolling.
    timeline->handleScrollToEntry(entry("FILL10"));
    const QRect row = table->visualRect(timeline->model()->index(timeline->model()->rowOfEntry(entry("FILL10"))));
    EXPECT_NEAR(row.top(), table->viewport()->height() / 2, 2);
    const int offset = table->verticalScrollBar()->value();
    // No entry means no scrolling: the offset stays as it was.
    timeline->handleScrollToEntry(nullptr);
    EXPECT_EQ(table->verticalScrollBar()->value(), offset);
}

// Counts the requests over a list of more than 600 entries. Asking for every row, or for rows
// merely scrolled past, would exceed the limits by far.
TEST_F(QMXTimeLineViewControllerTest, only_rows_on_screen_ask_for_thumbnails_and_an_arrival_repaints_its_row)
{
    ScratchImageCache images;
    ASSERT_TRUE(images.isValid());

    // Many entries with photos whose files have not arrived, and the newest
    // with a real one.
    for (int i = 0; i < 600; ++i) {
        QMEntry* filler = insertEntry(day2024(2, 1 + i % 28, i % 24), QStringLiteral("PHOTO%1").arg(i));
        // These photos are records without data, so their thumbnails have nothing to load, yet
        // their rows still ask.
        QMPhoto::insertInManagedObjectContext(&context())->setEntry(filler);
    }
    QMEntry* newest = insertEntry(day2024(4, 2), QStringLiteral("APR02"));
    QMPhoto* photo = QMPhoto::insertInManagedObjectContext(&context());
    photo->setEntry(newest);
    ASSERT_TRUE(photo->importPhotoData(kPhotoBytes).ok());
    save();
    // Cells filled while the entries were being saved are thrown away, so the repaint below starts
    // from empty ones.
    timeline->cellDelegate()->discardAllCells();

    QMXTimelineItemDelegate* cells = timeline->cellDelegate();
    // The spy is set up before the first paint, so a thumbnail that arrives early is not missed.
    QSignalSpy repaints(cells, &QMXTimelineItemDelegate::rowNeedsRepaint);
    InteractionTableView* table = timeline->table();
    table->setAnimateScrolling(false);
    table->scrollToTop();
    table->viewport()->repaint();
    // The two extra rows allow for the partly visible ones at the top and bottom edges.
    const int rowsOnScreen = table->viewport()->height() / QMXTimelineModel::entryRowHeight + 2;
    const int first = cells->thumbnailRequestCount();
    EXPECT_GT(first, 0);
    EXPECT_LE(first, rowsOnScreen) << "only the rows painted ask";

    // The newest entry's thumbnail arrives from the cache's own queue and
    // repaints its row, the first entry row under the month's header.
    QElapsedTimer clock;
    clock.start();
    const QModelIndex newestRow = timeline->model()->index(timeline->model()->rowOfEntry(newest));
    // The thumbnail is made elsewhere and reported through the event loop, so events must be
    // processed while waiting. The cell is looked up anew each time, as it can be missing. After
    // 20 seconds the loop gives up and the assertion below fails.
    while (clock.elapsed() < 20000
        && (!cells->cellForIndex(newestRow) || cells->cellForIndex(newestRow)->thumbnail().isNull()))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_FALSE(cells->cellForIndex(newestRow)->thumbnail().isNull());
    bool repainted = false;
    // Other rows may ask for a repaint too, so the recorded calls are searched for the newest
    // entry's index.
    for (const QList<QVariant>& call : repaints)
        repainted = repainted || call.at(0).toModelIndex() == newestRow;
    EXPECT_TRUE(repainted);

    // Scrolling to the end asks for the rows shown there, not for those
    // passed over.
    table->scrollToBottom();
    table->viewport()->repaint();
    // The count runs on from the first screen, so one more screenful is the most that may be
    // added.
    EXPECT_LE(cells->thumbnailRequestCount(), first + rowsOnScreen);
    EXPECT_GT(cells->thumbnailRequestCount(), first);
}

// A row painted before its photo's file exists must not keep the empty result for good: the import
// and save have to lead to a fresh request.
TEST_F(QMXTimeLineViewControllerTest, a_photo_whose_file_arrives_later_fills_the_row_it_left_empty)
{
    ScratchImageCache images;
    ASSERT_TRUE(images.isValid());

    QMEntry* waiting = insertEntry(day2024(4, 2), QStringLiteral("APR02"));
    QMPhoto* photo = QMPhoto::insertInManagedObjectContext(&context());
    photo->setEntry(waiting);
    save();
    timeline->cellDelegate()->discardAllCells();
    QMXTimelineItemDelegate* cells = timeline->cellDelegate();
    InteractionTableView* table = timeline->table();
    table->scrollToTop();
    table->viewport()->repaint();
    const QModelIndex row = timeline->model()->index(timeline->model()->rowOfEntry(waiting));
    // Twenty short turns of the event loop let the first request come back empty before the file
    // is brought in.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(cells->cellForIndex(row));
    ASSERT_TRUE(cells->cellForIndex(row)->thumbnail().isNull()) << "no file yet";

    // The file comes down as a download would bring it.
    ASSERT_TRUE(photo->importPhotoData(kPhotoBytes).ok());
    save();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 20000) {
        // Painting is what asks for the thumbnail, so the row is repainted on each turn until the
        // cell has one.
        table->viewport()->repaint();
        const QMXTimeLineEntryView* cell = cells->cellForIndex(row);
        if (cell && !cell->thumbnail().isNull())
            break;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    EXPECT_FALSE(cells->cellForIndex(row)->thumbnail().isNull()) << "the row shows the photo that arrived";
}

// Sends a drag of `data` over `point` of the viewport and drops it there;
// the drop's answer, or Qt::IgnoreAction when the drag was refused.
Qt::DropAction dragAndDrop(QWidget* viewport, QMimeData* data, const QPoint& point)
{
    // The events are sent straight to the viewport, with no drag session of the platform. They
    // follow Qt's order of enter, move and drop, and a refusal of the enter or move ends the
    // sequence as it would for a real drag. The caller keeps ownership of `data`.
    QDragEnterEvent enter(point, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    if (!enter.isAccepted())
        return Qt::IgnoreAction;
    QDragMoveEvent move(point, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    if (!move.isAccepted())
        return Qt::IgnoreAction;
    QDropEvent drop(QPointF(point), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    // An unaccepted drop is reported as ignored whatever action the event carries, so callers need
    // to compare one value only.
    return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
}

// Compares the pane with the whole list twice: before the first paint its rows must be a correct
// beginning of the list, and after it they must match to the end.
TEST_F(QMXTimeLineViewControllerTest, a_long_list_shows_its_first_rows_and_reads_the_rest_once_painted)
{
    const auto [list, wholeRows, pane] = longList();
    // The 300 added entries, nine new month headers and the fixture's 7 rows make 316.
    ASSERT_GT(wholeRows.size(), 300);
    ASSERT_TRUE(list->hasRestToRead()) << "the pane's list reads its first rows only";
    const int firstRows = pane->model()->rowCount();
    EXPECT_LT(firstRows, 150);
    for (int row = 0; row < firstRows; ++row) {
        EXPECT_EQ(pane->model()->isHeaderRow(row), wholeRows.at(row).isSection()) << row;
        // The cast gives null for a header, and so does the model, so one comparison serves both
        // kinds of row.
        EXPECT_EQ(pane->model()->entryAtRow(row), dynamic_cast<QMEntry*>(wholeRows.at(row).object())) << row;
    }

    pane->view()->show();
    // Showing the pane leads to a paint, and the read follows from the event loop, which qWaitFor
    // keeps running for up to 5 seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !list->hasRestToRead(); }, 5000)) << "read once the rows were painted";
    ASSERT_EQ(pane->model()->rowCount(), wholeRows.size());
    for (int row = 0; row < int(wholeRows.size()); ++row) {
        EXPECT_EQ(pane->model()->isHeaderRow(row), wholeRows.at(row).isSection()) << row;
        EXPECT_EQ(pane->model()->entryAtRow(row), dynamic_cast<QMEntry*>(wholeRows.at(row).object())) << row;
    }
    const QScrollBar* bar = pane->table()->verticalScrollBar();
    // Half the height of 300 rows is a loose bound, but the fewer than 150 rows read at first
    // could not reach it with entry rows alone.
    EXPECT_GT(bar->maximum(), 300 * QMXTimelineModel::entryRowHeight / 2) << "the scroll bar spans every row";
}

// Without the early read, End would stop at the last of the first rows and not at JAN10.
TEST_F(QMXTimeLineViewControllerTest, end_pressed_before_the_rest_is_read_goes_to_the_oldest_entry_of_the_whole_list)
{
    const auto [list, wholeRows, pane] = longList();
    ASSERT_TRUE(list->hasRestToRead());

    // The key comes before any paint, so before the read that follows one.
    QTest::keyClick(pane->table(), Qt::Key_End);
    EXPECT_FALSE(list->hasRestToRead()) << "End read the rest of the list first";
    ASSERT_EQ(pane->model()->rowCount(), wholeRows.size());
    const QModelIndex current = pane->table()->currentIndex();
    ASSERT_TRUE(current.isValid());
    // The last row of the whole list is an entry and not a header, so the cast gives the entry to
    // compare with.
    EXPECT_EQ(pane->model()->entryAtRow(current.row()), dynamic_cast<QMEntry*>(wholeRows.last().object()));
}

// Runs through the refusals first, then the marking of the row, and last the drop itself, so the
// entry can be checked to have no photo until that point.
TEST_F(QMXTimeLineViewControllerTest, a_photo_dropped_on_a_row_becomes_an_attachment_of_that_entry)
{
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    QImage picture(120, 90, QImage::Format_RGB32);
    picture.fill(QColor(40, 120, 200));
    const QString file = QDir(scratch.path()).filePath(QStringLiteral("harbour.png"));
    ASSERT_TRUE(picture.save(file, "PNG"));
    const QString text = QDir(scratch.path()).filePath(QStringLiteral("notes.txt"));
    QFile notes(text);
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("just words");
    notes.close();

    QWidget* viewport = timeline->table()->viewport();
    const int row = timeline->model()->rowOfEntry(entry("MAR15"));
    const QPoint onRow = centreOfRow(row);
    const QPoint onHeader = centreOfRow(0);

    // Plain text, and anything over a month's header, is refused.
    auto words = std::make_unique<QMimeData>();
    words->setUrls({ QUrl::fromLocalFile(text) });
    // The row would take a photo, so this refusal is due to the text file. The next one uses the
    // photo, so that refusal is due to the header.
    EXPECT_EQ(dragAndDrop(viewport, words.get(), onRow), Qt::IgnoreAction);
    auto photoOverHeader = std::make_unique<QMimeData>();
    photoOverHeader->setUrls({ QUrl::fromLocalFile(file) });
    EXPECT_EQ(dragAndDrop(viewport, photoOverHeader.get(), onHeader), Qt::IgnoreAction);
    EXPECT_TRUE(entry("MAR15")->photos().isEmpty());

    // While the photo is over the row, the row is marked.
    auto photo = std::make_unique<QMimeData>();
    photo->setUrls({ QUrl::fromLocalFile(file) });
    // The enter event is sent by itself here, since the mark has to be looked at between entering
    // and leaving; the helper would go straight on to the drop.
    QDragEnterEvent enter(onRow, Qt::CopyAction, photo.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_EQ(timeline->cellDelegate()->dropRow(), QPersistentModelIndex(timeline->model()->index(row)));
    QDragLeaveEvent leave;
    QApplication::sendEvent(viewport, &leave);
    EXPECT_FALSE(timeline->cellDelegate()->dropRow().isValid());

    EXPECT_EQ(dragAndDrop(viewport, photo.get(), onRow), Qt::CopyAction);
    QElapsedTimer clock;
    clock.start();
    // The photo may be attached after the drop has been answered, so events are processed until it
    // appears or 20 seconds have passed.
    while (clock.elapsed() < 20000 && entry("MAR15")->photos().isEmpty())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(entry("MAR15")->photos().size(), 1) << "the dropped photo did not reach the entry";
    EXPECT_TRUE(entry("MAR05B")->photos().isEmpty()) << "another entry got the photo";
}

// Follows the entries from the table's selection through the pasteboard to another journal, with
// the sidebar taking the drop as it would from a real drag.
TEST_F(QMXTimeLineViewControllerTest, a_drag_of_the_chosen_rows_carries_their_entries_to_a_sidebar_journal)
{
    QMJournal* home = QMJournal::insertInManagedObjectContext(&context());
    home->setName(QStringLiteral("Home"));
    home->setSortOrderValue(1);
    save();
    InteractionTableView* table = timeline->table();
    const int mar15 = timeline->model()->rowOfEntry(entry("MAR15"));
    const int jan10 = timeline->model()->rowOfEntry(entry("JAN10"));

    // Nothing chosen, nothing to drag.
    table->setCurrentIndex(timeline->model()->index(mar15));
    table->clearSelection();
    EXPECT_TRUE(timeline->pasteboardItemsForDraggedRows().isEmpty());

    // JAN10 is clicked before MAR15, so the order expected below can come from the rows and not
    // from the clicks.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, centreOfRow(jan10));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::ControlModifier, centreOfRow(mar15));
    const QList<platform::PasteboardItem> items = timeline->pasteboardItemsForDraggedRows();
    ASSERT_EQ(items.size(), 2);
    // Row order, newest first, each naming its own entry.
    const QList<QMEntry*> expected { entry("MAR15"), entry("JAN10") };
    for (int i = 0; i < items.size(); ++i) {
        QMPasteboardItem core;
        // The item is copied type by type into the core's own pasteboard item, the form from which
        // an entry can be read back.
        for (const QString& type : items[i].types())
            core.setData(items[i].dataForType(type), type);
        EXPECT_EQ(QMEntry::entryFromPasteboardItem(core, context()), expected[i]) << i;
        EXPECT_TRUE(items[i].types().contains(QMEntry::readableTypesForPasteboardItems().first())) << i;
    }

    QMXSideMenuViewController sidebar;
    sidebar.view()->resize(220, 600);
    // The sidebar gets a filter of its own over the same context, so the entries it moves are the
    // very objects checked below.
    sidebar.setFilter(QMFilteredEntriesResultsController::create(&context()));
    const int homeRow = QMXFirstRowOfJournal(sidebar.contents(), home);
    // A journal that has no row gives a negative number, which must not be passed on as the place
    // of the drop.
    ASSERT_GE(homeRow, 0);
    platform::Pasteboard dragged;
    dragged.writeItems(items);
    EXPECT_TRUE(sidebar.acceptDrop(dragged, {}, Qt::CopyAction | Qt::MoveAction, homeRow, nullptr));
    EXPECT_EQ(entry("MAR15")->journal(), home);
    EXPECT_EQ(entry("JAN10")->journal(), home);
    // JAN20 sits in the same month as a dragged entry, so it shows that the move went by entry and
    // not by section.
    EXPECT_EQ(entry("JAN20")->journal(), work) << "an entry not chosen moved too";
    EXPECT_EQ(home->entryCount(), 2u);
    EXPECT_FALSE(context().hasChanges()) << "the move was not saved";
}

// The same two ways with the filter's own selection plug-in.
class QMXTimeLineSelectionPluginTest : public QMXTimeLineViewControllerTest {
protected:
    // The base class has already built a pane, so the finder is cleared and the plug-in added
    // before a second one is made. The order matters, as the new pane has to meet the plug-in when
    // it is created.
    void SetUp() override
    {
        QMXTimeLineViewControllerTest::SetUp();
        QMXWorkPaneSelection::setFinder({});
        plugin = QMFilteredEntriesSelection::create();
        filter->addServicePlugin(plugin);
        // A timeline made after the plug-in came.
        timeline.reset(QMXTimeLineViewController::controllerWithFilter(filter));
        timeline->view()->resize(420, 500);
        timeline->view()->show();
        drainMainQueue();
    }

    std::shared_ptr<QMFilteredEntriesSelection> plugin;
};

// Goes both ways in one test: a row chosen in the table reaches the plug-in, entries chosen in the
// plug-in reach the table, and a click on a date sets the day.
TEST_F(QMXTimeLineSelectionPluginTest, the_table_and_the_plugin_follow_each_other)
{
    QMXTimelineModel* model = timeline->model();
    timeline->table()->selectionModel()->select(model->index(5), QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(plugin->selected(), QSet<QMEntry*> { entries.value("JAN20") });

    plugin->selectEntries({ entries.value("MAR15"), entries.value("JAN10") });
    drainMainQueue();
    const QList<QMEntry*> rows = timeline->currentlySelectedEntriesInTable();
    // The entries come back in row order, whatever the order in the set given to the plug-in.
    EXPECT_EQ(rows, (QList<QMEntry*> { entries.value("MAR15"), entries.value("JAN10") }));

    const QRect row = timeline->table()->visualRect(model->index(2));
    QTest::mouseClick(timeline->table()->viewport(), Qt::LeftButton, {},
        QMXTimeLineEntryView::dateColumnRect(row).center().toPoint());
    // The day is optional, so it is asserted before it is dereferenced below.
    ASSERT_TRUE(plugin->dayViewDate());
    // Calendar days in local time are compared, not moments, so the time of day stored with either
    // date does not matter.
    EXPECT_EQ(plugin->dayViewDate()->dateInLocalTimeZone().date(),
        entries.value("MAR05B")->creationDate().toLocalTime().date());
    EXPECT_TRUE(plugin->selected().isEmpty()) << "a day replaces the selected entries";
}

} // namespace
