// The calendar's named colours for day numbers, hover rings and multi-journal days, made readable.
#include "Quillmark/Calendar/QMXCalendarColors.h"

#include "Quillmark/Timeline/QMXTimelineColors.h"

#include "core/foundation/Appearance/QMSystemAppearance.h"

#include "platform/ui/Contrast.h"

#include <QGuiApplication>
#include <QHash>
#include <QPalette>

namespace {

struct NamedColor {
    QColor light;
    QColor dark;
    bool text; // kept readable on the palette's base and window
};

const QHash<QString, NamedColor>& calendarColors()
{
    static const QHash<QString, NamedColor> colors {
        { QStringLiteral("CalendarDayDefaultTextColor"), { QColor(0x6B, 0x72, 0x78), QColor(0xA9, 0xB0, 0xB5), true } },
        { QStringLiteral("CalendarContentHover"),
            { QColor(0x33, 0x3B, 0x40, 0x99), QColor(0xFF, 0xFF, 0xFF, 0x99), false } },
        { QStringLiteral("CalendarMultiJournalContent"),
            { QColor(0x7A, 0x86, 0x90), QColor(0x7A, 0x86, 0x90), false } },
        { QStringLiteral("CalendarWeekDayColor"), { QColor(0x8A, 0x90, 0x96), QColor(0xA9, 0xB0, 0xB5), true } },
    };
    return colors;
}

} // namespace

QColor QMXCalendarColorNamed(const QString& name)
{
    return QMXCalendarColorNamed(name, QGuiApplication::palette());
}

QColor QMXCalendarColorNamed(const QString& name, const QPalette& palette)
{
    const auto found = calendarColors().constFind(name);
    if (found == calendarColors().cend())
        return QMXTimelineColorNamed(name, palette);
    const QColor colour = qm_paletteIsDark(palette) ? found->dark : found->light;
    if (!found->text)
        return colour;
    return platform::readableOn(colour, { palette.color(QPalette::Base), palette.color(QPalette::Window) }, 4.5);
}
