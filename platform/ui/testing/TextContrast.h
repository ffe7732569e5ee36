#pragma once
// Text contrast measured on rendered pixels, for tests of windows in light
// and dark palettes. A picture is cut into lines (rows with pixels that
// differ from the background) and each line into runs (columns of such
// pixels closer together than the line's height); a run's contrast is that
// of its strongest pixel against its own background, the most common colour
// around it. Runs that fill most of their box are shapes (swatches, fills),
// not text, and are left out.

#include "platform/ui/Contrast.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPalette>
#include <QRect>
#include <QString>

namespace platform::uitest {

using platform::contrastRatio; // platform/ui/Contrast.h

struct TextRun {
    QRect box; // in the picture's pixels
    QColor text;
    QColor background;
    double ratio = 1;
};

// The text runs of `area` of the picture (the whole picture when empty).
QList<TextRun> textRunsIn(const QImage& image, const QRect& area = {});

// The colour most pixels of `area` have: the ground a view is drawn on.
QColor mostCommonColourIn(const QImage& image, const QRect& area);

// A run as a line of a failure message.
QString describeRun(const TextRun& run);

// A light and a dark desktop palette as users set them (the dark one with
// the #3D3D3D base of common dark themes).
QPalette lightDesktopPalette();
QPalette darkDesktopPalette();
// The palette the toolkit gives a desktop without a theme of its own
// (placeholder text half-transparent black).
QPalette toolkitDefaultPalette();
// The palette Qt's GTK platform theme gives with the Adwaita-dark theme: a
// #323232 window, a #242424 base, links in the highlight's #308CC6 and the
// placeholder text the window text at half strength.
QPalette adwaitaDarkPalette();

} // namespace platform::uitest
