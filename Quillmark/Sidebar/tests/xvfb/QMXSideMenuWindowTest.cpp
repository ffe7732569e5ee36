// The sidebar in a real window on an X server: real clicks choose journals,
// a real drag moves a journal row to another place and one from the
// timeline moves an entry into another journal. Its screenshot goes
// to docs/screenshots/main-window/sidebar.png.

#include "Quillmark/Sidebar/QMXSideMenuTableView.h"
#include "Quillmark/Sidebar/QMXSideMenuViewController.h"
#include "Quillmark/Timeline/QMXTimeLineViewController.h"
#include "Quillmark/Timeline/QMXTimelineModel.h"
#include "Quillmark/tests/xvfb/JournalWindowTestSupport.h"

#include "core/foundation/Appearance/QMColor.h"
#include "core/services/Criteria/QMFilteredEntriesCriteria.h"
#include "core/entities/Entries/tests/QMEntryQueriesTestSupport.h"
#include "core/services/Lists/QMFilteredEntriesResultsController.h"

#include "platform/testsupport/LetTimePass.h"
#include "platform/ui/testing/Screenshots.h"
#include "platform/ui/testing/XvfbSupport.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace platform::uitest;
using Kind = QMXSideMenuRowContents::Kind;

namespace {

// A window with the sidebar at the left of an empty list column, over a
// store of five journals with entries.
struct SidebarWindow {
    // Members are destroyed in the reverse of this order, so the store is declared first and
    // outlives the filter, the window and the sidebar that work on its objects.
    QMTestStore store;
    QList<QMJournal*> journals;
    std::shared_ptr<QMFilteredEntriesResultsController> filter;
    QWidget window;
    QMXSideMenuViewController sidebar;

    // Fills and saves the store first, then builds the window, and hands the filter to the sidebar
    // last, when its view already sits in the layout.
    SidebarWindow()
    {
        platform::ManagedObjectContext& context = store.mainContext();
        const QStringList names { QStringLiteral("Journal"), QStringLiteral("Travel"), QStringLiteral("Work notes"),
            QStringLiteral("Dreams"), QStringLiteral("Garden") };
        const QList<quint32> colours { 0x2A8BF2, 0x16D6D9, 0xFFC107, 0x8E7CC3, 0x4CAF50 };
        for (int i = 0; i < names.size(); ++i) {
            QMJournal* journal = entryqueries::makeJournal(context, names[i]);
            journal->setSortOrderValue(i);
            journal->setColor(RGBHex(colours[i]));
            // The count varies by journal: (i + 1) * 7 % 23 gives 7, 14, 21, 5 and 12 entries.
            // With e at most 20, the day 1 + e % 27 stays at 21 or below, so each date exists in
            // its month.
            for (int e = 0; e < (i + 1) * 7 % 23; ++e)
                entryqueries::makeEntry(context, journal, entryqueries::utc(2020 + e % 6, 1 + e % 12, 1 + e % 27));
            journals.append(journal);
        }
        journals[2]->setSortModeValue(JournalSortMode::editDate);
        QMJournal* trash = QMJournal::trashJournalInContext(context);
        entryqueries::makeEntry(context, trash, entryqueries::utc(2024, 3, 3));
        // Saved here so that a later hasChanges() on the main context tells only of what a drag
        // did, not of this setup.
        QMTestStore::save(context);

        // Both questions get a fixed no, so the sidebar doesn't depend on any account of the
        // machine that runs the tests.
        sidebar.actions.isSignedIn = [] { return false; };
        sidebar.actions.userHasOptedOutOfSync = [] { return false; };
        filter = QMFilteredEntriesResultsController::create(&context);
        auto* row = new QHBoxLayout(&window);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        QWidget* side = sidebar.view();
        side->setFixedWidth(220);
        row->addWidget(side);
        auto* rest = new QLabel(QStringLiteral("Timeline"), &window);
        rest->setAlignment(Qt::AlignCenter);
        rest->setAutoFillBackground(true);
        rest->setBackgroundRole(QPalette::Base);
        row->addWidget(rest, 1);
        window.resize(560, 520);
        window.setWindowTitle(QStringLiteral("Quillmark"));
        sidebar.setFilter(filter);
    }

    // Dereferenced without a check: the constructor has already asked the sidebar for its view.
    QMXSideMenuTableView& table() { return *sidebar.sideMenuTableView(); }
    // Looked up anew on each call, because a drag changes the rows. A row number kept from before
    // a move would point at another journal.
    int rowOf(QMJournal* journal) const { return QMXFirstRowOfJournal(sidebar.contents(), journal); }
    int rowOf(Kind kind) const { return QMXFirstRowOfKind(sidebar.contents(), kind); }
    // A point of the row in screen coordinates; `fraction` of its height.
    QPoint screenPointOfRow(int row, double fraction = 0.5)
    {
        const QRect rect = table().visualRect(table().model()->index(row, 0));
        return table().viewport()->mapToGlobal(QPoint(rect.left() + 60, rect.top() + int(rect.height() * fraction)));
    }
    // No journal set and an empty set both come back as an empty set, so isEmpty() holds for a
    // filter without a restriction in either form.
    QSet<QMJournal*> criteriaJournals() { return filter->criteria()->journals().value_or(QSet<QMJournal*>()); }
};

using journalwindowtest::clickAt;

// Presses at `from`, moves to `to` in steps and lets go, all in one xdotool
// run that is started and not waited for: the drag runs its own event loop.
std::unique_ptr<QProcess> startDrag(const QPoint& from, const QPoint& to)
{
    // The pointer is put on the start and the button goes down there, before any movement, so the
    // press lands on the row to be dragged.
    QStringList path { "mousemove", "--sync", QString::number(from.x()), QString::number(from.y()), "mousedown", "1" };
    for (int step = 1; step <= 12; ++step) {
        // Multiplied before it is divided, so that the last step lands exactly on `to`. Over 120
        // pixels the steps are 10 apart, and step 12 gives 120. The path in between gives the view
        // a series of moves rather than one jump.
        const QPoint at = from + (to - from) * step / 12;
        path << "sleep"
             << "0.05"
             << "mousemove" << QString::number(at.x()) << QString::number(at.y());
    }
    // The pointer rests on the target before the button is let go. With 12 pauses of 0.05 seconds
    // and this one, a drag takes at least 0.9 seconds.
    path << "sleep"
         << "0.3"
         << "mouseup"
         << "1";
    // The caller has to keep the returned process until it has ended: destroying a running
    // QProcess kills it, and the button might then never be let go.
    auto drag = std::make_unique<QProcess>();
    drag->start(QStringLiteral("xdotool"), path);
    return drag;
}

} // namespace

TEST(SideMenuWindow, clicked_rows_choose_the_journals_of_the_window)
{
    QM_REQUIRE_XVFB();
    SidebarWindow w;
    ASSERT_TRUE(showAndActivate(&w.window));
    // Row positions can only be asked for once the table has rows, hence this wait before the
    // first click.
    ASSERT_TRUE(waitUntil([&] { return w.table().numberOfRows() > 0; }));
    ASSERT_TRUE(clickAt(w.screenPointOfRow(w.rowOf(w.journals[1]))));
    ASSERT_TRUE(waitUntil([&] { return w.criteriaJournals() == QSet<QMJournal*> { w.journals[1] }; }))
        << "criteria: " << w.criteriaJournals().size();
    // The plain click before left only the second journal chosen; with ctrl held, the fourth has
    // to join it instead of replacing it.
    ASSERT_TRUE(clickAt(w.screenPointOfRow(w.rowOf(w.journals[3])), QStringLiteral("ctrl")));
    ASSERT_TRUE(waitUntil([&] {
        return w.criteriaJournals() == (QSet<QMJournal*> { w.journals[1], w.journals[3] });
    })) << "criteria: "
        << w.criteriaJournals().size();
    // Settings is no selection: the journals stay.
    ASSERT_TRUE(clickAt(w.screenPointOfRow(w.rowOf(Kind::settings))));
    // A click that chose nothing leaves no sign to wait for.
    testsupport::letTimePass(std::chrono::milliseconds(100));
    EXPECT_EQ(w.criteriaJournals(), (QSet<QMJournal*> { w.journals[1], w.journals[3] }));
    ASSERT_TRUE(clickAt(w.screenPointOfRow(w.rowOf(Kind::allEntries))));
    EXPECT_TRUE(waitUntil([&] { return w.criteriaJournals().isEmpty(); }));
    // All Entries has to be the only selected row, so both journal rows must have lost their
    // selection along with the criteria.
    EXPECT_EQ(w.table().selectedRowIndexes(), QSet<int> { w.rowOf(Kind::allEntries) });
}

TEST(SideMenuWindow, a_journal_row_dragged_below_the_last_moves_there)
{
    QM_REQUIRE_XVFB();
    SidebarWindow w;
    ASSERT_TRUE(showAndActivate(&w.window));
    ASSERT_TRUE(waitUntil([&] { return w.table().numberOfRows() > 0; }));
    ASSERT_TRUE(clickAt(w.screenPointOfRow(w.rowOf(w.journals[1]))));
    ASSERT_TRUE(waitUntil([&] { return w.criteriaJournals() == QSet<QMJournal*> { w.journals[1] }; }));
    // Taken before the drag, so the picture shows the journals in the order of the setup with the
    // second one selected.
    const Screenshot shot = screenshotOfWindow(&w.window, QStringLiteral("main-window"), QStringLiteral("sidebar"));
    EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();

    // The first journal, dragged to the upper edge of New Journal: after the
    // last journal.
    const std::unique_ptr<QProcess> drag
        = startDrag(w.screenPointOfRow(w.rowOf(w.journals[0])), w.screenPointOfRow(w.rowOf(Kind::newJournal), 0.1));
    ASSERT_TRUE(drag->waitForStarted());
    // The first journal goes to the end and the other four each move up one place: 0, 1, 2, 3, 4
    // becomes 1, 2, 3, 4, 0.
    const QList<QMJournal*> expected { w.journals[1], w.journals[2], w.journals[3], w.journals[4], w.journals[0] };
    EXPECT_TRUE(waitUntil([&] { return w.sidebar.journalsInRows() == expected; }, 15000))
        << "first row now: " << w.sidebar.journalsInRows().value(0)->name().toStdString();
    // The first xdotool run has to be over before the next drag starts, or two runs would steer
    // the same pointer.
    EXPECT_TRUE(waitUntil([&] { return drag->state() == QProcess::NotRunning; }, 15000));
    // The rows alone could show an order that was never written. This reads the order from the
    // context, and the next check shows that nothing there is left unsaved.
    EXPECT_EQ(QMJournal::allVisibleJournals(w.store.mainContext()), expected) << "the order is stored";
    EXPECT_FALSE(w.store.mainContext().hasChanges());
    EXPECT_FALSE(w.table().currentDrop().has_value()) << "no drop mark left behind";

    // Dropped on the Trash row, a journal is refused: nothing changes.
    const std::unique_ptr<QProcess> refused
        = startDrag(w.screenPointOfRow(w.rowOf(w.journals[1])), w.screenPointOfRow(w.rowOf(Kind::trash)));
    ASSERT_TRUE(refused->waitForStarted());
    EXPECT_TRUE(waitUntil([&] { return refused->state() == QProcess::NotRunning; }, 15000));
    // A refused drop leaves no sign to wait for.
    testsupport::letTimePass(std::chrono::milliseconds(300));
    EXPECT_EQ(w.sidebar.journalsInRows(), expected);
}

TEST(SideMenuWindow, an_entry_dragged_from_the_timeline_onto_a_journal_moves_there)
{
    QM_REQUIRE_XVFB();
    SidebarWindow w;
    auto criteria = QMFilteredEntriesCriteria::criteriaWithContext(&w.store.mainContext());
    criteria->setJournals(QSet<QMJournal*> { w.journals[1] });
    // A second results controller with its own criteria feeds the timeline, so listing one journal
    // there leaves the sidebar's filter as it was.
    auto listed = QMFilteredEntriesResultsController::create(&w.store.mainContext(), criteria);
    std::unique_ptr<QMXTimeLineViewController> timeline(QMXTimeLineViewController::controllerWithFilter(listed));
    // The cast relies on the QHBoxLayout that SidebarWindow puts on the window. Of the 540 pixels
    // beside the sidebar, the stretch factors 1 and 2 give about 180 to the label and 360 to the
    // timeline, if the minimum sizes allow it.
    static_cast<QHBoxLayout*>(w.window.layout())->addWidget(timeline->view(), 2);
    w.window.resize(760, 520);
    ASSERT_TRUE(showAndActivate(&w.window));
    // More than one row is needed because the first may be a header, which is no entry to drag.
    ASSERT_TRUE(waitUntil([&] { return w.table().numberOfRows() > 0 && timeline->model()->rowCount() > 1; }));

    InteractionTableView* table = timeline->table();
    const int row = timeline->model()->isHeaderRow(0) ? 1 : 0;
    QMEntry* dragged = timeline->model()->entryAtRow(row);
    ASSERT_NE(dragged, nullptr);
    // Read before the drag starts. The setup gave this journal 5 entries, so 6 are expected
    // afterwards.
    const quint64 before = w.journals[3]->entryCount();
    const QRect rect = table->visualRect(timeline->model()->index(row));
    // Pressed in the middle of the row's width, unlike screenPointOfRow(), which stays 60 pixels
    // from the left edge and measures the sidebar's table only.
    const QPoint from = table->viewport()->mapToGlobal(QPoint(rect.left() + rect.width() / 2, rect.center().y()));
    const std::unique_ptr<QProcess> drag = startDrag(from, w.screenPointOfRow(w.rowOf(w.journals[3])));
    ASSERT_TRUE(drag->waitForStarted());
    EXPECT_TRUE(waitUntil([&] { return dragged->journal() == w.journals[3]; }, 15000))
        << "the entry stayed in " << (dragged->journal() ? dragged->journal()->name().toStdString() : "none");
    // The entry can change its journal while xdotool is still finishing, so the end of the process
    // is awaited separately.
    EXPECT_TRUE(waitUntil([&] { return drag->state() == QProcess::NotRunning; }, 15000));
    EXPECT_EQ(w.journals[3]->entryCount(), before + 1);
    EXPECT_FALSE(w.store.mainContext().hasChanges()) << "the move was not saved";
}
