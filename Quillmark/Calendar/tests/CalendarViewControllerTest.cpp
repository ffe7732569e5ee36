// The calendar pane: a click on a day makes it the window's day-view day
// and highlights it, a right-click opens the day's menu instead, clicks
// beside the days do nothing, the arrow keys move the day (from the first
// key on) and Return opens it, screen readers read the days, selected entries
// are highlighted on their days, new entries get their time of day, the
// day menu counts and acts, and the pane returns to today after a long
// absence.

#include "CalendarFixture.h"

#include "Quillmark/Calendar/CalendarMonthViewCell.h"
#include "Quillmark/Calendar/CalendarTableView.h"
#include "Quillmark/Calendar/CalendarViewController.h"
#include "Quillmark/Calendar/QMXCalendarDayContextualMenu.h"
#include "Quillmark/Calendar/QMXCalendarGroupView.h"
#include "Quillmark/Calendar/QMXCalendarViewDataSource.h"
#include "Quillmark/Calendar/QMXCalendarViewDelegate.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/services/Lists/QMFilteredEntriesSelection.h"
#include "core/entities/Places/QMWallClockDate.h"

#include <QAccessible>
#include <QLocale>
#include <QScrollBar>
#include <QTest>

namespace {

// Builds a real CalendarViewController over the fixture's calendarFilter, sends it mouse events,
// keys or direct calls, and checks the outcome in the window's selection, in the highlight of the
// day cells and in the rows of the table. The clock is the fixture's now, which falls on 20 March
// 2024, so the months around today are known beforehand. makePane has to run before the helpers
// that look up a cell, because they read the current pane. Those helpers find a day only while its
// month's grid row has a widget, so makePane leaves March 2024 in view.
class CalendarViewControllerTest : public CalendarFixture {
protected:
    void SetUp() override
    {
        CalendarFixture::SetUp();
        // The titles and spoken day names are compared as literal English text, and the expected
        // grid heights count weeks from Sunday, so the machine's own locale must not reach the
        // pane.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void TearDown() override
    {
        // The pane was built from the fixture's calendarFilter, so it goes first, while the
        // fixture's objects still exist.
        pane.reset();
        QLocale::setDefault(QLocale::system());
        CalendarFixture::TearDown();
    }
    // Replaces the current pane, so a reference from an earlier call is dead afterwards. The clock
    // is set before the current month's row is asked for, because that row depends on today.
    // Events are processed once so that the shown view gets its layout, and again after the jump
    // so that the rows now in view have their widgets. The jump is not animated, which lets a test
    // compute click positions at once.
    CalendarViewController& makePane()
    {
        pane = std::make_unique<CalendarViewController>(calendarFilter);
        pane->setNowProvider(&CalendarFixture::now);
        pane->view()->resize(760, 900);
        pane->view()->show();
        QCoreApplication::processEvents();
        pane->tableView()->scrollToRow(int(pane->dataSource()->rowForCurrentMonth()), false);
        QCoreApplication::processEvents();
        return *pane;
    }
    // A month takes two table rows, its title and then its grid; calendarRowForDate gives the
    // grid's. The result is null when that row has no widget, as for a month scrolled out of view,
    // because qobject_cast passes null through.
    CalendarMonthViewCell* monthCell(const QDate& day)
    {
        const qsizetype row = pane->dataSource()->calendarRowForDate(day);
        return qobject_cast<CalendarMonthViewCell*>(pane->tableView()->viewAtRow(int(row)));
    }
    // The centre of the day's tile in the table's viewport.
    QPoint pointOfDay(const QDate& day)
    {
        CalendarMonthViewCell* cell = monthCell(day);
        EXPECT_TRUE(cell) << day.toString().toStdString();
        // EXPECT_TRUE only records the failure and carries on, so this return keeps the null cell
        // from being used. The point is then (0, 0).
        if (!cell)
            return {};
        CalendarMonthMatrix* grid = cell->monthMatrix();
        // The cell is looked up by date in the grid of the same date's month, so it exists. Its
        // frame is in the grid's coordinates and has to be mapped to the viewport, which is the
        // widget that receives the clicks.
        const QPointF centre = grid->frameOfCell(*grid->cellForDate(day)).center();
        return grid->mapTo(pane->tableView()->viewport(), centre.toPoint());
    }
    // Empty when the window has no day-view day, which is different from any date. The stored
    // moment is turned into a date in the local zone, matching the tests that set it from a local
    // start of day.
    std::optional<QDate> dayViewDay()
    {
        const auto date = windowSelection().dayViewDate();
        return date ? std::optional<QDate>(date->dateInLocalTimeZone().date()) : std::nullopt;
    }
    // False also when the month has no widget, so a false answer tells something about the
    // highlight only for a month in view.
    bool isHighlighted(const QDate& day)
    {
        CalendarMonthViewCell* cell = monthCell(day);
        return cell && cell->monthMatrix()->cellForDate(day)->isSelected;
    }

    std::unique_ptr<CalendarViewController> pane;
};

} // namespace

TEST_F(CalendarViewControllerTest, a_click_on_a_day_selects_it_in_the_window)
{
    CalendarViewController& calendar = makePane();
    QWidget* viewport = calendar.tableView()->viewport();
    // The click travels the whole way: the viewport gets the event, the pane turns the position
    // into a day, and the window's selection is read back.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, pointOfDay(QDate(2024, 3, 12)));
    EXPECT_EQ(dayViewDay(), QDate(2024, 3, 12));
    EXPECT_TRUE(isHighlighted(QDate(2024, 3, 12)));
    EXPECT_EQ(calendar.lastSelectedSet(), QSet<QDate> { QDate(2024, 3, 12) });

    QTest::mouseClick(viewport, Qt::LeftButton, {}, pointOfDay(QDate(2024, 3, 14)));
    EXPECT_EQ(dayViewDay(), QDate(2024, 3, 14));
    // The second click has to take the first highlight away as well as set its own, since a click
    // replaces the day and does not add to it.
    EXPECT_FALSE(isHighlighted(QDate(2024, 3, 12)));
    EXPECT_TRUE(isHighlighted(QDate(2024, 3, 14)));
}

TEST_F(CalendarViewControllerTest, clicks_beside_the_days_select_nothing)
{
    CalendarViewController& calendar = makePane();
    QWidget* viewport = calendar.tableView()->viewport();
    // The title row of March, and the blank cell before 1 March (a Friday).
    const int titleRow = int(calendar.dataSource()->rowForDate(QDate(2024, 3, 1)));
    // rectOfRow counts from the top of the whole table, not of the visible part, which is why the
    // click position below subtracts the scroll offset.
    const QRectF title = calendar.tableView()->rectOfRow(titleRow);
    QTest::mouseClick(viewport, Qt::LeftButton, {},
        QPoint(int(title.center().x()), int(title.center().y() - calendar.tableView()->contentOffset())));
    CalendarMonthMatrix* grid = monthCell(QDate(2024, 3, 1))->monthMatrix();
    // Column 0 of the first week is a Sunday. With 1 March on a Friday, columns 0 to 4 are blank,
    // so cell (0, 0) belongs to no day of the month.
    const QPoint blank = grid->mapTo(viewport, grid->frameOfCell(*grid->cellAt(0, 0)).center().toPoint());
    QTest::mouseClick(viewport, Qt::LeftButton, {}, blank);
    EXPECT_FALSE(windowSelection().dayViewDate().has_value());
}

TEST_F(CalendarViewControllerTest, right_and_control_clicks_open_the_day_menu_without_selecting)
{
    CalendarViewController& calendar = makePane();
    QList<QDate> menus;
    // Stands in for showing the menu, which would otherwise wait for a user. The callback receives
    // the menu as its own, so it notes the date and deletes it.
    calendar.delegate()->presentMenu = [&](QMXCalendarDayContextualMenu* menu, const QPoint&) {
        menus << menu->date();
        delete menu;
    };
    QWidget* viewport = calendar.tableView()->viewport();
    QTest::mouseClick(viewport, Qt::RightButton, {}, pointOfDay(QDate(2024, 3, 8)));
    // A left click with Control held counts as a request for the menu, so it must not fall through
    // to the selection.
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier, pointOfDay(QDate(2024, 3, 9)));
    EXPECT_EQ(menus, (QList<QDate> { QDate(2024, 3, 8), QDate(2024, 3, 9) }));
    EXPECT_FALSE(windowSelection().dayViewDate().has_value());
}

// Up and Down move by 7 days, Left and Right by 1, and the steps run on across month ends: from 1
// March, Left gives 29 February because 2024 is a leap year, and Up gives 23 February.
TEST_F(CalendarViewControllerTest, arrow_keys_move_the_day_by_a_week_or_a_day)
{
    CalendarViewController& calendar = makePane();
    CalendarTableView* table = calendar.tableView();
    const struct {
        QDate from;
        Qt::Key key;
        QDate to;
    } cases[] = {
        { QDate(2024, 3, 10), Qt::Key_Up, QDate(2024, 3, 3) },
        { QDate(2024, 3, 10), Qt::Key_Down, QDate(2024, 3, 17) },
        { QDate(2024, 3, 10), Qt::Key_Left, QDate(2024, 3, 9) },
        { QDate(2024, 3, 10), Qt::Key_Right, QDate(2024, 3, 11) },
        { QDate(2024, 3, 1), Qt::Key_Left, QDate(2024, 2, 29) },
        { QDate(2024, 3, 1), Qt::Key_Up, QDate(2024, 2, 23) },
    };
    for (const auto& c : cases) {
        // Each case sets its own starting day, so no case depends on where the one before it
        // ended.
        windowSelection().setDayViewDate(QMWallClockDate(c.from.startOfDay(), QTimeZone::systemTimeZone()));
        QTest::keyClick(table, c.key);
        EXPECT_EQ(dayViewDay(), c.to) << c.from.toString().toStdString() << " " << c.key;
    }
    // The last case moved from 1 March into February, so February's grid must have a widget and
    // carry the highlight.
    EXPECT_TRUE(isHighlighted(QDate(2024, 2, 23)));
    // With entries selected the keys start on the highlighted day.
    QMEntry* entry = insertEntry(QDateTime(QDate(2024, 3, 5), QTime(9, 0)));
    save();
    windowSelection().selectEntry(entry);
    QTest::keyClick(table, Qt::Key_Down);
    // 5 March plus 7 days is 12 March. Had the key started from the earlier day-view day, 23
    // February, the result would be 1 March.
    EXPECT_EQ(dayViewDay(), QDate(2024, 3, 12));
}

// An arrow moves away from today at once, without a first press that merely highlights it: Up then
// Left gives 20 - 7 - 1 = 12 March. Two Downs give 20 + 14, day 34 counted from 1 March, which is
// 3 April. Space is no key of the calendar and leaves the day unset.
TEST_F(CalendarViewControllerTest, the_keys_work_from_the_first_one_and_return_opens_their_day)
{
    // Nothing opened or selected: the keys start on today (20 March).
    const struct {
        std::vector<Qt::Key> keys;
        std::optional<QDate> opened;
    } cases[] = {
        { { Qt::Key_Return }, QDate(2024, 3, 20) },
        { { Qt::Key_Enter }, QDate(2024, 3, 20) },
        { { Qt::Key_Right }, QDate(2024, 3, 21) },
        { { Qt::Key_Up, Qt::Key_Left }, QDate(2024, 3, 12) },
        { { Qt::Key_Down, Qt::Key_Down, Qt::Key_Return }, QDate(2024, 4, 3) },
        { { Qt::Key_Space }, std::nullopt },
    };
    for (const auto& c : cases) {
        CalendarViewController& calendar = makePane();
        // The selection belongs to the window and outlives the pane, so a new pane alone would
        // still start from the previous case's day.
        windowSelection().clearAllSelection();
        ASSERT_FALSE(windowSelection().dayViewDate().has_value());
        for (const Qt::Key key : c.keys)
            QTest::keyClick(calendar.tableView(), key);
        EXPECT_EQ(dayViewDay(), c.opened) << c.keys.size() << " keys, the last " << c.keys.back();
        if (c.opened) {
            EXPECT_TRUE(isHighlighted(*c.opened));
            // Its month is in view.
            const QRectF grid
                = calendar.tableView()->rectOfRow(int(calendar.dataSource()->calendarRowForDate(*c.opened)));
            // It is enough that part of the month's grid shows; the test does not ask for it to be
            // at the top.
            EXPECT_TRUE(calendar.tableView()->visibleRect().intersects(grid));
        }
    }
}

// Checks the accessible tree of one month's grid. Its children are the days alone, without the
// blank cells, so the index is the day of the month less one: 8 March is child 7. The name carries
// a count only when the day has entries, and the singular for one. The selected state follows the
// highlight and not the entries, which is why 8 March, with two, is not selected.
TEST_F(CalendarViewControllerTest, a_screen_reader_reads_the_months_days_with_their_entries_and_the_highlight)
{
    insertEntry(QDateTime(QDate(2024, 3, 8), QTime(9, 0)));
    insertEntry(QDateTime(QDate(2024, 3, 8), QTime(18, 0)));
    insertEntry(QDateTime(QDate(2024, 3, 9), QTime(9, 0)));
    save();
    makePane();
    windowSelection().setDayViewDate(QMWallClockDate(QDate(2024, 3, 9).startOfDay(), QTimeZone::systemTimeZone()));
    QCoreApplication::processEvents();
    CalendarMonthViewCell* march = monthCell(QDate(2024, 3, 1));
    ASSERT_NE(march, nullptr);
    QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(march->monthMatrix());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->role(), QAccessible::Table);
    EXPECT_EQ(grid->text(QAccessible::Name), QStringLiteral("March 2024"));
    ASSERT_EQ(grid->childCount(), 31);
    const struct {
        int index;
        QString name;
        bool selected;
    } days[] = {
        { 0, QStringLiteral("Friday, March 1, 2024"), false },
        { 7, QStringLiteral("Friday, March 8, 2024, 2 entries"), false },
        { 8, QStringLiteral("Saturday, March 9, 2024, 1 entry"), true },
        { 30, QStringLiteral("Sunday, March 31, 2024"), false },
    };
    for (const auto& day : days) {
        QAccessibleInterface* cell = grid->child(day.index);
        ASSERT_NE(cell, nullptr) << day.index;
        EXPECT_EQ(cell->role(), QAccessible::Cell);
        EXPECT_EQ(cell->text(QAccessible::Name), day.name);
        EXPECT_EQ(bool(cell->state().selected), day.selected) << day.name.toStdString();
        EXPECT_EQ(grid->indexOfChild(cell), day.index);
        EXPECT_EQ(cell->parent(), grid);
        // The point in the middle of the day finds it.
        EXPECT_EQ(grid->childAt(cell->rect().center().x(), cell->rect().center().y()), cell);
    }
    // Index 31 is one past the last day and gives null, not a blank cell.
    EXPECT_EQ(grid->child(31), nullptr);

    // The same grid set to April reads April's days.
    march->monthMatrix()->setDateValue(QDate(2024, 4, 1));
    EXPECT_EQ(grid->text(QAccessible::Name), QStringLiteral("April 2024"));
    ASSERT_EQ(grid->childCount(), 30);
    // The interface was fetched while the grid showed March. Its name, child count and children
    // therefore have to be worked out from the grid's present month when asked.
    EXPECT_EQ(grid->child(0)->text(QAccessible::Name), QStringLiteral("Monday, April 1, 2024"));
}

TEST_F(CalendarViewControllerTest, selected_entries_are_highlighted_on_their_days)
{
    QMEntry* march = insertEntry(QDateTime(QDate(2024, 3, 3), QTime(9, 0)));
    QMEntry* april = insertEntry(QDateTime(QDate(2024, 4, 6), QTime(9, 0)), home);
    // Written at 23:30 in Tokyo on 3 March: 3 March, whatever the local zone.
    const QTimeZone tokyo("Asia/Tokyo");
    // 23:30 in Tokyo is 14:30 UTC, which in Sydney at that time of year is 01:30 on 4 March. The
    // day has to come from the zone stored with the entry.
    QMEntry* abroad = insertEntry(QDateTime(QDate(2024, 3, 3), QTime(23, 30), tokyo), work, tokyo);
    save();
    CalendarViewController& calendar = makePane();
    windowSelection().selectEntries({ march, april });
    EXPECT_TRUE(isHighlighted(QDate(2024, 3, 3)));
    // 6 April lies in the first week of its grid, just below March, so that grid has a widget
    // without any scrolling.
    EXPECT_TRUE(isHighlighted(QDate(2024, 4, 6)));
    // The set holds days and not entries; the two entries here fall on different days, hence two.
    EXPECT_EQ(calendar.lastSelectedSet().size(), 2);
    windowSelection().clearAllSelection();
    EXPECT_FALSE(isHighlighted(QDate(2024, 3, 3)));
    EXPECT_FALSE(isHighlighted(QDate(2024, 4, 6)));
    windowSelection().selectEntry(abroad);
    EXPECT_EQ(calendar.lastSelectedSet(), QSet<QDate> { QDate(2024, 3, 3) });
    EXPECT_TRUE(isHighlighted(QDate(2024, 3, 3)));
}

// A title row has a fixed height, while a grid's height follows its width and its number of weeks.
// March 2024 needs 5 blank cells and 31 days, 36 in all, one more than five weeks hold, so six
// weeks.
TEST_F(CalendarViewControllerTest, rows_are_months_of_titles_and_grids_of_proportional_height)
{
    CalendarViewController& calendar = makePane();
    CalendarTableView* table = calendar.tableView();
    const int title = int(calendar.dataSource()->rowForDate(QDate(2024, 3, 1)));
    EXPECT_EQ(table->rectOfRow(title).height(), 39);
    auto* group = qobject_cast<QMXCalendarGroupView*>(table->viewAtRow(title));
    ASSERT_TRUE(group);
    EXPECT_EQ(group->monthTextField()->text(), QStringLiteral("March 2024"));
    // The grid stops growing at a width of 743. At that width a day is about 106.1 wide and 75.8
    // high, and six weeks come to about 454.9.
    const qreal width = std::min<qreal>(table->viewport()->width(), 743);
    EXPECT_NEAR(table->rectOfRow(title + 1).height(), float(width) / 7.0f / 1.4f * 6, 0.01)
        << "March 2024 spans six Sunday-first weeks";
}

// Calls the static function with a fixed now and zone, so neither the pane nor the machine's zone
// matters. Except for today, the expected hour equals half the day's length in whole hours: 24 / 2
// = 12, 23 / 2 = 11 and 25 / 2 = 12. That is why the short day in March expects 11:00 while the
// long one in October keeps 12:00.
TEST_F(CalendarViewControllerTest, a_new_entry_on_a_day_gets_noon_or_now)
{
    const QTimeZone berlin("Europe/Berlin");
    const QDateTime now(QDate(2024, 6, 12), QTime(16, 45), berlin);
    const struct {
        QDate day;
        QTime expected;
    } cases[] = {
        { QDate(2024, 6, 3), QTime(12, 0) }, { QDate(2024, 3, 31), QTime(11, 0) }, // 23 hours: spring forward
        { QDate(2024, 10, 27), QTime(12, 0) }, // 25 hours: fall back
        { QDate(2024, 6, 12), QTime(16, 45) }, // today: now
    };
    for (const auto& c : cases) {
        const QDateTime date = QMXCalendarViewDelegate::dateForNewEntryOnDay(c.day, now, berlin);
        // The result is converted to Berlin before it is compared, so the check holds whichever
        // zone the returned value is expressed in.
        EXPECT_EQ(date.toTimeZone(berlin).date(), c.day);
        EXPECT_EQ(date.toTimeZone(berlin).time(), c.expected) << c.day.toString().toStdString();
    }
}

// The day's count takes that one date, the other count takes the same month and day in any year: 8
// March has entries in 2021, 2022 and 2024, so 2023 reads 0 and 3. A count of 0 disables its
// action. Both counts leave out journals outside the filter.
TEST_F(CalendarViewControllerTest, the_day_menu_counts_the_day_and_the_same_day_in_every_year)
{
    insertEntry(QDateTime(QDate(2024, 3, 8), QTime(9, 0)));
    insertEntry(QDateTime(QDate(2022, 3, 8), QTime(9, 0)), home);
    insertEntry(QDateTime(QDate(2021, 3, 8), QTime(9, 0)), home);
    QMJournal* other = QMJournal::insertInManagedObjectContext(&context());
    other->setName(QStringLiteral("Other"));
    insertEntry(QDateTime(QDate(2024, 3, 9), QTime(9, 0)), other);
    save();
    // Keeps what the menu hands over. Created days are appended, so a double call would show,
    // while the entry lists hold the latest call.
    struct Recorder : QMXCalendarDayContextualMenuDelegate {
        void handleCreateNewEntryWithDate(const QDate& day) override { created << day; }
        void handleEntrySelectionWithEntries(const QList<QMEntry*>& entries) override { selected = entries; }
        void handleOnThisDayEntriesWithEntries(const QList<QMEntry*>& entries, const QMWallClockDate& date) override
        {
            onThisDay = entries;
            onThisDayDate = date.dateInLocalTimeZone().date();
        }
        QList<QDate> created;
        QList<QMEntry*> selected;
        QList<QMEntry*> onThisDay;
        QDate onThisDayDate;
    } recorder;
    // Its lifetime tells the menu whether its delegate may still be called. Here it lives to the
    // end of the test, so the actions get through.
    QObject guard;
    const struct {
        QDate day;
        QString currentDay;
        bool currentEnabled;
        QString everyYear;
        bool everyYearEnabled;
    } cases[] = {
        { QDate(2024, 3, 8), "Mar 8, 2024 (1 entry)", true, "Mar 8 (3 entries)", true },
        { QDate(2023, 3, 8), "Mar 8, 2023 (0 entries)", false, "Mar 8 (3 entries)", true },
        // Only an entry of a journal the window leaves out.
        { QDate(2024, 3, 9), "Mar 9, 2024 (0 entries)", false, "Mar 9 (0 entries)", false },
    };
    for (const auto& c : cases) {
        QMXCalendarDayContextualMenu menu(c.day, &recorder, &guard, calendarFilter);
        menu.menuNeedsUpdate();
        // Stops the test before the list is indexed if the number of actions differs. The five are
        // the title, a separator and the three actions checked below.
        ASSERT_EQ(menu.actions().size(), 5);
        EXPECT_FALSE(menu.actions()[0]->isEnabled()) << "the day's title";
        EXPECT_TRUE(menu.actions()[1]->isSeparator());
        EXPECT_TRUE(menu.createEntryAction()->isEnabled());
        EXPECT_EQ(menu.createEntryAction()->text(), QStringLiteral("Create New Entry"));
        EXPECT_EQ(menu.currentDayAction()->text(), c.currentDay);
        EXPECT_EQ(menu.currentDayAction()->isEnabled(), c.currentEnabled) << c.currentDay.toStdString();
        EXPECT_EQ(menu.onThisDayAction()->text(), c.everyYear);
        EXPECT_EQ(menu.onThisDayAction()->isEnabled(), c.everyYearEnabled) << c.everyYear.toStdString();
    }
    // QAction::trigger does nothing on a disabled action, so this menu is made for the one day of
    // the cases on which all three actions are enabled.
    QMXCalendarDayContextualMenu menu(QDate(2024, 3, 8), &recorder, &guard, calendarFilter);
    menu.menuNeedsUpdate();
    menu.createEntryAction()->trigger();
    menu.currentDayAction()->trigger();
    menu.onThisDayAction()->trigger();
    EXPECT_EQ(recorder.created, QList<QDate> { QDate(2024, 3, 8) });
    EXPECT_EQ(recorder.selected.size(), 1);
    EXPECT_EQ(recorder.onThisDay.size(), 3);
    EXPECT_EQ(recorder.onThisDayDate, QDate(2024, 3, 8));
}

// Calls the pane's delegate as the menu would and reads the window's selection, which shows that
// the pane passes the choice on instead of keeping it.
TEST_F(CalendarViewControllerTest, the_day_menu_selects_through_the_pane_into_the_window)
{
    QMEntry* first = insertEntry(QDateTime(QDate(2024, 3, 8), QTime(9, 0)));
    QMEntry* earlier = insertEntry(QDateTime(QDate(2023, 3, 8), QTime(9, 0)));
    save();
    CalendarViewController& calendar = makePane();
    calendar.delegate()->handleEntrySelectionWithEntries({ first });
    EXPECT_EQ(windowSelection().selected(), QSet<QMEntry*> { first });
    EXPECT_TRUE(windowSelection().oldestFirstRequested());
    calendar.delegate()->handleOnThisDayEntriesWithEntries(
        { first, earlier }, QMWallClockDate(QDate(2024, 3, 8).startOfDay(), QTimeZone::systemTimeZone()));
    ASSERT_TRUE(windowSelection().onThisDayDate().has_value());
    EXPECT_EQ(windowSelection().onThisDayDate()->dateInLocalTimeZone().date(), QDate(2024, 3, 8));
    // A menu whose pane went away asks nobody.
    auto guard = std::make_unique<QObject>();
    struct Never : QMXCalendarDayContextualMenuDelegate {
        void handleCreateNewEntryWithDate(const QDate&) override { ADD_FAILURE(); }
        void handleEntrySelectionWithEntries(const QList<QMEntry*>&) override { ADD_FAILURE(); }
        void handleOnThisDayEntriesWithEntries(const QList<QMEntry*>&, const QMWallClockDate&) override
        {
            ADD_FAILURE();
        }
    } never;
    // This day has a saved entry, so the action for it is enabled and would call the delegate.
    // Only the lost guard can hold the call back.
    QMXCalendarDayContextualMenu menu(QDate(2024, 3, 8), &never, guard.get(), calendarFilter);
    menu.menuNeedsUpdate();
    // The guard goes after the menu is filled, so the menu has to look at it when an action is
    // triggered. The delegate itself still exists, and a wrong call is reported as a test failure.
    guard.reset();
    menu.createEntryAction()->trigger();
    menu.currentDayAction()->trigger();
}

TEST_F(CalendarViewControllerTest, a_long_absence_sends_the_pane_back_to_today)
{
    CalendarViewController& calendar = makePane();
    QDateTime clock = now();
    // The clock is captured by reference, so moving the local variable forward moves the pane's
    // time without waiting.
    calendar.setNowProvider([&clock] { return clock; });
    calendar.scrollToCurrentMonth();
    const struct {
        // The two cases lie one minute to either side of 90 minutes, the length of absence between
        // keeping the position and resetting it.
        int minutesAway;
        bool resets;
    } cases[] = { { 89, false }, { 91, true } };
    for (const auto& c : cases) {
        calendar.scrollToCurrentMonth();
        calendar.applicationDidResignActive();
        // The clock runs on from case to case, so resigning must record the present moment anew.
        // Otherwise the second case would measure 89 + 91 minutes instead of 91 * 60 = 5460
        // seconds.
        clock = clock.addSecs(c.minutesAway * 60);
        EXPECT_EQ(calendar.timeIntervalSinceResignActive(), c.minutesAway * 60);
        calendar.applicationDidBecomeActive();
        EXPECT_EQ(calendar.shouldResetScrollPosition(), c.resets) << c.minutesAway;
    }
}

// Twenty months with entries and the three around today make 23 months, or 46 rows. March 2024 is
// the 22nd, so its title is row 42, far from the first row.
TEST_F(CalendarViewControllerTest, the_pane_opens_on_this_month_among_many)
{
    for (int year = 2004; year < 2024; ++year)
        insertEntry(QDateTime(QDate(year, 6, 1), QTime(9, 0)));
    save();
    CalendarViewController& calendar = makePane();
    calendar.scrollToCurrentMonth();
    CalendarTableView* table = calendar.tableView();
    // The scroll may be animated, and the offset and widgets can be compared only once it has come
    // to rest.
    QTRY_VERIFY(!table->isScrollAnimating());
    const int row = int(calendar.dataSource()->rowForCurrentMonth());
    EXPECT_NEAR(table->contentOffset(), table->rectOfRow(row).top(), 1.0);
    EXPECT_TRUE(table->viewAtRow(row));
    EXPECT_FALSE(table->viewAtRow(0)) << "rows out of view have no widgets";
}

TEST_F(CalendarViewControllerTest, the_pointer_hovers_one_day_and_a_resize_clears_it)
{
    CalendarViewController& calendar = makePane();
    CalendarTableView* table = calendar.tableView();
    QTest::mouseMove(table->viewport(), pointOfDay(QDate(2024, 3, 12)));
    ASSERT_TRUE(table->hoverCell());
    EXPECT_EQ(table->hoverCell()->dateValue, QDate(2024, 3, 12));
    EXPECT_TRUE(table->hoverCell()->mouseIsOver);
    // Kept so that the old cell can be asked after the pointer has moved on; both days belong to
    // the same grid.
    CalendarDayCell* first = table->hoverCell();
    QTest::mouseMove(table->viewport(), pointOfDay(QDate(2024, 3, 13)));
    EXPECT_FALSE(first->mouseIsOver) << "one day at a time";
    EXPECT_EQ(table->hoverCell()->dateValue, QDate(2024, 3, 13));
    // A new width moves the days under a pointer that stays still, so the old hover cell no longer
    // matches the position and is dropped.
    calendar.view()->resize(700, 900);
    QCoreApplication::processEvents();
    EXPECT_EQ(table->hoverCell(), nullptr);
}

TEST_F(CalendarViewControllerTest, a_change_of_the_windows_criteria_rebuilds_and_returns_to_today)
{
    // Nine months of June, 2015 to 2023, plus the three around today give the 12 sections checked
    // below.
    for (int year = 2015; year < 2024; ++year)
        insertEntry(QDateTime(QDate(year, 6, 1), QTime(9, 0)), home);
    save();
    CalendarViewController& calendar = makePane();
    CalendarTableView* table = calendar.tableView();
    EXPECT_EQ(calendar.dataSource()->countOfSections(), 12);
    // Starts from the very top, so that the later position can only come from a return to today.
    table->scrollToRow(0, false);
    ASSERT_EQ(table->contentOffset(), 0);
    windowFilter->criteria()->setJournals(QSet<QMJournal*> { work });
    // The change reaches the pane through the main queue, so the queue is emptied before the new
    // months are counted.
    drainMainQueue();
    QTRY_VERIFY(!table->isScrollAnimating());
    EXPECT_EQ(calendar.dataSource()->countOfSections(), 3) << "Home's months are gone";
    const int row = int(calendar.dataSource()->rowForCurrentMonth());
    // The table cannot scroll past the scroll bar's maximum. With few months left, the title may
    // be unable to reach the top, and the expected offset is then that maximum.
    EXPECT_NEAR(table->contentOffset(),
        std::min<qreal>(table->rectOfRow(row).top(), table->verticalScrollBar()->maximum()), 1.0);
}
