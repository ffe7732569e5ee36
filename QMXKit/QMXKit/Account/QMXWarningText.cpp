// The warning red of the account windows, adjusted until it reads on its ground in light or dark
// palettes.
#include "QMXKit/Account/QMXWarningText.h"

#include "platform/ui/Contrast.h"

#include <QWidget>

QColor QMXWarningColourOn(const QColor& background)
{
    return platform::readableOn(QColor(0xD7, 0x26, 0x1E), { background });
}

void QMXShowTextAsWarning(QWidget* widget, QPalette::ColorRole text, QPalette::ColorRole background)
{
    QPalette palette = widget->palette();
    palette.setColor(text, QMXWarningColourOn(palette.color(background)));
    widget->setPalette(palette);
}
