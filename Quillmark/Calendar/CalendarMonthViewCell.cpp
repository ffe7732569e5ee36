// A month's grid row in the calendar table, centred and bounded, redrawing single days on
// selection.
#include "Quillmark/Calendar/CalendarMonthViewCell.h"

#include <QResizeEvent>

#include <algorithm>

CalendarMonthViewCell::CalendarMonthViewCell(
    qreal headerHeight, qreal matrixWidth, const QSizeF& intercellSpacing, QWidget* parent)
    : QWidget(parent)
    , m_headerHeight(headerHeight)
    , m_matrixWidth(matrixWidth)
    , m_monthMatrix(new CalendarMonthMatrix(this))
{
    setObjectName(reuseIdentifier);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_monthMatrix->setIntercellSpacing(intercellSpacing);
}

void CalendarMonthViewCell::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const qreal width = std::max<qreal>(0, std::min(m_matrixWidth, qreal(this->width()) - 32));
    m_monthMatrix->setGeometry(QRectF((this->width() - width) / 2, 0, width, height()).toAlignedRect());
}

void CalendarMonthViewCell::selectCell(CalendarDayCell* cell)
{
    if (!cell || cell->isSelected)
        return;
    cell->isSelected = true;
    m_monthMatrix->refreshCell(cell);
}

void CalendarMonthViewCell::deselectCell(CalendarDayCell* cell)
{
    if (!cell || !cell->isSelected)
        return;
    cell->isSelected = false;
    m_monthMatrix->refreshCell(cell);
}

void CalendarMonthViewCell::refreshCell(CalendarDayCell* cell)
{
    m_monthMatrix->refreshCell(cell);
}

void CalendarMonthViewCell::refreshCellForDate(const QDate& date)
{
    if (CalendarDayCell* cell = m_monthMatrix->cellForDate(date)) {
        m_monthMatrix->setupCell(*cell);
        m_monthMatrix->refreshCell(cell);
    }
}

void CalendarMonthViewCell::prepareForReuse()
{
    m_monthMatrix->cancelImageFetch();
}
