#pragma once
// The grid row of one month in the calendar table: holds the month's grid,
// centred, at most matrixWidth wide and at least 16 points from each side.
// Selecting, deselecting and refreshing a day redraw that day only; reuse
// drops the grid's photo requests.
//
// Main thread only.

#include "Quillmark/Calendar/CalendarMonthMatrix.h"

#include <QSizeF>
#include <QWidget>

class CalendarMonthViewCell : public QWidget {
    Q_OBJECT
public:
    static inline const QString reuseIdentifier = QStringLiteral("CalendarMonthCell");

    CalendarMonthViewCell(
        qreal headerHeight, qreal matrixWidth, const QSizeF& intercellSpacing, QWidget* parent = nullptr);

    CalendarMonthMatrix* monthMatrix() const { return m_monthMatrix; }
    qreal headerHeight() const { return m_headerHeight; }
    qreal matrixWidth() const { return m_matrixWidth; }

    void selectCell(CalendarDayCell* cell);
    void deselectCell(CalendarDayCell* cell);
    void refreshCell(CalendarDayCell* cell);
    void refreshCellForDate(const QDate& date);
    void prepareForReuse();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    qreal m_headerHeight;
    qreal m_matrixWidth;
    CalendarMonthMatrix* m_monthMatrix;
};
