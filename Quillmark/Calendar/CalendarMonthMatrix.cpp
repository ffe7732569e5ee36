// The grid of one month: seven locale-ordered columns and one row of day tiles per week.
#include "Quillmark/Calendar/CalendarMonthMatrix.h"

#include "Quillmark/Calendar/CalendarMonthAccessible.h"
#include "Quillmark/Calendar/CalendarMonthRowModel.h"
#include "Quillmark/Calendar/QMXCalendarViewDataSource.h"

#include "QMXKit/Preferences/QMXPrefs.h"

#include "QMXKit/DataModel/QMXImageCacheDatasource.h"
#include "core/services/Lists/QMCalendarImageFetcher.h"
#include "core/services/Lists/QMFilteredEntriesResultsController.h"
#include "core/foundation/Scheduling/QMClock.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPointer>

#include <algorithm>

CalendarMonthMatrix::CalendarMonthMatrix(QWidget* parent)
    : QWidget(parent)
    , m_firstWeekday(CalendarFirstWeekday())
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    CalendarInstallMonthAccessibility();
    setDateValue(QMClock::today());
}

CalendarMonthMatrix::~CalendarMonthMatrix() = default;

void CalendarMonthMatrix::setFirstWeekday(Qt::DayOfWeek day)
{
    m_firstWeekday = day;
    layoutCalendar();
}

void CalendarMonthMatrix::setDateValue(const QDate& date)
{
    m_dateValue = date;
    layoutCalendar();
}

void CalendarMonthMatrix::layoutCalendar()
{
    if (!m_dateValue.isValid())
        return;
    cancelImageFetch();
    m_monthStart = QDate(m_dateValue.year(), m_dateValue.month(), 1);
    m_rows = CalendarWeekCount(m_monthStart, m_firstWeekday);
    m_firstDayPos = CalendarFirstDayPosition(m_monthStart, m_firstWeekday);
    m_lastDayPos = m_firstDayPos + m_monthStart.daysInMonth() - 1;
    m_cells.assign(size_t(m_rows * numberOfColumns), CalendarDayCell());
    m_photoRequests.assign(m_cells.size(), nullptr);
    for (int row = 0; row < m_rows; ++row) {
        for (int column = 0; column < numberOfColumns; ++column) {
            CalendarDayCell& cell = m_cells[size_t(row * numberOfColumns + column)];
            cell.row = row;
            cell.col = column;
            setupCell(cell);
        }
    }
    update();
}

void CalendarMonthMatrix::setupCell(CalendarDayCell& cell)
{
    const qsizetype i = indexOf(cell);
    const qsizetype d = i - m_firstDayPos;
    if (d < 0 || i > m_lastDayPos) {
        cell.dateValue.reset();
        return;
    }
    cell.dateValue = m_monthStart.addDays(d);
    if (!m_dataSource)
        return;
    bool selected = false;
    cell.setEntries(m_dataSource->entriesForDay(*cell.dateValue, &selected));
    cell.mediaImage = QImage();
    // A new set-up of the cell cancels its earlier request.
    m_photoRequests[size_t(i)].reset();
    if (!cell.entries().isEmpty() && QMXPrefs::sharedPrefs().shouldShowPhotosInCalendar())
        requestPhoto(cell);
    cell.isSelected = selected;
}

void CalendarMonthMatrix::requestPhoto(CalendarDayCell& cell)
{
    if (!m_photoFetch) {
        const auto filter = m_dataSource ? m_dataSource->filter() : nullptr;
        if (!filter || !filter->context())
            return;
        auto fetcher = std::make_shared<QMCalendarImageFetcher>(filter->context());
        const std::weak_ptr<QMFilteredEntriesResultsController> weakFilter = filter;
        m_photoFetch = [fetcher, weakFilter](const QDate& day, std::function<void(const QImage&)> deliver) {
            return std::shared_ptr<void>(fetcher->fetch(
                day.startOfDay(), QMCacheImageTypeTimelineThumbnail, weakFilter.lock(), std::move(deliver)));
        };
    }
    const QDate day = *cell.dateValue;
    const size_t index = size_t(indexOf(cell));
    QPointer<CalendarMonthMatrix> self(this);
    auto request = m_photoFetch(day, [self, index, day](const QImage& image) {
        if (!self || index >= self->m_cells.size())
            return;
        CalendarDayCell& target = self->m_cells[index];
        // A photo for a day the cell no longer shows is dropped.
        if (target.dateValue != day)
            return;
        target.mediaImage = image;
        self->refreshCell(&target);
    });
    if (index < m_photoRequests.size())
        m_photoRequests[index] = std::move(request);
}

void CalendarMonthMatrix::cancelImageFetch()
{
    for (auto& request : m_photoRequests)
        request.reset();
}

int CalendarMonthMatrix::outstandingPhotoRequests() const
{
    return int(
        std::count_if(m_photoRequests.cbegin(), m_photoRequests.cend(), [](const auto& r) { return r != nullptr; }));
}

CalendarDayCell* CalendarMonthMatrix::cellAt(int row, int column)
{
    if (row < 0 || row >= m_rows || column < 0 || column >= numberOfColumns)
        return nullptr;
    return &m_cells[size_t(row * numberOfColumns + column)];
}

CalendarDayCell* CalendarMonthMatrix::cellForDate(const QDate& date)
{
    if (!date.isValid() || date.year() != m_monthStart.year() || date.month() != m_monthStart.month())
        return nullptr;
    const int p = date.day() + m_firstDayPos - 1;
    if (date.day() < 1 || p > m_lastDayPos)
        return nullptr;
    return &m_cells[size_t(p)];
}

QRectF CalendarMonthMatrix::frameOfCell(const CalendarDayCell& cell) const
{
    if (m_rows == 0)
        return {};
    const qreal width = (qreal(this->width()) - (numberOfColumns - 1) * m_spacing.width()) / numberOfColumns;
    const qreal height = (qreal(this->height()) - (m_rows - 1) * m_spacing.height()) / m_rows;
    return QRectF(cell.col * (width + m_spacing.width()), cell.row * (height + m_spacing.height()), width, height);
}

CalendarDayCell* CalendarMonthMatrix::cellAtPoint(const QPointF& point)
{
    for (CalendarDayCell& cell : m_cells) {
        if (frameOfCell(cell).contains(point))
            return &cell;
    }
    return nullptr;
}

void CalendarMonthMatrix::refreshCell(const CalendarDayCell* cell)
{
    if (!cell || m_cells.empty() || cell < &m_cells.front() || cell > &m_cells.back())
        return;
    update(frameOfCell(*cell).toAlignedRect().adjusted(-1, -1, 1, 1));
}

void CalendarMonthMatrix::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QColor accent = palette().color(QPalette::Active, QPalette::Highlight);
    for (const CalendarDayCell& cell : m_cells) {
        const QRectF frame = frameOfCell(cell);
        if (event->rect().intersects(frame.toAlignedRect()))
            cell.draw(painter, frame, accent);
    }
}
