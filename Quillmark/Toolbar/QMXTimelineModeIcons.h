#pragma once
// The pictures of the pane switcher's segments (the images named
// "tab-timeline", "tab-media", "tab-map", "tab-calendar"), drawn in code:
// lines of a list, a picture with a hill and a sun, a map pin, a calendar
// page. The segments show only these, so that four fit beside the date.

#include "Quillmark/Toolbar/QMXTimelineMode.h"

#include <QColor>
#include <QIcon>

QIcon QMXTimelineModeIcon(QMXTimelineMode mode, const QColor& color);
