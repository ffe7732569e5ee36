// The date editor's month calendar as a screen reader reads it: a table
// named by its month whose cells carry their whole date, month and year
// included, also for the days of the weeks around the month; the chosen day
// selected; and after each arrow key the day it reached is the focused cell,
// the one the grid's focus event names.

#include "QMXKit/Popovers/QMXDatePickerViewController.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QTableView* dayGridOf(QCalendarWidget* calendar)
{
    return calendar->findChild<QTableView*>();
}

struct DatePickerReading : ::testing::Test {
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        controller.view()->resize(320, 420);
    }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
    QMXDatePickerViewController controller;
};

// Row by row, the day cells are consecutive dates whose day is the number
// the grid shows, and the chosen day is the one selected.
void expectSixWeeksOfDays(QAccessibleInterface* grid, const QDate& chosen)
{
    QDate previous;
    int days = 0;
    int selected = 0;
    for (int index = 0; index < grid->childCount(); ++index) {
        QAccessibleInterface* cell = grid->child(index);
        ASSERT_NE(cell, nullptr) << index;
        // The weekday names, and the empty slots of the view's hidden headers.
        if (cell->role() == QAccessible::ColumnHeader || cell->text(QAccessible::Name).isEmpty())
            continue;
        ASSERT_EQ(cell->role(), QAccessible::Cell) << index;
        const QDate date = QLocale().toDate(cell->text(QAccessible::Name), QLocale::LongFormat);
        ASSERT_TRUE(date.isValid()) << cell->text(QAccessible::Name).toStdString();
        if (previous.isValid()) {
            EXPECT_EQ(previous.daysTo(date), 1) << cell->text(QAccessible::Name).toStdString();
        }
        previous = date;
        ++days;
        if (cell->state().selected) {
            ++selected;
            EXPECT_EQ(date, chosen);
        }
    }
    EXPECT_EQ(days, 42) << "six weeks of days";
    EXPECT_EQ(selected, 1);
}

} // namespace

TEST_F(DatePickerReading, the_grid_is_a_table_of_its_month_whose_cells_carry_their_whole_date)
{
    QCalendarWidget* calendar = controller.calendarDatePicker();
    const struct {
        QDate chosen;
        Qt::DayOfWeek firstDay;
    } cases[] = {
        { QDate(2024, 6, 15), Qt::Monday }, // the month starts late in the week
        { QDate(2024, 4, 10), Qt::Monday }, // the month starts on the first column
        { QDate(2026, 2, 28), Qt::Sunday }, // a short month, the next one's days after it
        { QDate(2024, 12, 31), Qt::Sunday }, // weeks into the next year
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen.toString(Qt::ISODate).toStdString());
        calendar->setFirstDayOfWeek(c.firstDay);
        calendar->setSelectedDate(c.chosen);
        QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(dayGridOf(calendar));
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->role(), QAccessible::Table);
        EXPECT_EQ(grid->text(QAccessible::Name), QLocale().toString(c.chosen, QStringLiteral("MMMM yyyy")));
        expectSixWeeksOfDays(grid, c.chosen);
    }
}

TEST_F(DatePickerReading, the_cells_keep_their_dates_when_the_week_numbers_go)
{
    // A reader that asked for the cells while the week numbers were shown
    // keeps asking by the same numbers once they are gone.
    QCalendarWidget* calendar = controller.calendarDatePicker();
    calendar->setFirstDayOfWeek(Qt::Monday);
    calendar->setSelectedDate(QDate(2024, 6, 3));
    QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(dayGridOf(calendar));
    ASSERT_NE(grid, nullptr);
    calendar->setVerticalHeaderFormat(QCalendarWidget::ISOWeekNumbers);
    for (int index = 0; index < grid->childCount(); ++index)
        ASSERT_NE(grid->child(index), nullptr) << index;
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    expectSixWeeksOfDays(grid, QDate(2024, 6, 3));
}

TEST_F(DatePickerReading, every_control_of_the_month_bar_has_a_name)
{
    QCalendarWidget* calendar = controller.calendarDatePicker();
    calendar->setSelectedDate(QDate(2024, 6, 27));
    const QWidget* bar = calendar->findChild<QWidget*>(QStringLiteral("qt_calendar_navigationbar"));
    ASSERT_NE(bar, nullptr);
    int controls = 0;
    for (QWidget* control : bar->findChildren<QWidget*>()) {
        if (!qobject_cast<QAbstractButton*>(control) && !qobject_cast<QAbstractSpinBox*>(control))
            continue;
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(control);
        ASSERT_NE(read, nullptr);
        ++controls;
        EXPECT_FALSE(read->text(QAccessible::Name).trimmed().isEmpty())
            << control->objectName().toStdString() << " has no name";
    }
    // The month arrows, the month and year buttons and the year's field.
    EXPECT_GE(controls, 5);
}

TEST_F(DatePickerReading, each_arrow_puts_the_focus_on_the_day_it_reached)
{
    QCalendarWidget* calendar = controller.calendarDatePicker();
    calendar->setFirstDayOfWeek(Qt::Monday);
    calendar->setSelectedDate(QDate(2024, 6, 27));
    controller.view()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(controller.view()));
    QTableView* grid = dayGridOf(calendar);
    grid->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid->hasFocus(); }));
    const struct {
        Qt::Key key;
        QDate reached;
    } moves[] = {
        { Qt::Key_Right, QDate(2024, 6, 28) },
        { Qt::Key_Down, QDate(2024, 7, 5) }, // into the next month, which the grid then shows
        { Qt::Key_Up, QDate(2024, 6, 28) },
        { Qt::Key_Left, QDate(2024, 6, 27) },
    };
    for (const auto& move : moves) {
        SCOPED_TRACE(move.reached.toString(Qt::ISODate).toStdString());
        QTest::keyClick(grid, move.key);
        ASSERT_EQ(calendar->selectedDate(), move.reached);
        QAccessibleInterface* table = QAccessible::queryAccessibleInterface(grid);
        ASSERT_NE(table, nullptr);
        // The child a table view's focus event names: row by row after a
        // slot for its header row and column.
        const QModelIndex current = grid->currentIndex();
        const int columns = grid->model()->columnCount();
        QAccessibleInterface* told = table->child((current.row() + 1) * (columns + 1) + current.column() + 1);
        ASSERT_NE(told, nullptr);
        EXPECT_EQ(told->text(QAccessible::Name), QLocale().toString(move.reached, QLocale::LongFormat));
        EXPECT_TRUE(told->state().focused);
        EXPECT_TRUE(told->state().selected);
        QAccessibleInterface* focused = table->focusChild();
        ASSERT_NE(focused, nullptr);
        EXPECT_EQ(focused->text(QAccessible::Name), QLocale().toString(move.reached, QLocale::LongFormat));
    }
}
