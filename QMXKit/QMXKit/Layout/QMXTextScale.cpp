// The font and layout scales read from the application font and font resolution, never below 1.
#include "QMXKit/Layout/QMXTextScale.h"

#include "core/foundation/Appearance/QMFont.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace {

constexpr double designPoints = 10;
constexpr double designDotsPerInch = 96;

// A font sized in pixels reports -1 points, so it counts as the design size with ratio 1.
double fontRatio()
{
    const double points = QGuiApplication::font().pointSizeF();
    return points > 0 ? points / designPoints : 1;
}

} // namespace

double QMXFontScale()
{
    return std::max(1.0, fontRatio());
}

double QMXLayoutScale()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchY() : designDotsPerInch;
    // The font ratio is raised to 1 before the resolution multiplies it: 12 points at 120 dpi
    // gives 1.2 * 120 / 96 = 1.5, and 8 points at 120 dpi still gives 1.25, not 1.
    return std::max(1.0, std::max(fontRatio(), 1.0) * dpi / designDotsPerInch);
}

QFont QMXScaledSystemFont(double points)
{
    return systemFontOfSize(points * QMXFontScale());
}

int QMXScaled(double pixels)
{
    return int(std::lround(pixels * QMXLayoutScale()));
}
