#pragma once
// The calendar pane's table: one column of rows from the calendar data
// source (a month's title row, then its grid row), virtualised: only the
// rows in view have widgets, which are reused by identifier
// (makeViewWithIdentifier). Besides showing the rows it does the pane's
// input: it follows the day under the pointer (hover), turns a click on a
// day into a call to its calendar delegate (the delegate tells a menu
// request from a selection), moves the day-view day with the arrow keys (a
// week up or down, a day left or right; from the first key on, starting on
// the highlighted day or today), opens the keys' day with Return as a click
// would, tells a screen reader of each day the arrows reach, and scrolls to a row with a short animation.
//
// Main thread only.

#include "Quillmark/Calendar/CalendarMonthMatrix.h"
#include "Quillmark/Calendar/MomentumAwareScrollView.h"
#include "Quillmark/Calendar/QMXCalendarViewDataSource.h"

#include <QAbstractScrollArea>
#include <QDate>
#include <QHash>
#include <QMap>
#include <QPointer>
#include <QVariantAnimation>

#include <functional>
#include <optional>
#include <vector>

class CalendarTableView;

// Where an arrow key moves the keyboard day: a week up or down, a day
// right or left.
enum class CalendarDirection { up, down, right, left };

// What the table asks of its delegate (the calendar pane's).
class CalendarTableViewDelegate {
public:
    virtual ~CalendarTableViewDelegate() = default;
    virtual qreal heightOfRow(CalendarTableView& table, int row) = 0;
    // A configured widget for the row; reuses makeViewWithIdentifier's.
    virtual QWidget* viewForRow(CalendarTableView& table, int row) = 0;
    // A click on a day: the button and modifiers decide what it means.
    virtual void didSelectDate(CalendarTableView& table, const QDate& day, Qt::MouseButton button,
        Qt::KeyboardModifiers modifiers, const QPoint& position)
        = 0;
    virtual void didSelectDateInDirection(
        CalendarTableView& table, const QDate& day, CalendarDirection direction, const QDate& previousDay)
        = 0;
    virtual void columnDidResize(CalendarTableView&) { }
};

class CalendarTableView : public MomentumAwareScrollView {
    Q_OBJECT
public:
    static constexpr int scrollAnimationMs = 500;

    explicit CalendarTableView(QWidget* parent = nullptr);
    ~CalendarTableView() override;

    void setDataSource(QMXCalendarViewDataSource* dataSource);
    QMXCalendarViewDataSource* dataSource() const { return m_dataSource; }
    void setCalendarViewDelegate(CalendarTableViewDelegate* delegate) { m_delegate = delegate; }
    CalendarTableViewDelegate* calendarViewDelegate() const { return m_delegate; }
    // Space left free above the first row.
    void setTopInset(int inset);
    int topInset() const { return m_topInset; }

    // ---- Rows ----
    int numberOfRows() const;
    void reloadData();
    // Configures the row's widget again when it is in view.
    void reloadRow(int row);
    void noteHeightOfRowsChanged();
    // In content coordinates (0 at the top of the first row).
    QRectF rectOfRow(int row) const;
    // -1 for none.
    int rowAtContentY(qreal y) const;
    // The row's widget when it is in view (never made for the asking).
    QWidget* viewAtRow(int row) const;
    QWidget* makeViewWithIdentifier(const QString& identifier);
    // The visible part, in content coordinates.
    QRectF visibleRect() const;
    qreal contentOffset() const;
    void setContentOffset(qreal y);
    // -1 stands for row 0. Animated unless `animated` is false.
    void scrollToRow(int row, bool animated = true);
    bool isScrollAnimating() const { return m_animation.state() == QAbstractAnimation::Running; }

    // ---- Input ----
    // The grid under a point of the viewport, or null.
    CalendarMonthMatrix* matrixAtPoint(const QPoint& viewportPoint) const;
    CalendarDayCell* hoverCell() const { return m_hoverCell; }
    CalendarMonthMatrix* hoverMatrix() const { return m_hoverMatrix.data(); }
    void updateHoverCell(CalendarDayCell* cell, CalendarMonthMatrix* matrix);
    void handleArrowKeysForDirection(CalendarDirection direction);
    // The day the keys act on: the day-view day, else the earliest day of
    // the selected entries, else today; invalid without a selection.
    QDate keyboardDay() const;
    // Return: the keys' day becomes the day-view day, as a click makes it.
    void openKeyboardDay();
    // Scrolls the day's month into view unless it is in view.
    void scrollToDay(const QDate& day);
    // Today (tests fix it); none: the clock's.
    std::function<QDate()> today;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // The Menu key and Shift+F10: the keys' day's menu, beside its cell.
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // The centre of the day's cell in the viewport; none while its month is
    // out of view.
    std::optional<QPoint> centreOfDay(const QDate& day) const;
    void recomputeHeights();
    void layoutRows();
    void recycle(int row);
    void updateScrollBar();
    // Tells a reader of the keys' day once its month's grid is in view.
    void announceKeyboardDayWhenShown();

    QPointer<QMXCalendarViewDataSource> m_dataSource;
    CalendarTableViewDelegate* m_delegate = nullptr;
    int m_topInset = 0;
    // Cumulative row tops; one more than the rows (the last is the height).
    std::vector<qreal> m_tops;
    QMap<int, QWidget*> m_visible;
    QHash<QString, QList<QWidget*>> m_reusable;
    CalendarDayCell* m_hoverCell = nullptr;
    QPointer<CalendarMonthMatrix> m_hoverMatrix;
    QVariantAnimation m_animation;
    bool m_layingOut = false;
    // The day the last arrow reached, until a reader has been told of it.
    QDate m_dayToAnnounce;
};
