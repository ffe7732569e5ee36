// The card lists' named colours: "MultiEntryBackgroundColor", "MultiEntryEntryBackgroundColor" and
// the conceal overlay.
#include "Quillmark/MultipleEntries/QMXMultiEntryColors.h"

#include "Quillmark/Timeline/QMXTimelineColors.h"

#include "core/foundation/Appearance/QMColor.h"
#include "core/foundation/Appearance/QMSystemAppearance.h"

#include <QGuiApplication>
#include <QPalette>

QColor QMXMultiEntryColorNamed(const QString& name)
{
    const QPalette palette = QGuiApplication::palette();
    const bool dark = qm_paletteIsDark(palette);
    // In a dark theme the cards lie on the window colour and have the
    // base's face, so the palette's text reads on both.
    if (name == QLatin1String("MultiEntryBackgroundColor"))
        return dark ? palette.color(QPalette::Window) : RGBAHex(0xEEF0F2FF);
    if (name == QLatin1String("MultiEntryEntryBackgroundColor"))
        return dark ? palette.color(QPalette::Base) : RGBAHex(0xFFFFFFFF);
    return QMXTimelineColorNamed(name);
}
