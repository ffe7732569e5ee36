// The day pages' named colours for multi-entry cards, labels and rows, made readable.
#include "Quillmark/DayView/QMXDayViewColors.h"

#include "Quillmark/MultipleEntries/QMXMultiEntryColors.h"

#include "core/foundation/Appearance/QMColor.h"
#include "core/foundation/Appearance/QMSystemAppearance.h"

#include "platform/ui/Contrast.h"

#include <QGuiApplication>
#include <QPalette>

QColor QMXDayViewColorNamed(const QString& name)
{
    const QPalette palette = QGuiApplication::palette();
    const bool dark = qm_paletteIsDark(palette);
    // Texts read on the cards and on the ground they lie on.
    const QList<QColor> grounds { QMXMultiEntryColorNamed(QStringLiteral("MultiEntryBackgroundColor")),
        QMXMultiEntryColorNamed(QStringLiteral("MultiEntryEntryBackgroundColor")) };
    if (name == QLatin1String("Label Color"))
        return dark ? palette.color(QPalette::Text) : RGBHex(0x222A2F);
    if (name == QLatin1String("DayViewSecondaryText"))
        return platform::readableOn(dark ? RGBHex(0xAAB2B7) : RGBHex(0x6B7479), grounds, 5.0);
    if (name == QLatin1String("DayViewSeparator"))
        return dark ? RGBAHex(0xFFFFFF1F) : RGBHex(0xE3E6E8);
    // The cards' own colours are the multi-entry views'.
    return QMXMultiEntryColorNamed(name);
}
