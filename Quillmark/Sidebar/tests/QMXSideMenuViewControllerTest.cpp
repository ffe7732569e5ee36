// The sidebar controller over a store: rows and counts, the selection writing and following the
// criteria, and clicks on its rows.
#include "QMXSideMenuTestSupport.h"

#include "Quillmark/Sidebar/QMXSideMenuBasicCellView.h"
#include "Quillmark/Sidebar/QMXSideMenuJournalCellView.h"
#include "Quillmark/Sidebar/QMXSyncStatusCell.h"

#include "QMXKit/Account/QMXSyncUIController.h"

#include "QMXKit/Pasteboard/QMXPasteboardResult.h"
#include "QMXKit/Pasteboard/QMXWaitForPromiseDragSheetController.h"

#include "core/services/Analytics/tests/QMUsageEventListener.h"
#include "core/sync/NetServices/QMBaseNetServices.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Notifications/NotificationCenter.h"

#include <QApplication>
#include <QDropEvent>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#include <gtest/gtest.h>

using namespace sidemenutest;

namespace {

// Gives a marker text when the row's cell is of another class, so a comparison fails with a
// readable value instead of a null dereference.
QString detailText(QMXSideMenuTableView& table, int row)
{
    auto* cell = qobject_cast<QMXSideMenuBasicCellView*>(table.cellAtRow(row));
    return cell ? cell->detailTextField()->text() : QStringLiteral("<no basic cell>");
}

QMXSideMenuJournalCellView* journalCell(QMXSideMenuTableView& table, int row)
{
    return qobject_cast<QMXSideMenuJournalCellView*>(table.cellAtRow(row));
}

// Selects as the user does: through the table's selection rule.
void userSelects(QMXSideMenuTableView& table, const QList<int>& rows)
{
    // The rows are gathered into one selection and handed over in a single call, so the rule
    // judges them together. Selected one after another, All Entries and a journal would each be
    // proposed alone and the mixed cases would not be tested.
    QItemSelection selection;
    for (int row : rows)
        selection.select(table.model()->index(row, 0), table.model()->index(row, 0));
    table.selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// visualRect() gives viewport coordinates, so the clicks made with this point have to be sent to
// the table's viewport and not to the table.
QPoint centreOfRow(QMXSideMenuTableView& table, int row)
{
    return table.visualRect(table.model()->index(row, 0)).center();
}

} // namespace

TEST(QMXSideMenuViewController, rows_and_counts_of_a_store)
{
    SideMenuFixture f;
    EXPECT_EQ(f.kinds(),
        (QList<Kind> { Kind::today, Kind::onThisDay, Kind::separator, Kind::allEntries, Kind::journal, Kind::journal,
            Kind::journal, Kind::newJournal, Kind::separator, Kind::trash, Kind::settings, Kind::separator,
            Kind::signIn, Kind::syncStatus }));
    EXPECT_EQ(f.sidebar.journalsInRows(), (QList<QMJournal*> { f.alpha, f.beta, f.gamma }))
        << "the Trash journal is hidden and has no row of its own";
    QMXSideMenuTableView& table = f.table();
    ASSERT_EQ(table.numberOfRows(), 14);
    struct Count {
        QMJournal* journal;
        quint64 count;
    };
    // Alpha's 2 are the entries of 3 January 2026 and 10 June 2025. Gamma shows that an empty
    // journal displays a 0 and not a blank.
    for (const Count& c : QList<Count> { { f.alpha, 2 }, { f.beta, 1 }, { f.gamma, 0 } }) {
        QMXSideMenuJournalCellView* cell = journalCell(table, f.rowOf(c.journal));
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->journal(), c.journal);
        EXPECT_EQ(cell->journalNameTextField()->text(), c.journal->name());
        EXPECT_EQ(cell->entryCountTextField()->text(), QString::number(c.count)) << c.journal->name().toStdString();
    }
    QMXSideMenuJournalCellView* all = journalCell(table, f.rowOf(Kind::allEntries));
    ASSERT_NE(all, nullptr);
    // All Entries uses the same cell class as the journals, and the null journal is what tells its
    // cell apart.
    EXPECT_EQ(all->journal(), nullptr);
    EXPECT_EQ(all->journalNameTextField()->text(), QStringLiteral("All Entries"));
    EXPECT_EQ(all->entryCountTextField()->text(), QStringLiteral("3")) << "entries outside the Trash";
    EXPECT_EQ(detailText(table, f.rowOf(Kind::trash)), QStringLiteral("1"));
    EXPECT_EQ(detailText(table, f.rowOf(Kind::onThisDay)), QStringLiteral("1")) << "10 June 2025, a year before now";
    // This list belongs to the On This Day row, not to Today: its one entry is from 10 June 2025,
    // and the fixture has none dated 10 June 2026.
    EXPECT_EQ(f.sidebar.todayEntries().size(), 1);
    EXPECT_EQ(detailText(table, f.rowOf(Kind::today)), QString());
    EXPECT_NE(qobject_cast<QMXSyncStatusCell*>(table.cellAtRow(f.rowOf(Kind::syncStatus))), nullptr);
    // The controller's own pointer, the table's cell and the cell the sync controller writes to
    // must be one object, or status changes would go to a cell nobody sees.
    EXPECT_EQ(f.sidebar.syncStatusCell(), table.cellAtRow(f.rowOf(Kind::syncStatus)));
    EXPECT_EQ(f.sidebar.syncUIController()->statusCell(), f.sidebar.syncStatusCell()) << "the row is driven";
    EXPECT_EQ(f.sidebar.syncStatusCell()->textField()->text(), QStringLiteral("Sync Disabled"))
        << "no net services here";

    struct Highlight {
        Kind kind;
        QMXSidebarRowView::HighlightStyle style;
    };
    // The highlight does not say whether a row can be selected: Today can be, yet its style is
    // none.
    for (const Highlight& h : QList<Highlight> { { Kind::allEntries, QMXSidebarRowView::HighlightStyle::sourceList },
             { Kind::journal, QMXSidebarRowView::HighlightStyle::sourceList },
             { Kind::trash, QMXSidebarRowView::HighlightStyle::sourceList },
             { Kind::today, QMXSidebarRowView::HighlightStyle::none },
             { Kind::settings, QMXSidebarRowView::HighlightStyle::none } }) {
        const QMXSidebarRowView* rowView = table.rowViewAtRow(f.rowOf(h.kind));
        ASSERT_NE(rowView, nullptr);
        EXPECT_EQ(rowView->selectionHighlightStyle(), h.style) << int(h.kind);
    }
    EXPECT_EQ(table.rowViewAtRow(f.rowOf(f.beta))->rowJournal(), f.beta);
    EXPECT_EQ(table.rowViewAtRow(f.rowOf(Kind::trash))->rowJournal(), nullptr);
}

TEST(QMXSideMenuViewController, a_store_with_one_journal_has_no_all_entries_row)
{
    SideMenuFixture f(false);
    QMJournal* only = entryqueries::makeJournal(f.store.mainContext(), QStringLiteral("Only"));
    QMTestStore::save(f.store.mainContext());
    f.signedIn = true;
    // The rows were built for an empty store and a signed-out user, so the new journal's save and
    // the changed flag are followed by an explicit rebuild.
    f.sidebar.reloadRows();
    EXPECT_EQ(f.kinds(),
        (QList<Kind> { Kind::today, Kind::onThisDay, Kind::separator, Kind::journal, Kind::newJournal, Kind::separator,
            Kind::trash, Kind::settings, Kind::separator, Kind::syncStatus }));
    EXPECT_EQ(f.sidebar.journalsInRows(), QList<QMJournal*> { only });
    // Counting the Trash must not create it. The row shows 0 while the lookup for an existing
    // Trash journal still finds nothing.
    EXPECT_EQ(detailText(f.table(), f.rowOf(Kind::trash)), QStringLiteral("0")) << "no Trash journal is made for it";
    EXPECT_EQ(QMJournal::existingTrashJournalInContext(f.store.mainContext()), nullptr);
}

TEST(QMXSideMenuViewController, selection_writes_the_criteria)
{
    SideMenuFixture f;
    struct Case {
        const char* name;
        QList<int> rows;
        QSet<QMJournal*> expected;
    };
    const QList<Case> cases {
        { "one journal", { f.rowOf(f.beta) }, { f.beta } },
        { "two journals", { f.rowOf(f.alpha), f.rowOf(f.gamma) }, { f.alpha, f.gamma } },
        { "All Entries: no restriction", { f.rowOf(Kind::allEntries) }, {} },
        { "Trash", { f.rowOf(Kind::trash) }, { f.trash } },
        { "All Entries among journals drops out", { f.rowOf(Kind::allEntries), f.rowOf(f.beta) }, { f.beta } },
    };
    for (const Case& c : cases) {
        // Gamma alone is the result of none of the cases, so each one has to write the criteria
        // itself and can't pass on what the previous case left.
        f.criteria()->setJournals(QSet<QMJournal*> { f.gamma });
        userSelects(f.table(), c.rows);
        EXPECT_EQ(f.criteriaJournals(), c.expected) << c.name;
        // The flag has to read false again once the selection is done, ready for criteria changes
        // that come from elsewhere.
        EXPECT_FALSE(f.sidebar.ignoreCriteriaChanges());
    }
}

TEST(QMXSideMenuViewController, today_on_this_day_and_sign_in_leave_the_criteria)
{
    SideMenuFixture f;
    for (Kind kind : { Kind::today, Kind::onThisDay, Kind::signIn }) {
        f.criteria()->setJournals(QSet<QMJournal*> { f.beta });
        userSelects(f.table(), { f.rowOf(kind) });
        // Both checks are needed: a row that refused the selection would leave the criteria alone
        // as well, and would pass the second check by itself.
        EXPECT_EQ(f.table().selectedRowIndexes(), QSet<int> { f.rowOf(kind) }) << int(kind);
        EXPECT_EQ(f.criteriaJournals(), QSet<QMJournal*> { f.beta }) << int(kind);
    }
}

TEST(QMXSideMenuViewController, the_selection_follows_criteria_changed_elsewhere)
{
    SideMenuFixture f;
    QMJournal* hidden = entryqueries::makeJournal(f.store.mainContext(), QStringLiteral("Hidden"), true);
    QMTestStore::save(f.store.mainContext());
    // Two of the cases below put the hidden journal into the criteria, so the filter is told to
    // allow such journals.
    f.filter->setShouldAllowHiddenJournals(true);
    struct Case {
        const char* name;
        QSet<QMJournal*> journals;
        QSet<int> expected;
    };
    // An empty set selects row 0, which is Today, and not the All Entries row. The same fallback
    // applies when no journal of the set has a row: { hidden, beta } gives Beta's row, { hidden }
    // alone gives row 0.
    const QList<Case> cases {
        { "one journal", { f.beta }, { f.rowOf(f.beta) } },
        { "two journals", { f.alpha, f.gamma }, { f.rowOf(f.alpha), f.rowOf(f.gamma) } },
        { "the Trash", { f.trash }, { f.rowOf(Kind::trash) } },
        { "none: row 0 alone", {}, { 0 } },
        { "a journal without a row is left out", { hidden, f.beta }, { f.rowOf(f.beta) } },
        { "only journals without rows: row 0", { hidden }, { 0 } },
    };
    for (const Case& c : cases) {
        f.criteria()->setJournals(c.journals);
        EXPECT_EQ(f.table().selectedRowIndexes(), c.expected) << c.name;
    }
}

TEST(QMXSideMenuViewController, clicks_on_rows)
{
    SideMenuFixture f;
    QStringList calls;
    std::optional<QDateTime> dayViewDate;
    std::optional<QDateTime> onThisDayDate;
    // A reference to the sidebar's own callbacks, so the assignments below replace them in place.
    // The isSignedIn, userHasOptedOutOfSync and now callbacks set by the fixture stay.
    QMXSideMenuActions& actions = f.sidebar.actions;
    actions.showPreferencesPane = [&](const QString& pane) { calls.append(QStringLiteral("prefs ") + pane); };
    actions.showNewJournalSheet = [&] { calls.append(QStringLiteral("new journal")); };
    actions.showJournalSettings
        = [&](QMJournal* journal) { calls.append(QStringLiteral("settings of ") + journal->name()); };
    actions.showLoginWindow = [&] { calls.append(QStringLiteral("sign in")); };
    actions.syncButtonClicked = [&] { calls.append(QStringLiteral("sync")); };
    actions.setDayViewDate = [&](const QMWallClockDate& date) { dayViewDate = date.dateInLocalTimeZone(); };
    actions.setOnThisDayDate = [&](const QMWallClockDate& date) { onThisDayDate = date.dateInLocalTimeZone(); };
    int reselects = 0;
    platform::ObserverToken reselect = platform::NotificationCenter::defaultCenter().addObserver(
        QMXShouldReselectActiveWorkPaneNotification, nullptr, {}, [&](const platform::Notification& n) {
            // The notification carries neither a sender nor details, so an observer learns that a
            // reselect is wanted but not which row was clicked.
            EXPECT_EQ(n.object, nullptr);
            EXPECT_TRUE(n.userInfo.isEmpty());
            ++reselects;
        });

    struct Case {
        Kind kind;
        QStringList calls;
        int reselects;
    };
    // A click either calls one action, asks for a reselect, or does neither. The Trash belongs to
    // the last group although its selection writes the criteria, while a journal click asks for
    // the reselect.
    const QList<Case> cases {
        { Kind::settings, { QStringLiteral("prefs PrefsGeneralViewController") }, 0 },
        { Kind::newJournal, { QStringLiteral("new journal") }, 0 },
        { Kind::signIn, { QStringLiteral("sign in") }, 0 },
        { Kind::syncStatus, { QStringLiteral("sync") }, 0 },
        { Kind::journal, {}, 1 },
        { Kind::trash, {}, 0 },
        { Kind::separator, {}, 0 },
    };
    for (const Case& c : cases) {
        // Both records are cleared for each case, so the expected values describe a single click.
        calls.clear();
        reselects = 0;
        f.sidebar.didClickRow(f.rowOf(c.kind));
        EXPECT_EQ(calls, c.calls) << int(c.kind);
        EXPECT_EQ(reselects, c.reselects) << int(c.kind);
    }

    f.criteria()->setJournals(QSet<QMJournal*> { f.beta });
    reselects = 0;
    // No row is selected here, so it is the click itself that clears the journals. That matters
    // when the selection rule has dropped All Entries from a proposal and the selection writes
    // nothing for it.
    f.sidebar.didClickRow(f.rowOf(Kind::allEntries));
    EXPECT_EQ(reselects, 1);
    EXPECT_TRUE(f.criteriaJournals().isEmpty()) << "All Entries clears the journals";

    f.sidebar.didClickRow(f.rowOf(Kind::today));
    ASSERT_TRUE(dayViewDate.has_value());
    EXPECT_EQ(dayViewDate->date(), fixedNow().date());

    // Selecting On This Day leaves Gamma in the criteria, so at this point the table and the
    // criteria disagree. The click sets the date and then brings the selection back to Gamma's
    // row.
    f.criteria()->setJournals(QSet<QMJournal*> { f.gamma });
    userSelects(f.table(), { f.rowOf(Kind::onThisDay) });
    f.sidebar.didClickRow(f.rowOf(Kind::onThisDay));
    ASSERT_TRUE(onThisDayDate.has_value());
    EXPECT_EQ(f.table().selectedRowIndexes(), QSet<int> { f.rowOf(f.gamma) }) << "back to the criteria's rows";

    calls.clear();
    // Both rows are double-clicked before the check, so the single expected call also shows that
    // the Trash opens no settings.
    f.sidebar.didDoubleClickRow(f.rowOf(f.beta));
    f.sidebar.didDoubleClickRow(f.rowOf(Kind::trash));
    EXPECT_EQ(calls, QStringList { QStringLiteral("settings of Beta") });
}

TEST(QMXSideMenuViewController, mouse_clicks_select_and_ctrl_clicks_extend)
{
    SideMenuFixture f;
    QWidget* view = f.sidebar.view();
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    QMXSideMenuTableView& table = f.table();
    // Real mouse events go through the table's own selection handling as well as its click
    // handling, which the direct didClickRow() calls elsewhere leave out.
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, centreOfRow(table, f.rowOf(f.alpha)));
    EXPECT_EQ(f.criteriaJournals(), QSet<QMJournal*> { f.alpha });
    QTest::mouseClick(table.viewport(), Qt::LeftButton, Qt::ControlModifier, centreOfRow(table, f.rowOf(f.beta)));
    EXPECT_EQ(f.criteriaJournals(), (QSet<QMJournal*> { f.alpha, f.beta }));
    // A plain click normally replaces the selection. The rule gets a proposal of Settings alone,
    // finds nothing selectable in it and returns the two journals selected before.
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, centreOfRow(table, f.rowOf(Kind::settings)));
    EXPECT_EQ(table.selectedRowIndexes(), (QSet<int> { f.rowOf(f.alpha), f.rowOf(f.beta) })) << "Settings keeps it";
    EXPECT_EQ(f.criteriaJournals(), (QSet<QMJournal*> { f.alpha, f.beta }));
    // All Entries never joins a selection, but its click still asks for
    // every entry, and the selection follows that.
    QTest::mouseClick(
        table.viewport(), Qt::LeftButton, Qt::ControlModifier, centreOfRow(table, f.rowOf(Kind::allEntries)));
    EXPECT_TRUE(f.criteriaJournals().isEmpty());
    // Empty criteria put the table on row 0, not on the All Entries row that was clicked.
    EXPECT_EQ(table.selectedRowIndexes(), QSet<int> { 0 });
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, centreOfRow(table, f.rowOf(f.gamma)));
    // The proposal holds Gamma and the Trash, and the Trash drops out of the pair. Unlike All
    // Entries, a click on the Trash does not write the criteria by itself, so Gamma stays.
    QTest::mouseClick(table.viewport(), Qt::LeftButton, Qt::ControlModifier, centreOfRow(table, f.rowOf(Kind::trash)));
    EXPECT_EQ(f.criteriaJournals(), QSet<QMJournal*> { f.gamma }) << "Trash never joins a selection";
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, centreOfRow(table, f.rowOf(Kind::trash)));
    EXPECT_EQ(f.criteriaJournals(), QSet<QMJournal*> { f.trash });
    view->hide();
}

TEST(QMXSideMenuViewController, rows_follow_inserted_entries_journals_and_sign_in)
{
    SideMenuFixture f;
    // This one entry changes three rows: Beta goes from 1 to 2, All Entries from 3 to 4, and On
    // This Day from 1 to 2, as 10 June 2023 matches the fixed day.
    entryqueries::makeEntry(f.store.mainContext(), f.beta, entryqueries::utc(2023, 6, 10));
    // Has the context report its changes now, so the cells can be read on the next line without an
    // event loop or a save.
    f.store.mainContext().processPendingChanges();
    EXPECT_EQ(journalCell(f.table(), f.rowOf(f.beta))->entryCountTextField()->text(), QStringLiteral("2"));
    EXPECT_EQ(journalCell(f.table(), f.rowOf(Kind::allEntries))->entryCountTextField()->text(), QStringLiteral("4"));
    EXPECT_EQ(detailText(f.table(), f.rowOf(Kind::onThisDay)), QStringLiteral("2"));

    f.gamma->setName(QStringLiteral("Aardvark"));
    // Sorts before Alpha's 0, so Gamma moves to the top.
    f.gamma->setSortOrderValue(-1);
    f.store.mainContext().processPendingChanges();
    EXPECT_EQ(f.sidebar.journalsInRows(), (QList<QMJournal*> { f.gamma, f.alpha, f.beta }));

    f.signedIn = true;
    platform::NotificationCenter::defaultCenter().post(QMNetServicesSignedInStateChanged);
    // The rows are not rebuilt inside post(), so the main queue has to be drained while waiting,
    // until Sign In has no row and rowOf() gives -1.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        platform::DispatchQueue::drainMainQueue();
        return f.rowOf(Kind::signIn) == -1;
    })) << "signing in rebuilds the rows";
    // The sync status depends on the opt-out and not on signing in, so its row outlasts Sign In.
    EXPECT_NE(f.rowOf(Kind::syncStatus), -1);
}

// A new entry is inserted on today's date and then given the day it was made for (the calendar's
// Create New Entry does that), and an entry's date can be edited: neither inserts anything or
// touches a journal, and the On This Day count follows all the same.
TEST(QMXSideMenuViewController, the_on_this_day_count_follows_entries_moved_onto_or_off_the_day)
{
    SideMenuFixture f;
    platform::ManagedObjectContext& context = f.store.mainContext();
    // Made on the day in 2024, it joins the fixture's entry of 2025, so the steps start from a
    // count of 2.
    QMEntry* made = entryqueries::makeEntry(context, f.beta, entryqueries::utc(2024, 6, 10));
    context.processPendingChanges();
    ASSERT_EQ(detailText(f.table(), f.rowOf(Kind::onThisDay)), QStringLiteral("2"));

    // Each step starts from what the one before left, so their order matters. Moving the 2024
    // entry to July leaves the one of 2025; Alpha's entry moved to 10 June 2022 makes 2; changing
    // its hour to 18 keeps 2; 11 June brings it back to 1.
    const struct {
        const char* name;
        QMEntry* entry;
        QDateTime date;
        const char* count;
    } steps[] = {
        { "the new entry given another day", made, entryqueries::utc(2024, 7, 20), "1" },
        { "an older entry moved onto the day", f.alphaEntry, entryqueries::utc(2022, 6, 10), "2" },
        { "the same entry moved within the day", f.alphaEntry, entryqueries::utc(2022, 6, 10, 18), "2" },
        { "an entry of the day moved off it", f.alphaEntry, entryqueries::utc(2022, 6, 11), "1" },
    };
    for (const auto& step : steps) {
        step.entry->setCreationDate(step.date, QTimeZone::utc());
        context.processPendingChanges();
        EXPECT_EQ(detailText(f.table(), f.rowOf(Kind::onThisDay)), QLatin1String(step.count)) << step.name;
        // The list behind the row is checked along with its text, so a stale label or a stale list
        // shows up separately.
        EXPECT_EQ(f.sidebar.todayEntries().size(), QByteArray(step.count).toInt()) << step.name;
    }
}

TEST(QMXSideMenuViewController, only_journal_rows_are_dragged)
{
    SideMenuFixture f;
    const std::optional<platform::PasteboardItem> item = f.sidebar.pasteboardWriterForRow(f.rowOf(f.beta));
    ASSERT_TRUE(item.has_value());
    // The drag carries the journal's URI as text. It has the same form as journalURI() gives,
    // which the drop tests feed back in.
    EXPECT_EQ(item->stringForType(QMXDraggedJournalPasteboardType), f.journalURI(f.beta));
    // All Entries is the case to watch: its cell looks like a journal's, but there is no journal
    // behind it to drag.
    for (Kind kind : { Kind::today, Kind::allEntries, Kind::trash, Kind::settings, Kind::syncStatus })
        EXPECT_FALSE(f.sidebar.pasteboardWriterForRow(f.rowOf(kind)).has_value()) << int(kind);
}

TEST(QMXSideMenuViewController, drop_validation)
{
    SideMenuFixture f;
    const QStringList journalDrag { QMXDraggedJournalPasteboardType };
    const QStringList entryDrag = QMEntry::readableTypesForPasteboardItems();
    struct Case {
        const char* name;
        QStringList types;
        Qt::KeyboardModifiers modifiers;
        int row;
        bool above;
        Qt::DropAction action;
        // validateDrop() takes the row and the above flag by reference and may redirect the drop.
        // These two fields hold what it must leave in them.
        int row_after;
        bool above_after;
    };
    const int first = f.rowOf(f.alpha);
    const int newJournal = f.rowOf(Kind::newJournal);
    // The two kinds of drag are redirected in opposite ways. A journal goes between rows, so a
    // drop on the first journal turns into one above it. Entries go into a row, so a drop above
    // Beta turns into one on Beta. A refused drop leaves both values as they were.
    const QList<Case> cases {
        { "journal on All Entries", journalDrag, {}, f.rowOf(Kind::allEntries), false, Qt::IgnoreAction,
            f.rowOf(Kind::allEntries), false },
        { "journal above the first", journalDrag, {}, first, false, Qt::MoveAction, first, true },
        { "journal above New Journal", journalDrag, {}, newJournal, true, Qt::MoveAction, newJournal, true },
        { "journal on Trash", journalDrag, {}, f.rowOf(Kind::trash), false, Qt::IgnoreAction, f.rowOf(Kind::trash),
            false },
        { "entries above a row land on it", entryDrag, {}, f.rowOf(f.beta), true, Qt::MoveAction, f.rowOf(f.beta),
            false },
        { "entries with Alt copy", entryDrag, Qt::AltModifier, f.rowOf(f.beta), false, Qt::CopyAction, f.rowOf(f.beta),
            false },
    };
    for (const Case& c : cases) {
        // Copies, because the call overwrites them and the case has to keep its starting values.
        int row = c.row;
        bool above = c.above;
        EXPECT_EQ(f.sidebar.validateDrop(c.types, c.modifiers, row, above), c.action) << c.name;
        EXPECT_EQ(row, c.row_after) << c.name;
        EXPECT_EQ(above, c.above_after) << c.name;
    }
}

TEST(QMXSideMenuViewController, dropped_journals_reorder_only_when_they_are_of_this_store)
{
    SideMenuFixture f;
    QMTestStore other;
    QMJournal* foreign = entryqueries::makeJournal(other.mainContext(), QStringLiteral("Foreign"));
    QMTestStore::save(other.mainContext());
    // A well-formed URI of a saved journal, so the refusal has to come from its store and not from
    // its format.
    const QString foreignURI = other.coordinator().URIRepresentation(foreign->objectID()).toString(QUrl::FullyEncoded);
    const QList<QMJournal*> unchanged { f.alpha, f.beta, f.gamma };
    // New Journal stands directly below the last journal, so dropping at its row means after the
    // last one.
    const int after = f.rowOf(Kind::newJournal);
    const int firstJournalRow = f.rowOf(f.alpha);
    struct Case {
        const char* name;
        QString text;
        int row;
        QList<QMJournal*> expected;
        bool accepted;
    };
    // The cases share one store. The refused ones come first and must leave the order alone. Then
    // Alpha moves to the end, giving Beta, Gamma, Alpha, and the last case takes Alpha from there
    // back to the top. The row numbers stay right throughout, since reordering doesn't change how
    // many journals there are.
    const QList<Case> cases {
        { "another store's journal", foreignURI, after, unchanged, false },
        { "not a URI", QStringLiteral("%%%not a uri"), after, unchanged, false },
        { "a URI of no object", QStringLiteral("x-coredata://nowhere/Journal/p1"), after, unchanged, false },
        { "an entry's URI", f.store.coordinator().URIRepresentation(f.alphaEntry->objectID()).toString(), after,
            unchanged, false },
        { "the first to after the last", f.journalURI(f.alpha), after, { f.beta, f.gamma, f.alpha }, true },
        { "the last to above the first", f.journalURI(f.alpha), firstJournalRow, { f.alpha, f.beta, f.gamma }, true },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(f.sidebar.acceptDrop(pasteboardWithString(c.text, QMXDraggedJournalPasteboardType), {},
                      Qt::MoveAction, c.row, nullptr),
            c.accepted)
            << c.name;
        f.store.mainContext().processPendingChanges();
        EXPECT_EQ(f.sidebar.journalsInRows(), c.expected) << c.name;
        // The rows could show an order that was not written to the journals, so the store's own
        // order is compared as well.
        EXPECT_EQ(QMJournal::allVisibleJournals(f.store.mainContext()), c.expected) << c.name << ": stored order";
    }
    // The test itself saves nothing after a drop, so an unsaved change here would mean that
    // accepting the drop left it behind.
    EXPECT_FALSE(f.store.mainContext().hasChanges()) << "the new order is saved";
}

TEST(QMXSideMenuViewController, dropped_entries_move_copy_or_stay)
{
    struct Case {
        const char* name;
        Kind targetKind;
        bool targetBeta;
        bool trashedEntry;
        Qt::KeyboardModifiers modifiers;
        Qt::DropActions sourceMask;
        // Whether the drop is taken, which is not the same as whether something changed: All
        // Entries accepts entries and leaves them where they are, while Today refuses them.
        bool accepted;
        // Entries in Alpha, Beta and the Trash afterwards.
        quint64 alpha, beta, trash;
    };
    // The counts start at 2, 1 and 1. A move from Alpha to Beta gives 1, 2, 1 and a copy gives 2,
    // 2, 1. Copying takes both the Alt key and a drag that offers copying alone: with Alt and a
    // source that offers copy and move, the entry is moved.
    const QList<Case> cases {
        { "onto a journal: moved", Kind::journal, true, false, {}, Qt::MoveAction, true, 1, 2, 1 },
        { "Alt and a copy drag: copied", Kind::journal, true, false, Qt::AltModifier, Qt::CopyAction, true, 2, 2, 1 },
        { "Alt alone is no copy", Kind::journal, true, false, Qt::AltModifier, Qt::CopyAction | Qt::MoveAction, true, 1,
            2, 1 },
        { "onto the Trash: moved there", Kind::trash, false, false, {}, Qt::MoveAction, true, 1, 1, 2 },
        { "from the Trash onto the Trash: nothing", Kind::trash, false, true, {}, Qt::MoveAction, true, 2, 1, 1 },
        { "from the Trash onto a journal: restored there", Kind::journal, true, true, {}, Qt::MoveAction, true, 2, 2,
            0 },
        { "onto All Entries: nothing", Kind::allEntries, false, false, {}, Qt::MoveAction, true, 2, 1, 1 },
        { "onto Today: refused", Kind::today, false, false, {}, Qt::MoveAction, false, 2, 1, 1 },
        { "onto New Journal: refused", Kind::newJournal, false, false, {}, Qt::MoveAction, false, 2, 1, 1 },
    };
    for (const Case& c : cases) {
        // A fresh store for each case, because the drops change the counts that the next case
        // starts from.
        SideMenuFixture f;
        QMEntry* dragged = c.trashedEntry ? f.trashedEntry : f.alphaEntry;
        // rowOf(Kind::journal) would give Alpha, where the dragged entry already is, so journal
        // drops are aimed at Beta by name.
        const int row = c.targetKind == Kind::journal ? f.rowOf(f.beta) : f.rowOf(c.targetKind);
        EXPECT_EQ(f.sidebar.acceptDrop(pasteboardWithEntries({ dragged }), c.modifiers, c.sourceMask, row, nullptr),
            c.accepted)
            << c.name;
        EXPECT_EQ(f.alpha->entryCount(), c.alpha) << c.name;
        EXPECT_EQ(f.beta->entryCount(), c.beta) << c.name;
        EXPECT_EQ(f.trash->entryCount(), c.trash) << c.name;
        EXPECT_FALSE(f.store.mainContext().hasChanges()) << c.name << ": saved";
    }
}

TEST(QMXSideMenuViewController, entries_of_another_store_are_never_moved)
{
    SideMenuFixture f;
    // Both stores hold the same journals and entries, so nothing but the store an entry belongs to
    // can tell this one apart.
    SideMenuFixture other;
    f.sidebar.acceptDrop(pasteboardWithEntries({ other.alphaEntry }), {}, Qt::MoveAction, f.rowOf(f.beta), nullptr);
    // The starting counts of both stores: nothing arrived in Beta here, and nothing left Alpha
    // there.
    EXPECT_EQ(f.beta->entryCount(), 1u);
    EXPECT_EQ(other.alphaEntry->journal(), other.alpha);
    EXPECT_EQ(other.alpha->entryCount(), 2u);
}

TEST(QMXSideMenuViewController, without_a_filter_nothing_is_built_or_accepted)
{
    QMXSideMenuViewController sidebar;
    // Creates the view, so the checks below meet a table that exists but has no rows.
    sidebar.view();
    sidebar.reloadRows();
    EXPECT_TRUE(sidebar.contents().isEmpty());
    EXPECT_EQ(sidebar.sideMenuTableView()->numberOfRows(), 0);
    // Row 0 is past the end of an empty table and has to give a null cell.
    EXPECT_EQ(sidebar.cellForRow(0), nullptr);
    EXPECT_FALSE(sidebar.acceptDrop(
        pasteboardWithString(QStringLiteral("x"), QMXDraggedJournalPasteboardType), {}, Qt::MoveAction, 0, nullptr));
}

TEST(QMXSideMenuViewController, files_dropped_on_a_journal_make_a_new_entry_there)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString photo = folder.filePath(QStringLiteral("harbour.png"));
    QImage picture(40, 30, QImage::Format_ARGB32);
    // The file has to be a real image that can be read back, so it is painted and saved instead of
    // being an empty file with an image's name.
    picture.fill(QColor(0x2A, 0x8B, 0xF2));
    ASSERT_TRUE(picture.save(photo));
    struct Case {
        const char* name;
        // QMimeData can't be copied, so a case holds a function that fills a new one instead of
        // the data itself.
        std::function<void(QMimeData&)> fill;
        bool makesEntry;
    };
    const QList<Case> cases {
        { "an image file", [&](QMimeData& data) { data.setUrls({ QUrl::fromLocalFile(photo) }); }, true },
        { "words: an entry holding them", [](QMimeData& data) { data.setText(QStringLiteral("just words")); }, true },
        { "nothing an entry can hold: no entry",
            [](QMimeData& data) { data.setData(QStringLiteral("application/x-unknown-thing"), QByteArray("x")); },
            false },
    };
    for (const Case& c : cases) {
        SideMenuFixture f;
        QMEntry* made = nullptr;
        qsizetype results = 0;
        // Stands in for the window that would open on the new entry. The call is how the test
        // learns that an entry was made and how many results were retrieved for it.
        f.sidebar.actions.showSinglePaneWindowForEntry
            = [&](QMEntry* entry, const QList<QMXPasteboardResult>& retrieved,
                  const std::shared_ptr<QMXWaitForPromiseDragSheetController>&) {
                  made = entry;
                  results = retrieved.size();
              };
        QMimeData data;
        c.fill(data);
        // The event keeps a pointer to the data, and the dragging info is built on the event, so
        // the three are declared in this order and live to the end of the case.
        QDropEvent event(QPointF(5, 5), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
        platform::DraggingInfo info(&event, f.table().viewport());
        // The drop is accepted in the third case too. Whether the data can become an entry is
        // settled later, so the return value does not tell.
        EXPECT_TRUE(f.sidebar.acceptDrop(info.draggingPasteboard(), {}, Qt::MoveAction, f.rowOf(f.gamma), &info))
            << c.name;
        EXPECT_EQ(made, nullptr) << c.name << ": made after the drop returns";
        // Ends as soon as the entry arrives. In the case that makes none, the full 3000 ms pass,
        // so a longer limit lengthens each run of this test.
        const bool arrived = QTest::qWaitFor(
            [&] {
                platform::DispatchQueue::drainMainQueue();
                return made != nullptr;
            },
            3000);
        EXPECT_EQ(arrived, c.makesEntry) << c.name;
        // The check above does not stop the test, so a wait that failed must not lead to reading a
        // null entry.
        if (c.makesEntry && made) {
            EXPECT_EQ(made->journal(), f.gamma) << c.name;
            EXPECT_GE(results, 1) << c.name;
        }
        if (!c.makesEntry) {
            // Gamma starts empty. An entry could have been made without the callback being called,
            // so the journal itself is counted too.
            EXPECT_EQ(f.gamma->entryCount(), 0u) << c.name;
        }
    }
}

TEST(QMXSideMenuViewController, arrow_keys_move_through_the_rows_by_the_same_rule)
{
    SideMenuFixture f;
    QWidget* view = f.sidebar.view();
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    QMXSideMenuTableView& table = f.table();
    // Key events are handled by the table, so it gets the focus before the arrows are sent.
    table.setFocus();
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, centreOfRow(table, f.rowOf(f.alpha)));
    // The arrows move from the row that was clicked, so the remaining steps mean nothing unless
    // Alpha is selected first.
    ASSERT_EQ(f.criteriaJournals(), QSet<QMJournal*> { f.alpha });
    QTest::keyClick(&table, Qt::Key_Down);
    EXPECT_EQ(f.criteriaJournals(), QSet<QMJournal*> { f.beta });
    QTest::keyClick(&table, Qt::Key_Down);
    EXPECT_EQ(f.criteriaJournals(), QSet<QMJournal*> { f.gamma });
    // The next row down from Gamma is New Journal. The proposal holds nothing selectable, so Gamma
    // stays selected and the criteria are not written anew.
    QTest::keyClick(&table, Qt::Key_Down);
    EXPECT_EQ(table.selectedRowIndexes(), QSet<int> { f.rowOf(f.gamma) }) << "New Journal cannot be selected";
    EXPECT_EQ(f.criteriaJournals(), QSet<QMJournal*> { f.gamma });
    QTest::keyClick(&table, Qt::Key_Return);
    EXPECT_EQ(f.criteriaJournals(), QSet<QMJournal*> { f.gamma }) << "Return does nothing special";
    view->hide();
}

TEST(QMXSideMenuViewController, clicks_on_all_entries_and_journals_report_the_selection)
{
    SideMenuFixture f;
    QMUsageEventListener listener;
    f.sidebar.didClickRow(f.rowOf(f.beta));
    f.sidebar.didClickRow(f.rowOf(Kind::allEntries));
    f.sidebar.didClickRow(f.rowOf(Kind::trash));
    f.sidebar.didClickRow(f.rowOf(Kind::settings));
    // Four clicks and two events, in the order of the clicks: Beta first, then All Entries.
    const auto selected = listener.named(QStringLiteral("mac_journal_select"));
    ASSERT_EQ(selected.size(), 2) << "the Trash and the settings are no journal";
    EXPECT_EQ(selected[0].value(QStringLiteral("is_all_entries")), QStringLiteral("false"));
    // The journal's name is reported as a hash and not as plain text, so the expected value goes
    // through the same function.
    EXPECT_EQ(selected[0].value(QStringLiteral("journal_name_sha256")),
        QMPathlogEvent::journalNameHash(QStringLiteral("Beta")));
    EXPECT_EQ(selected[1].value(QStringLiteral("is_all_entries")), QStringLiteral("true"));
    EXPECT_EQ(selected[1].value(QStringLiteral("journal_name_sha256")), QMPathlogEvent::journalNameHash(QString()));
}

TEST(QMXSideMenuViewController, a_journal_deleted_by_another_context_leaves_the_rows)
{
    SideMenuFixture f;
    // The other context reads from the store, so what this one holds has to be saved there first.
    ASSERT_TRUE(f.store.mainContext().save().ok());
    std::unique_ptr<QMManagedObjectContext> other = f.store.newPrivateContext();
    platform::Notification saved;
    // Listens to the other context's saves alone and keeps the notification, because the merge
    // below needs it as its argument.
    platform::ObserverToken token
        = platform::NotificationCenter::defaultCenter().addObserver(platform::ManagedObjectContextDidSaveNotification,
            other.get(), {}, [&](const platform::Notification& notification) { saved = notification; });
    // A managed object belongs to its own context, so the ID is what crosses over, and the other
    // context looks up its own object for it.
    const platform::ManagedObjectID gammaID = f.gamma->objectID();
    // Returns after the block has run, so the saved notification is filled in by the time it is
    // merged.
    other->performAndWait([&] {
        other->deleteObject(other->objectWithID(gammaID));
        ASSERT_TRUE(other->save().ok());
    });
    // The main context learns of the deletion through this merge, and processing the changes then
    // lets the sidebar drop Gamma's row.
    f.store.mainContext().mergeChangesFromContextDidSaveNotification(saved);
    f.store.mainContext().processPendingChanges();
    EXPECT_EQ(f.sidebar.journalsInRows(), (QList<QMJournal*> { f.alpha, f.beta }));
}
