// The calendar table's delegate: making rows, their heights, keeping the viewed month in place, and
// day selection.
#include "Quillmark/Calendar/QMXCalendarViewDelegate.h"

#include "Quillmark/Calendar/CalendarMonthViewCell.h"
#include "Quillmark/Calendar/QMXCalendarGroupView.h"
#include "Quillmark/Calendar/QMXCalendarViewDataSource.h"

#include "QMXKit/Extensions/QMXResponderActions.h"
#include "QMXKit/Logging/QMXLog.h"

#include "core/services/Lists/QMFilteredEntriesSelection.h"
#include "core/entities/Places/QMWallClockDate.h"
#include "core/foundation/Scheduling/QMClock.h"

#include "platform/ui/Responder.h"
#include "platform/ui/ResponderChain.h"

#include <QTimeZone>

#include <algorithm>

// Answers the calendar table's callbacks from the data source's month models. The table asks for
// heights and widgets by row number, and the row's parity picks the title or the grid. Day clicks,
// arrow moves and menu choices come back here and go on to the selection found through the data
// source, or up the responder chain for a new entry. The table is held weakly and tested for null
// where the member is used; the data source is a plain pointer used without a test, so it must
// outlive this object.
QMXCalendarViewDelegate::QMXCalendarViewDelegate(
    CalendarTableView* tableView, QMXCalendarViewDataSource* dataSource, QObject* parent)
    : QObject(parent)
    , m_tableView(tableView)
    , m_dataSource(dataSource)
{
}

qreal QMXCalendarViewDelegate::heightOfRow(CalendarTableView& table, int row)
{
    if (row % 2 == 0)
        return groupRowHeight;
    const float width = float(std::min<qreal>(table.viewport()->width(), matrixWidth));
    // At the full width of 743 a week is 743 / 7 / 1.4, about 75.8 high, so a five-week month
    // takes about 379. The width is capped above, so a wider viewport adds no height.
    return qreal(width / 7.0f / cellAspectRatio) * m_dataSource->weekCountForRow(row);
}

QWidget* QMXCalendarViewDelegate::viewForRow(CalendarTableView& table, int row)
{
    CalendarMonthRowModel* model = m_dataSource->rowModelForRow(row);
    if (!model)
        return nullptr;
    if (row % 2 == 0) {
        auto* group
            = qobject_cast<QMXCalendarGroupView*>(table.makeViewWithIdentifier(QMXCalendarGroupView::reuseIdentifier));
        if (!group)
            group = new QMXCalendarGroupView(matrixWidth, table.viewport());
        group->monthTextField()->setText(model->dateString());
        return group;
    }
    auto* cell
        = qobject_cast<CalendarMonthViewCell*>(table.makeViewWithIdentifier(CalendarMonthViewCell::reuseIdentifier));
    // Only a new cell is given the data source; a recycled one got it here when it was made and
    // just takes another month below.
    if (!cell) {
        cell = new CalendarMonthViewCell(monthHeaderHeight, matrixWidth, QSizeF(2, 2), table.viewport());
        cell->monthMatrix()->setDataSource(m_dataSource);
    }
    cell->monthMatrix()->setDateValue(model->monthDate());
    return cell;
}

void QMXCalendarViewDelegate::updateRowHeights()
{
    CalendarTableView* table = m_tableView;
    if (!table)
        return;
    const QRectF visible = table->visibleRect();
    // The row 30 % down the view is the anchor. With its top at 1000 and the content offset at
    // 900, the distance kept is -100; if the new heights move the row to 1200, the offset becomes
    // 1100. A negative anchor means no row there, and the scroll position is left alone.
    const int anchor = table->rowAtContentY(visible.y() + 0.3 * visible.height());
    const qreal offset = anchor >= 0 ? table->contentOffset() - table->rectOfRow(anchor).y() : 0;
    table->noteHeightOfRowsChanged();
    // The row's rectangle has to be read again after the height change, as the months above it may
    // have grown or shrunk.
    if (anchor >= 0)
        table->setContentOffset(table->rectOfRow(anchor).y() + offset);
}

void QMXCalendarViewDelegate::didSelectDate(CalendarTableView& table, const QDate& day, Qt::MouseButton button,
    Qt::KeyboardModifiers modifiers, const QPoint& position)
{
    // This branch returns early, so opening the menu leaves the day-view day as it was.
    if (button == Qt::RightButton || (modifiers & Qt::ControlModifier)) {
        auto* menu = new QMXCalendarDayContextualMenu(day, this, this, m_dataSource->filter(), &table);
        // Each such click makes a new menu, so closing it also deletes it.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        const QPoint global = table.viewport()->mapToGlobal(position);
        if (presentMenu)
            presentMenu(menu, global);
        else
            menu->popup(global);
        return;
    }
    if (const auto selection = m_dataSource->selectionManager())
        selection->setDayViewDate(QMWallClockDate(day.startOfDay(), QTimeZone::systemTimeZone()));
}

void QMXCalendarViewDelegate::didSelectDateInDirection(
    CalendarTableView&, const QDate& day, CalendarDirection, const QDate&)
{
    if (const auto selection = m_dataSource->selectionManager())
        selection->setDayViewDate(QMWallClockDate(day.startOfDay(), QTimeZone::systemTimeZone()));
}

void QMXCalendarViewDelegate::handleCreateNewEntryWithDate(const QDate& day)
{
    createEntryForDayInDate(day);
}

void QMXCalendarViewDelegate::handleEntrySelectionWithEntries(const QList<QMEntry*>& entries)
{
    if (const auto selection = m_dataSource->selectionManager())
        selection->selectEntries(entries, true);
}

void QMXCalendarViewDelegate::handleOnThisDayEntriesWithEntries(
    const QList<QMEntry*>& entries, const QMWallClockDate& date)
{
    if (const auto selection = m_dataSource->selectionManager())
        selection->selectEntriesForOnThisDay(entries, date);
}

QDateTime QMXCalendarViewDelegate::dateForNewEntryOnDay(const QDate& day, const QDateTime& now, const QTimeZone& zone)
{
    // Today is judged in the given zone: 23:30 UTC on 4 March is already 5 March at UTC+1.
    if (now.toTimeZone(zone).date() == day)
        return now;
    const QDateTime start = day.startOfDay(zone);
    // The end is the next day's own start, not 24 hours later, so the difference shows the day's
    // real length.
    const QDateTime end = day.addDays(1).startOfDay(zone);
    // 23 hours on a spring-forward day give 11:00, 25 on a fall-back day 12:00.
    const qint64 hours = start.secsTo(end) / 3600;
    return QDateTime(day, QTime(int(hours / 2), 0), zone);
}

void QMXCalendarViewDelegate::createEntryForDayInDate(const QDate& day)
{
    const QDateTime date = dateForNewEntryOnDay(day, m_now ? m_now() : QMClock::currentDateLocal());
    QMXLogInfo("Creating new entry from calendar view");
    // The action starts at the table and carries the date as its value; once the table is gone
    // nothing is sent.
    if (m_tableView)
        platform::ResponderChain::tryToPerform(m_tableView, QMXResponderActions::handleNewEntryForDate,
            platform::ActionSender::withValue(date, m_tableView));
}
