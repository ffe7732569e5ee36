#include "Quillmark/DayView/QMXDayViewColors.h"

#include "Quillmark/MultipleEntries/QMXMultiEntryColors.h"

#include "QMCore/Appearance/QMColor.h"

#include <QHash>

QColor QMXDayViewColorNamed(const QString& name)
{
    static const QHash<QString, QColor> colors {
        { QStringLiteral("Label Color"), RGBHex(0x222A2F) },
        { QStringLiteral("DayViewSecondaryText"), RGBHex(0x6B7479) },
        { QStringLiteral("DayViewSeparator"), RGBHex(0xE3E6E8) },
    };
    // The cards' own colours are the multi-entry views'.
    return colors.contains(name) ? colors.value(name) : QMXMultiEntryColorNamed(name);
}
