#pragma once
// The weekday names above the calendar's months: the locale's abbreviated
// names from its first weekday on, each right-aligned in its seventh of the
// width (textOffsetFromRight points from its right edge) and centred
// vertically. Takes no focus.
//
// Main thread only.

#include <QStringList>
#include <QWidget>

class WeekdayView : public QWidget {
    Q_OBJECT
public:
    WeekdayView(qreal textOffsetFromRight, QWidget* parent = nullptr);

    Qt::DayOfWeek firstWeekday() const { return m_firstWeekday; }
    void setFirstWeekday(Qt::DayOfWeek day);
    // Made on first use.
    const QStringList& dayTexts();
    void regenText();
    // Where the i-th name (from 0) is drawn for a text of `textSize`.
    QPointF textOrigin(int index, const QSizeF& textSize) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_textOffsetFromRight;
    Qt::DayOfWeek m_firstWeekday;
    QStringList m_dayTexts;
};
