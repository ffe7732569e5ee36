#include "Quillmark/Calendar/QMXCalendarColors.h"

#include "Quillmark/Timeline/QMXTimelineColors.h"

#include <QHash>

QColor QMXCalendarColorNamed(const QString& name)
{
    static const QHash<QString, QColor> colors {
        { QStringLiteral("CalendarDayDefaultTextColor"), QColor(0x6B, 0x72, 0x78) },
        { QStringLiteral("CalendarContentHover"), QColor(0x33, 0x3B, 0x40, 0x99) },
        { QStringLiteral("CalendarMultiJournalContent"), QColor(0x7A, 0x86, 0x90) },
        { QStringLiteral("CalendarWeekDayColor"), QColor(0x8A, 0x90, 0x96) },
    };
    const auto found = colors.constFind(name);
    return found != colors.cend() ? *found : QMXTimelineColorNamed(name);
}
