#pragma once
// The calendar's named colours: "CalendarDayDefaultTextColor" (the number
// of a day without entries), "CalendarContentHover" (the ring of a hovered
// day with entries), "CalendarMultiJournalContent" (a day with entries of
// several journals), "CalendarWeekDayColor" (the weekday names); any other
// name is the timeline's (QMXTimelineColorNamed). Light appearance only.

#include <QColor>
#include <QString>

QColor QMXCalendarColorNamed(const QString& name);
