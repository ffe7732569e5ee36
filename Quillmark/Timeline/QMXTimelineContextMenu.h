#pragma once
// The entry context menu on the timeline's rows: a right click opens it for
// the selection when the row is part of it, else for the row's entry alone.
//
// Main thread only.

#include <QPoint>

class ContextualEntryMenu;
class QMXTimeLineViewController;

// Right clicks on the timeline's rows open the menu.
void QMXInstallTimelineContextMenu(QMXTimeLineViewController& timeline);
// The menu of the timeline's row at `point` (viewport coordinates), shown;
// null over a header row or empty space.
ContextualEntryMenu* QMXShowTimelineContextMenu(QMXTimeLineViewController& timeline, const QPoint& point);
