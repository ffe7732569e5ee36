#pragma once
// The grid of one month: seven columns (the week starts on the locale's
// first weekday) and one row per week, painted as day tiles (CalendarDayCell).
// Each day asks the data source for its entries and selection state; with
// photos in the calendar turned on, each day with media asks for its photo
// with a request of its own, which a later set-up of that cell or a reuse
// of the grid cancels, so every day's photo arrives and a late photo never
// lands on a day it does not belong to.
//
// The grid handles no mouse input: the calendar table hit-tests it
// (cellAtPoint) and drives hover and clicks. Screen readers read it as a
// table of its days (CalendarMonthAccessible.h).
//
// Main thread only.

#include "Quillmark/Calendar/CalendarDayCell.h"

#include <QDate>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QMXCalendarViewDataSource;

class CalendarMonthMatrix : public QWidget {
    Q_OBJECT
public:
    // Asks for the photo of `day`; the answer holds the request (null when
    // the photo was delivered during the call). Dropping it cancels.
    using PhotoFetch
        = std::function<std::shared_ptr<void>(const QDate& day, std::function<void(const QImage&)> deliver)>;

    explicit CalendarMonthMatrix(QWidget* parent = nullptr);
    ~CalendarMonthMatrix() override;

    void setDataSource(QMXCalendarViewDataSource* dataSource) { m_dataSource = dataSource; }
    QMXCalendarViewDataSource* dataSource() const { return m_dataSource; }
    Qt::DayOfWeek firstWeekday() const { return m_firstWeekday; }
    void setFirstWeekday(Qt::DayOfWeek day);
    QSizeF intercellSpacing() const { return m_spacing; }
    void setIntercellSpacing(const QSizeF& spacing) { m_spacing = spacing; }
    // Replaces the photo lookup (the calendar image fetcher on the data
    // source's filter by default).
    void setPhotoFetch(PhotoFetch fetch) { m_photoFetch = std::move(fetch); }

    // Any day of the month to show; sets every cell up again.
    void setDateValue(const QDate& date);
    QDate dateValue() const { return m_dateValue; }
    QDate monthStart() const { return m_monthStart; }
    int firstDayPos() const { return m_firstDayPos; }
    int lastDayPos() const { return m_lastDayPos; }
    int numberOfRows() const { return m_rows; }
    static constexpr int numberOfColumns = 7;

    void layoutCalendar();
    CalendarDayCell* cellAt(int row, int column);
    CalendarDayCell* cellForDate(const QDate& date);
    // The cell under a point of this widget, or null (spacing included).
    CalendarDayCell* cellAtPoint(const QPointF& point);
    QRectF frameOfCell(const CalendarDayCell& cell) const;
    // Sets the cell up again from the data source and redraws it.
    void setupCell(CalendarDayCell& cell);
    void refreshCell(const CalendarDayCell* cell);
    // Drops every outstanding photo request.
    void cancelImageFetch();
    int outstandingPhotoRequests() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void requestPhoto(CalendarDayCell& cell);
    qsizetype indexOf(const CalendarDayCell& cell) const { return qsizetype(cell.row) * numberOfColumns + cell.col; }

    QMXCalendarViewDataSource* m_dataSource = nullptr;
    Qt::DayOfWeek m_firstWeekday;
    QSizeF m_spacing { 2, 2 };
    PhotoFetch m_photoFetch;
    QDate m_dateValue;
    QDate m_monthStart;
    int m_firstDayPos = 0;
    int m_lastDayPos = 0;
    int m_rows = 0;
    std::vector<CalendarDayCell> m_cells;
    // One per cell, by cell index.
    std::vector<std::shared_ptr<void>> m_photoRequests;
};
