#pragma once
// The entry context menu on the media grid's cells: a right click opens it
// for the entry of the cell's attachment.
//
// Main thread only.

#include <QPoint>

class ContextualEntryMenu;
class QMXMediaViewController;

// Right clicks on the media cells open the menu.
void QMXInstallMediaContextMenu(QMXMediaViewController& media);
// The menu of the cell at `point` (viewport coordinates), shown; null over
// empty space.
ContextualEntryMenu* QMXShowMediaContextMenu(QMXMediaViewController& media, const QPoint& point);
