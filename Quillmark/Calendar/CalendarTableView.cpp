// The calendar pane's virtualised table: title and grid rows, widgets only in view, reused by
// identifier.
#include "Quillmark/Calendar/CalendarTableView.h"

#include "Quillmark/Calendar/CalendarMonthAccessible.h"
#include "Quillmark/Calendar/CalendarMonthMatrix.h"
#include "Quillmark/Calendar/CalendarMonthViewCell.h"
#include "Quillmark/Calendar/QMXCalendarViewDataSource.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/services/Lists/QMFilteredEntriesSelection.h"
#include "core/entities/Places/QMWallClockDate.h"
#include "core/foundation/Scheduling/QMClock.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimeZone>

#include <algorithm>

// Places rows by a list of cumulative tops and keeps a row's widget in m_visible only while the
// row meets the viewport, pooling it otherwise. Changes of data, height, inset, size or scroll
// position all end in layoutRows, which recycles rows that left and asks the delegate for rows
// that came in. Heights feed the scroll range and the range feeds the layout, so they are updated
// in that order. Mouse and key input is resolved to a day and handed to the delegate; arrow keys
// then scroll to that day and have it announced once its grid is shown.
CalendarTableView::CalendarTableView(QWidget* parent)
    : MomentumAwareScrollView(parent)
{
    setObjectName(QStringLiteral("CalendarTableView"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, Qt sends move events only while a button is held, and the hover would not
    // follow a free pointer.
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    setAccessibleName(tr("Entry Calendar"));
    verticalScrollBar()->setSingleStep(20);
    m_animation.setDuration(scrollAnimationMs);
    m_animation.setEasingCurve(QEasingCurve::InOutQuad);
    // The animation only yields offsets. Each goes through the scroll bar, so an animated scroll
    // lays out rows by the same path as the user's own scrolling.
    connect(&m_animation, &QVariantAnimation::valueChanged, this,
        [this](const QVariant& value) { setContentOffset(value.toReal()); });
}

CalendarTableView::~CalendarTableView() = default;

void CalendarTableView::setDataSource(QMXCalendarViewDataSource* dataSource)
{
    // Takes down the lambda connections too, since they were made with this table as their
    // context; otherwise the old source could still reload the table.
    if (m_dataSource)
        disconnect(m_dataSource, nullptr, this, nullptr);
    m_dataSource = dataSource;
    if (dataSource) {
        connect(dataSource, &QAbstractItemModel::modelReset, this, &CalendarTableView::reloadData);
        connect(dataSource, &QAbstractItemModel::rowsInserted, this, &CalendarTableView::reloadData);
        connect(dataSource, &QAbstractItemModel::rowsRemoved, this, &CalendarTableView::reloadData);
        // Both ends of the range are included, and reloadRow passes over the rows that are not in
        // view.
        connect(
            dataSource, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& from, const QModelIndex& to) {
                for (int row = from.row(); row <= to.row(); ++row)
                    reloadRow(row);
            });
        // Redraws one day in place instead of setting up the whole row again. A month out of view
        // has no widget here, so nothing is done for it.
        connect(dataSource, &QMXCalendarViewDataSource::dayNeedsRefresh, this, [this](qsizetype row, const QDate& day) {
            if (auto* cell = qobject_cast<CalendarMonthViewCell*>(viewAtRow(int(row))))
                cell->refreshCellForDate(day);
        });
    }
    reloadData();
}

void CalendarTableView::setTopInset(int inset)
{
    m_topInset = inset;
    // The range includes the inset, so it comes first. The layout is then called outright, because
    // a scroll bar whose value stays the same triggers no scrollContentsBy.
    updateScrollBar();
    layoutRows();
}

int CalendarTableView::numberOfRows() const
{
    return m_dataSource ? m_dataSource->rowCount() : 0;
}

// Keeps a running sum: heights of 30 and 200 give tops 0, 30 and 230, so row r spans m_tops[r] to
// m_tops[r + 1] and the last entry is the total. Without a delegate the rows have height 0.
void CalendarTableView::recomputeHeights()
{
    const int rows = numberOfRows();
    m_tops.assign(size_t(rows) + 1, 0);
    for (int row = 0; row < rows; ++row)
        m_tops[size_t(row) + 1] = m_tops[size_t(row)] + (m_delegate ? m_delegate->heightOfRow(*this, row) : 0);
}

void CalendarTableView::reloadData()
{
    // Cleared before the rows are recycled, because m_hoverCell is a bare pointer into a grid that
    // may be set up for another month.
    updateHoverCell(nullptr, nullptr);
    // keys() returns a copy, so recycle can take entries out of m_visible during the loop.
    for (int row : m_visible.keys())
        recycle(row);
    recomputeHeights();
    updateScrollBar();
    layoutRows();
}

void CalendarTableView::reloadRow(int row)
{
    if (!m_visible.contains(row) || !m_delegate)
        return;
    if (m_hoverMatrix && m_visible.value(row)->isAncestorOf(m_hoverMatrix))
        updateHoverCell(nullptr, nullptr);
    // Once recycled, the row is missing from m_visible, so layoutRows asks the delegate for it
    // again; the delegate may get the same widget back from the pool.
    recycle(row);
    layoutRows();
}

void CalendarTableView::noteHeightOfRowsChanged()
{
    recomputeHeights();
    updateScrollBar();
    // Rows keep their widgets; only their places and heights change.
    layoutRows();
}

QRectF CalendarTableView::rectOfRow(int row) const
{
    // Row needs both its own top and the next one. With tops 0, 30 and 230, rows 0 and 1 have a
    // rectangle and row 2 gets an empty one.
    if (row < 0 || size_t(row) + 1 >= m_tops.size())
        return {};
    return QRectF(0, m_tops[size_t(row)], viewport()->width(), m_tops[size_t(row) + 1] - m_tops[size_t(row)]);
}

int CalendarTableView::rowAtContentY(qreal y) const
{
    if (m_tops.size() < 2 || y < 0 || y >= m_tops.back())
        return -1;
    // Finds the first top beyond y and steps back one. With tops 0, 30 and 230, y = 30 finds 230
    // at index 2 and gives row 1, so a boundary belongs to the row below it.
    const auto above = std::upper_bound(m_tops.cbegin(), m_tops.cend(), y);
    return int(above - m_tops.cbegin()) - 1;
}

QWidget* CalendarTableView::viewAtRow(int row) const
{
    return m_visible.value(row);
}

QWidget* CalendarTableView::makeViewWithIdentifier(const QString& identifier)
{
    // Null tells the caller to build a new widget. One that is returned leaves the pool, so it
    // cannot be handed out for two rows.
    QList<QWidget*>& pool = m_reusable[identifier];
    return pool.isEmpty() ? nullptr : pool.takeLast();
}

qreal CalendarTableView::contentOffset() const
{
    // Scroll bar value 0 is the top of the inset, not of row 0: with an inset of 20 the offset
    // there is -20. setContentOffset adds the inset back.
    return verticalScrollBar()->value() - m_topInset;
}

void CalendarTableView::setContentOffset(qreal y)
{
    verticalScrollBar()->setValue(int(std::lround(y + m_topInset)));
}

QRectF CalendarTableView::visibleRect() const
{
    return QRectF(0, contentOffset(), viewport()->width(), viewport()->height());
}

void CalendarTableView::updateScrollBar()
{
    const qreal total = m_tops.empty() ? 0 : m_tops.back();
    verticalScrollBar()->setPageStep(viewport()->height());
    // Rounded up so that a fraction of a point at the end can still be reached: a total of 1000.4,
    // an inset of 20 and a viewport of 600 give a maximum of 421. Content shorter than the
    // viewport gives 0.
    verticalScrollBar()->setRange(0, std::max(0, int(std::ceil(total + m_topInset)) - viewport()->height()));
}

void CalendarTableView::recycle(int row)
{
    QWidget* view = m_visible.take(row);
    if (!view)
        return;
    if (auto* cell = qobject_cast<CalendarMonthViewCell*>(view))
        cell->prepareForReuse();
    view->hide();
    // The pool is keyed by object name, so a widget is found again only if its object name equals
    // the identifier passed to makeViewWithIdentifier. It stays a hidden child of the viewport
    // meanwhile.
    m_reusable[view->objectName()].append(view);
}

void CalendarTableView::layoutRows()
{
    // Setting up or placing a widget can lead back here. A nested run would change m_visible under
    // the outer one, so it returns at once.
    if (m_layingOut)
        return;
    m_layingOut = true;
    const QRectF visible = visibleRect();
    // While the inset shows, the visible top is negative, for which rowAtContentY would answer -1;
    // it is raised to 0 to find the first row.
    const int first = rowAtContentY(std::max<qreal>(0, visible.top()));
    // rowAtContentY excludes the content's very end, so the limit lies half a point inside it.
    // With tops 0, 30 and 230 and a visible bottom of 600, 229.5 is looked up and gives row 1.
    int last = rowAtContentY(std::min(visible.bottom(), m_tops.empty() ? 0 : m_tops.back() - 0.5));
    if (last < 0 && first >= 0)
        last = numberOfRows() - 1;
    // Rows that left go back to the pool first, so the delegate can reuse their widgets for the
    // rows made below.
    for (int row : m_visible.keys()) {
        if (first < 0 || row < first || row > last)
            recycle(row);
    }
    if (first >= 0 && m_delegate) {
        for (int row = first; row <= last; ++row) {
            QWidget* view = m_visible.value(row);
            if (!view) {
                view = m_delegate->viewForRow(*this, row);
                if (!view)
                    continue;
                view->setParent(viewport());
                m_visible.insert(row, view);
            }
            const QRectF rect = rectOfRow(row);
            // Subtracting the offset turns content coordinates into viewport ones: a row top of 30
            // at offset -20 lands at y = 50.
            view->setGeometry(0, int(std::lround(rect.top() - contentOffset())), viewport()->width(),
                int(std::lround(rect.height())));
            // Needed for reused and new widgets alike: recycle hid the former, and setParent hides
            // a widget that it moves to another parent.
            view->show();
        }
    }
    m_layingOut = false;
    if (m_dayToAnnounce.isValid())
        announceKeyboardDayWhenShown();
}

void CalendarTableView::announceKeyboardDayWhenShown()
{
    // The month may come into view only as the scroll animates towards it.
    for (QWidget* view : std::as_const(m_visible)) {
        auto* cell = qobject_cast<CalendarMonthViewCell*>(view);
        CalendarMonthMatrix* matrix = cell ? cell->monthMatrix() : nullptr;
        if (!matrix || !matrix->cellForDate(m_dayToAnnounce))
            continue;
        const QDate day = m_dayToAnnounce;
        // Forgotten before the announcement is made, so a layout set off by it does not announce
        // the same day twice.
        m_dayToAnnounce = QDate();
        CalendarAnnounceKeyboardDay(*matrix, day);
        return;
    }
}

void CalendarTableView::scrollToRow(int row, bool animated)
{
    if (row < 0)
        row = 0;
    const QRectF rect = rectOfRow(row);
    const qreal maxOffset = verticalScrollBar()->maximum() - m_topInset;
    // The last rows cannot reach the top of the viewport, so the target stops where the scroll bar
    // does; otherwise the animation would go on running against the end.
    const qreal target = std::min(rect.top(), maxOffset);
    // A running animation would overwrite the new position at its next step.
    m_animation.stop();
    if (!animated || !isVisible()) {
        setContentOffset(target);
        return;
    }
    m_animation.setStartValue(contentOffset());
    m_animation.setEndValue(target);
    m_animation.start();
}

void CalendarTableView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The grids may move under a resting pointer, so the hover stays empty until the mouse moves
    // again.
    updateHoverCell(nullptr, nullptr);
    if (m_delegate)
        m_delegate->columnDidResize(*this);
    else
        noteHeightOfRowsChanged();
    // Repeated whichever branch ran, since the range depends on the viewport's height as well as
    // on the rows.
    updateScrollBar();
    layoutRows();
}

// The rows are child widgets placed from the content offset, so they are laid out again instead of
// having the viewport's pixels shifted.
void CalendarTableView::scrollContentsBy(int, int)
{
    layoutRows();
}

CalendarMonthMatrix* CalendarTableView::matrixAtPoint(const QPoint& viewportPoint) const
{
    for (QWidget* view : m_visible) {
        auto* cell = qobject_cast<CalendarMonthViewCell*>(view);
        if (!cell || !cell->geometry().contains(viewportPoint))
            continue;
        CalendarMonthMatrix* matrix = cell->monthMatrix();
        // Tested in the row widget's own coordinates, as the grid is narrower than its row; a
        // point in the side margin finds no grid.
        if (matrix->geometry().contains(cell->mapFrom(viewport(), viewportPoint)))
            return matrix;
    }
    return nullptr;
}

void CalendarTableView::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    const QPoint point = event->position().toPoint();
    CalendarMonthMatrix* matrix = matrixAtPoint(point);
    CalendarDayCell* cell = matrix ? matrix->cellAtPoint(matrix->mapFrom(viewport(), point)) : nullptr;
    if (!cell) {
        // Title rows and margins: not ours.
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    // A press on a cell without a date is accepted but reported to no one.
    if (cell->dateValue && m_delegate)
        m_delegate->didSelectDate(*this, *cell->dateValue, event->button(), event->modifiers(), point);
    event->accept();
}

void CalendarTableView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    CalendarMonthMatrix* matrix = matrixAtPoint(point);
    CalendarDayCell* cell = matrix ? matrix->cellAtPoint(matrix->mapFrom(viewport(), point)) : nullptr;
    updateHoverCell(cell, cell ? matrix : nullptr);
    QAbstractScrollArea::mouseMoveEvent(event);
}

void CalendarTableView::leaveEvent(QEvent* event)
{
    updateHoverCell(nullptr, nullptr);
    QAbstractScrollArea::leaveEvent(event);
}

void CalendarTableView::updateHoverCell(CalendarDayCell* cell, CalendarMonthMatrix* matrix)
{
    if (cell == m_hoverCell && matrix == m_hoverMatrix)
        return;
    // The grid pointer turns null when its grid is destroyed, and the cell must not be followed
    // then; hence both are tested.
    if (m_hoverCell && m_hoverMatrix) {
        m_hoverCell->mouseIsOver = false;
        m_hoverMatrix->refreshCell(m_hoverCell);
    }
    m_hoverCell = cell;
    m_hoverMatrix = matrix;
    if (cell && matrix) {
        cell->mouseIsOver = true;
        matrix->refreshCell(cell);
    }
}

void CalendarTableView::keyPressEvent(QKeyEvent* event)
{
    static const QHash<int, CalendarDirection> directions { { Qt::Key_Up, CalendarDirection::up },
        { Qt::Key_Down, CalendarDirection::down }, { Qt::Key_Right, CalendarDirection::right },
        { Qt::Key_Left, CalendarDirection::left } };
    // Keypad arrows carry the keypad modifier, as do ordinary arrow keys on macOS, so it is
    // ignored. With any other modifier the key goes to the base class.
    const bool plain = !(event->modifiers() & ~Qt::KeypadModifier);
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        openKeyboardDay();
        event->accept();
        return;
    }
    const auto found = directions.constFind(event->key());
    if (found == directions.cend() || !plain) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    handleArrowKeysForDirection(*found);
    event->accept();
}

void CalendarTableView::contextMenuEvent(QContextMenuEvent* event)
{
    // A right-click opens the day's menu on its press; the keys open the
    // same menu for the day they move through.
    const QDate day = event->reason() == QContextMenuEvent::Keyboard ? keyboardDay() : QDate();
    if (!day.isValid() || !m_delegate) {
        QAbstractScrollArea::contextMenuEvent(event);
        return;
    }
    // When the day's month is out of view there is no cell to open beside, so the menu gets the
    // middle of the viewport.
    const QPoint position = centreOfDay(day).value_or(viewport()->rect().center());
    m_delegate->didSelectDate(*this, day, Qt::RightButton, Qt::NoModifier, position);
    event->accept();
}

std::optional<QPoint> CalendarTableView::centreOfDay(const QDate& day) const
{
    for (QWidget* view : m_visible) {
        auto* cell = qobject_cast<CalendarMonthViewCell*>(view);
        CalendarMonthMatrix* matrix = cell ? cell->monthMatrix() : nullptr;
        CalendarDayCell* dayCell = matrix ? matrix->cellForDate(day) : nullptr;
        if (dayCell)
            return matrix->mapTo(viewport(), matrix->frameOfCell(*dayCell).center().toPoint());
    }
    return std::nullopt;
}

QDate CalendarTableView::keyboardDay() const
{
    const auto selection = m_dataSource ? m_dataSource->selectionManager() : nullptr;
    if (!selection)
        return {};
    if (const auto dayViewDate = selection->dayViewDate())
        return dayViewDate->dateInLocalTimeZone().date();
    // Nothing opened yet: the keys start on the highlighted day of the
    // selected entries (the earliest), else on today.
    QDate earliest;
    for (QMEntry* entry : selection->selected()) {
        const auto written = entry->wallClockDate();
        const QDate day = written ? written->dateInLocalTimeZone().date() : QDate();
        // The validity test on earliest lets the first day in: an invalid QDate sorts before valid
        // ones, so the comparison alone would never replace it.
        if (day.isValid() && (!earliest.isValid() || day < earliest))
            earliest = day;
    }
    return earliest.isValid() ? earliest : (today ? today() : QMClock::today());
}

void CalendarTableView::openKeyboardDay()
{
    const QDate day = keyboardDay();
    if (!day.isValid() || !m_delegate)
        return;
    m_delegate->didSelectDate(*this, day, Qt::LeftButton, Qt::NoModifier, QPoint());
    scrollToDay(day);
}

void CalendarTableView::scrollToDay(const QDate& day)
{
    const qsizetype row = m_dataSource ? m_dataSource->calendarRowForDate(day) : QMXCalendarViewDataSource::notFound;
    if (row == QMXCalendarViewDataSource::notFound)
        return;
    // The month's grid in full when it fits, its title row above it.
    const QRectF grid = rectOfRow(int(row));
    const QRectF visible = visibleRect();
    // A grid only partly in view counts as out of view. With 100 to 700 visible, a grid at 150 to
    // 650 stays put, while one at 300 to 800 is scrolled to.
    if (grid.top() >= visible.top() && grid.bottom() <= visible.bottom())
        return;
    scrollToRow(int(row) - 1);
}

void CalendarTableView::handleArrowKeysForDirection(CalendarDirection direction)
{
    // Read before the delegate is called, as that call may change the selection from which
    // keyboardDay works.
    const QDate previous = keyboardDay();
    if (!previous.isValid() || !m_delegate)
        return;
    QDate next;
    switch (direction) {
    case CalendarDirection::up:
        // Plain day arithmetic, with no stop at the month's edge: up from 3 March in a common year
        // gives 24 February.
        next = previous.addDays(-7);
        break;
    case CalendarDirection::down:
        next = previous.addDays(7);
        break;
    case CalendarDirection::right:
        next = previous.addDays(1);
        break;
    case CalendarDirection::left:
        next = previous.addDays(-1);
        break;
    }
    if (!next.isValid())
        return;
    m_delegate->didSelectDateInDirection(*this, next, direction, previous);
    // Stored before scrolling, so a layout during the scroll can announce it. The direct call
    // below serves a month already in view, where no layout need run. A further arrow press
    // replaces a day still waiting.
    m_dayToAnnounce = next;
    scrollToDay(next);
    announceKeyboardDayWhenShown();
}
