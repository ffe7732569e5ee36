#pragma once
// The day page's small pictures, painted rather than loaded: the item icons
// ("today-photo", "today-places", "today-events", "today-onthisday"), the
// disclosure chevron ("today-disclosure") and the header's arrows
// ("today-arrow-up", "today-arrow-down"). A name the page does not have
// gives a null image.

#include <QColor>
#include <QImage>
#include <QString>

// Square, `side` points at the device pixel ratio `scale`.
QImage QMXDayViewIcon(const QString& name, int side, const QColor& color, double scale = 1);
