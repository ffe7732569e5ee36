/*
 * Looks up a day view colour by name in a table built on the first call; a name not in it gives a
 * default-constructed QColor, whose isValid() is false.
 */
#include "Quillmark/QMXDayViewColors.h"

#include "QMCore/Appearance/QMColor.h"

#include <QHash>

QColor QMXDayViewColorNamed(const QString& name)
{
    static const QHash<QString, QColor> colors {
        { QStringLiteral("MultiEntryBackgroundColor"), RGBHex(0xF0F2F4) },
        { QStringLiteral("MultiEntryEntryBackgroundColor"), RGBHex(0xFFFFFF) },
        { QStringLiteral("Label Color"), RGBHex(0x222A2F) },
        { QStringLiteral("DayViewSecondaryText"), RGBHex(0x6B7479) },
        { QStringLiteral("DayViewSeparator"), RGBHex(0xE3E6E8) },
    };
    return colors.value(name);
}
