// The screen-reader view of the date editor's calendar: a table named by its month, cells by whole
// dates.
#include "QMXKit/Popovers/QMXDatePickerCalendarAccessible.h"

#include "platform/ui/accessibility/AccessibleFocus.h"
#include "platform/ui/accessibility/ItemViewAccessible.h"

#include <QAbstractItemModel>
#include <QAccessibleWidget>
#include <QCalendarWidget>
#include <QEvent>
#include <QHash>
#include <QLocale>
#include <QPoint>
#include <QPointer>
#include <QTableView>
#include <QTimer>

namespace {

QCalendarWidget* calendarOf(const QWidget* grid)
{
    for (QWidget* above = grid ? grid->parentWidget() : nullptr; above; above = above->parentWidget()) {
        if (auto* calendar = qobject_cast<QCalendarWidget*>(above))
            return calendar;
    }
    return nullptr;
}

// Where the grid's days start: the weekday row and the week-number column
// come first when the calendar shows them.
int headerRows(const QCalendarWidget& calendar)
{
    return calendar.horizontalHeaderFormat() == QCalendarWidget::NoHorizontalHeader ? 0 : 1;
}

int headerColumns(const QCalendarWidget& calendar)
{
    return calendar.verticalHeaderFormat() == QCalendarWidget::NoVerticalHeader ? 0 : 1;
}

// The date of a day cell: the grid shows only the day's number, the first
// week may start in the month before and the last weeks run into the next.
QDate dateOfCell(const QCalendarWidget& calendar, const QModelIndex& index)
{
    const int week = index.row() - headerRows(calendar);
    if (week < 0 || index.column() < headerColumns(calendar))
        return {};
    const int day = index.data(Qt::DisplayRole).toInt();
    if (day < 1)
        return {};
    QDate month(calendar.yearShown(), calendar.monthShown(), 1);
    if (week == 0 && day > 7)
        month = month.addMonths(-1);
    else if (week >= 4 && day < 15)
        month = month.addMonths(1);
    return QDate(month.year(), month.month(), day);
}

class CalendarGridCellAccessible : public QAccessibleInterface {
public:
    CalendarGridCellAccessible(QTableView* grid, int row, int column)
        : m_grid(grid)
        , m_row(row)
        , m_column(column)
    {
    }

    bool isValid() const override { return m_grid && calendarOf(m_grid); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_grid ? m_grid->window()->windowHandle() : nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_grid.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    void setText(QAccessible::Text, const QString&) override { }

    QAccessible::Role role() const override
    {
        if (!index().isValid())
            return QAccessible::Cell;
        return isHeader() ? QAccessible::ColumnHeader : QAccessible::Cell;
    }

    QString text(QAccessible::Text kind) const override
    {
        if (kind != QAccessible::Name || !isValid() || !index().isValid())
            return {};
        const QCalendarWidget* calendar = calendarOf(m_grid);
        const QDate date = dateOfCell(*calendar, index());
        if (!date.isValid())
            return index().data(Qt::DisplayRole).toString();
        return QLocale().toString(date, QLocale::LongFormat);
    }

    QRect rect() const override
    {
        if (!isValid() || !index().isValid())
            return {};
        const QRect cell = m_grid->visualRect(index());
        return QRect(m_grid->viewport()->mapToGlobal(cell.topLeft()), cell.size());
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        // The slots of the table view's hidden headers show nothing.
        state.invisible = !m_grid->isVisible() || !index().isValid();
        if (!index().isValid() || isHeader())
            return state;
        const QDate date = dateOfCell(*calendarOf(m_grid), index());
        state.selectable = true;
        state.focusable = true;
        state.selected = date.isValid() && date == calendarOf(m_grid)->selectedDate();
        state.focused = platform::itemviewaccessible::cellReadsFocused(m_grid, index());
        return state;
    }

private:
    QModelIndex index() const
    {
        return m_grid && m_grid->model() ? m_grid->model()->index(m_row, m_column) : QModelIndex();
    }
    bool isHeader() const
    {
        const QCalendarWidget* calendar = m_grid ? calendarOf(m_grid) : nullptr;
        return calendar && (m_row < headerRows(*calendar) || m_column < headerColumns(*calendar));
    }

    QPointer<QTableView> m_grid;
    int m_row;
    int m_column;
};

constexpr const char* tellsDayOnFocus = "qmTellsDayOnFocus";

// Tells the day the keys are on once the grid has taken them (the date
// editor opening, Tab) and told its own focus: the day is the focus.
class DayOnFocus final : public QObject {
public:
    explicit DayOnFocus(QTableView* grid)
        : QObject(grid)
        , m_grid(grid)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_grid && event->type() == QEvent::FocusIn) {
            QTimer::singleShot(0, this, [this] {
                if (QCalendarWidget* calendar = m_grid ? calendarOf(m_grid) : nullptr)
                    QMXDatePickerAnnounceCalendarDay(*calendar);
            });
        }
        return false;
    }

private:
    QPointer<QTableView> m_grid;
};

class CalendarGridAccessible : public QAccessibleWidget {
public:
    explicit CalendarGridAccessible(QTableView* grid)
        : QAccessibleWidget(grid, QAccessible::Table)
    {
        // Once per grid: its reading is made again when it was let go.
        if (!grid->property(tellsDayOnFocus).toBool()) {
            grid->setProperty(tellsDayOnFocus, true);
            grid->installEventFilter(new DayOnFocus(grid));
        }
    }
    ~CalendarGridAccessible() override
    {
        for (QAccessible::Id id : std::as_const(m_cells))
            QAccessible::deleteAccessibleInterface(id);
    }

    // The day the keys are on is the focus, not the grid as well.
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.focused = platform::itemviewaccessible::viewReadsFocused(grid());
        return state;
    }

    QString text(QAccessible::Text kind) const override
    {
        const QCalendarWidget* calendar = calendarOf(grid());
        if (kind != QAccessible::Name || !calendar)
            return QAccessibleWidget::text(kind);
        return QLocale().toString(QDate(calendar->yearShown(), calendar->monthShown(), 1), QStringLiteral("MMMM yyyy"));
    }

    // Numbered as the table view numbers the child of its focus events:
    // row by row, with a slot for its (hidden) header row and column first.
    int childCount() const override { return (rows() + 1) * (columns() + 1); }

    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        // Kept by row and column, not by number: the numbering follows the
        // column count, which changes when the week numbers come or go.
        const QPoint slot(index % (columns() + 1) - 1, index / (columns() + 1) - 1);
        auto found = m_cells.constFind(slot);
        if (found == m_cells.cend()) {
            auto* made = new CalendarGridCellAccessible(grid(), slot.y(), slot.x());
            found = m_cells.insert(slot, QAccessible::registerAccessibleInterface(made));
        }
        return QAccessible::accessibleInterface(*found);
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        for (auto it = m_cells.cbegin(); it != m_cells.cend(); ++it) {
            if (QAccessible::accessibleInterface(it.value()) == child)
                return (it.key().y() + 1) * (columns() + 1) + it.key().x() + 1;
        }
        return -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        const QModelIndex index = grid()->indexAt(grid()->viewport()->mapFromGlobal(QPoint(x, y)));
        return index.isValid() ? child(childIndexOf(index)) : nullptr;
    }

    QAccessibleInterface* focusChild() const override
    {
        const QModelIndex current = grid()->currentIndex();
        return platform::itemviewaccessible::cellReadsFocused(grid(), current) ? child(childIndexOf(current)) : nullptr;
    }

    int childIndexOf(const QModelIndex& index) const
    {
        return (index.row() + 1) * (columns() + 1) + index.column() + 1;
    }

private:
    QTableView* grid() const { return static_cast<QTableView*>(widget()); }
    int rows() const { return grid()->model() ? grid()->model()->rowCount() : 0; }
    int columns() const { return grid()->model() ? grid()->model()->columnCount() : 0; }

    // By (column, row) of the grid's model.
    mutable QHash<QPoint, QAccessible::Id> m_cells;
};

// The calendar as a whole: it hands its keys to the grid, whose day then
// is the focus; Qt tells the calendar focused as well.
class CalendarAccessible : public QAccessibleWidget {
public:
    explicit CalendarAccessible(QCalendarWidget* calendar)
        : QAccessibleWidget(calendar, QAccessible::Table)
    {
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.focused = platform::accessiblefocus::isFocusWidget(widget());
        return state;
    }
};

} // namespace

QAccessibleInterface* QMXDatePickerCalendarAccessibleFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("QCalendarWidget") && object
        && object->metaObject() == &QCalendarWidget::staticMetaObject)
        return new CalendarAccessible(static_cast<QCalendarWidget*>(object));
    if (className != QLatin1String("QCalendarView"))
        return nullptr;
    auto* grid = qobject_cast<QTableView*>(object);
    return grid && calendarOf(grid) ? new CalendarGridAccessible(grid) : nullptr;
}

void QMXDatePickerInstallCalendarAccessibility()
{
    static const bool installed = [] {
        // The grid's cells are numbered and named here, not as other tables'.
        platform::itemviewaccessible::leaveToOwnReading("QCalendarView");
        QAccessible::installFactory(&QMXDatePickerCalendarAccessibleFactory);
        return true;
    }();
    (void)installed;
}

void QMXDatePickerAnnounceCalendarDay(QCalendarWidget& calendar)
{
    auto* grid = calendar.findChild<QTableView*>();
    if (!QAccessible::isActive() || !grid || !grid->hasFocus() || !grid->currentIndex().isValid())
        return;
    auto* table = static_cast<CalendarGridAccessible*>(QAccessible::queryAccessibleInterface(grid));
    if (!table || table->role() != QAccessible::Table)
        return;
    QAccessibleInterface* cell = table->child(table->childIndexOf(grid->currentIndex()));
    if (!cell)
        return;
    QAccessibleEvent focus(cell, QAccessible::Focus);
    QAccessible::updateAccessibility(&focus);
}
