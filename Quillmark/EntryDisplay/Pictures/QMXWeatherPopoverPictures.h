#pragma once
// The moon and activity pictures of the weather popover, which no icon
// theme carries: drawn here in the palette's colours, so they read on a
// light and a dark desktop alike. A picture is asked for by its name:
// "moon-" and a moon-phase code ("moon-waxing-crescent"), or
// "menu-activity-" and an activity name in lower case
// ("menu-activity-walking").
//
// Main thread only (it paints with the palette of the caller).

#include <QImage>
#include <QPalette>
#include <QString>

namespace QMXWeatherPopoverPictures {

QString moonPictureName(const QString& moonPhaseCode);
QString activityPictureName(const QString& activityName);

// The named picture, `size` pixels square at `devicePixelRatio`; null for
// a name of neither kind or an unknown phase or activity.
QImage pictureNamed(const QString& name, int size, qreal devicePixelRatio, const QPalette& palette);

// The lit and the dark part of the moon and the activities' ink for a palette.
QColor moonLitColor(const QPalette& palette);
QColor moonShadowColor(const QPalette& palette);
QColor inkColor(const QPalette& palette);

} // namespace QMXWeatherPopoverPictures
