#pragma once
// The application's named colours of the timeline and its rows, looked up
// by name: "TimelineSeparatorColor" (the hairline between rows),
// "TimelineHoverColor" (a hovered row, and a selected one while the
// application is inactive), "TimelineConcealBackground" (the overlay over a
// concealed entry), "MetadataText" (the metadata line), "CharcoalText"
// (the context-menu outline) and "TimelineSecondaryText" (the weekday of
// the date column). Light appearance only, like the rest of the palette.

#include <QColor>
#include <QString>

// An invalid colour for a name the application does not have.
QColor QMXTimelineColorNamed(const QString& name);
