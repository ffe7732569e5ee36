// The system's standard interface colours and label font as light-appearance sRGB values, each made
// once per process.
#include "core/foundation/Appearance/QMSystemAppearance.h"

#include "core/foundation/Appearance/QMColor.h"
#include "core/foundation/Appearance/QMFont.h"

const QColor& qm_systemRedColor()
{
    static const QColor color = RGB(255, 59, 48);
    return color;
}

const QColor& qm_labelColor()
{
    static const QColor color = RGBA(0, 0, 0, 0.85);
    return color;
}

const QColor& qm_secondaryLabelColor()
{
    static const QColor color = RGBA(0, 0, 0, 0.5);
    return color;
}

double qm_labelFontSize()
{
    return 10.0;
}

QFont qm_labelFontOfSize(double size)
{
    return systemFontOfSize(size);
}

bool qm_paletteIsDark(const QPalette& palette)
{
    return palette.color(QPalette::Window).lightness() < 128;
}
