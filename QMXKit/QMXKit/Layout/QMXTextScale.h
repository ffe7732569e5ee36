#pragma once
// Sizes that follow the desktop's font. The windows' sizes are designed for
// a 10-point application font at 96 dots per inch; a larger application
// font scales the painted texts (`QMXFontScale`), and a larger font or a
// higher font resolution (QT_FONT_DPI, a desktop's "force font DPI") scales
// the room laid out for them (`QMXLayoutScale`). Never below 1, so a small
// font keeps the designed layout. A device pixel ratio (QT_SCALE_FACTOR)
// changes neither: Qt scales the whole window then.
//
// Main thread only.

#include "qmxkit_export.h"

#include <QFont>

QMXKIT_EXPORT double QMXFontScale();
QMXKIT_EXPORT double QMXLayoutScale();
// The system font at `points` of the design, scaled.
QMXKIT_EXPORT QFont QMXScaledSystemFont(double points);
// `pixels` of the design's layout, scaled and rounded.
QMXKIT_EXPORT int QMXScaled(double pixels);
