// The weekday names above the calendar, abbreviated from the locale's first weekday, one per
// seventh.
#include "Quillmark/Calendar/WeekdayView.h"

#include "Quillmark/Calendar/CalendarMonthRowModel.h"
#include "Quillmark/Calendar/QMXCalendarColors.h"

#include "QMXKit/Layout/QMXTextScale.h"

#include "core/services/Import/QMLocalizedDateFormatter.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTimeZone>

namespace {

// Draws the seven weekday names above the calendar's columns. The names are cached, and an empty
// list means they have to be made: a new first weekday clears the list, and the next paint or
// request for the names fills it again. Painting measures each name and lets textOrigin place it.
QFont calendarWeekdayFont()
{
    QFont font;
    font.setPixelSize(QMXScaled(11));
    return font;
}

} // namespace

WeekdayView::WeekdayView(qreal textOffsetFromRight, QWidget* parent)
    : QWidget(parent)
    , m_textOffsetFromRight(textOffsetFromRight)
    , m_firstWeekday(CalendarFirstWeekday())
{
    setFocusPolicy(Qt::NoFocus);
    setObjectName(QStringLiteral("weekdayView"));
}

void WeekdayView::setFirstWeekday(Qt::DayOfWeek day)
{
    m_firstWeekday = day;
    m_dayTexts.clear();
    update();
}

void WeekdayView::regenText()
{
    QMLocalizedDateFormatter formatter;
    formatter.setLocalizedDateFormatFromTemplate(QStringLiteral("EEE"));
    formatter.setTimeZone(QTimeZone::utc());
    m_dayTexts.clear();
    // 7 January 2024 was a Sunday; the week's days follow from it.
    const QDate sunday(2024, 1, 7);
    for (int k = 0; k < 7; ++k) {
        // Qt counts Monday as 1 and Sunday as 7, and the shift by one keeps the wrapped result in
        // 1 to 7. With Sunday first, k = 0 gives 7 and k = 1 gives 7 % 7 + 1 = 1, Monday.
        const int weekday = (int(m_firstWeekday) - 1 + k) % 7 + 1;
        // The remainder turns Sunday's 7 into offset 0, while Monday to Saturday keep 1 to 6.
        const QDate day = sunday.addDays(weekday % 7);
        // Date and formatter both use UTC, so the local time zone can't shift the name to a
        // neighbouring day.
        m_dayTexts << formatter.stringFromDate(QDateTime(day, QTime(12, 0), QTimeZone::utc()));
    }
}

const QStringList& WeekdayView::dayTexts()
{
    if (m_dayTexts.isEmpty())
        regenText();
    return m_dayTexts;
}

QPointF WeekdayView::textOrigin(int index, const QSizeF& textSize) const
{
    const qreal column = qreal(width()) / 7;
    return QPointF((index + 1) * column - textSize.width() - m_textOffsetFromRight, (height() - textSize.height()) / 2);
}

void WeekdayView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QFont font = calendarWeekdayFont();
    painter.setFont(font);
    painter.setPen(QMXCalendarColorNamed(QStringLiteral("CalendarWeekDayColor")));
    const QFontMetricsF metrics(font);
    const QStringList& texts = dayTexts();
    for (int i = 0; i < texts.size(); ++i) {
        const QSizeF size(metrics.horizontalAdvance(texts[i]), metrics.height());
        const QPointF origin = textOrigin(i, size);
        // textOrigin gives the text's top left corner but drawText wants the baseline, hence the
        // added ascent.
        painter.drawText(QPointF(origin.x(), origin.y() + metrics.ascent()), texts[i]);
    }
}
