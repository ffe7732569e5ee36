#pragma once
// The entry context menu on the media grid's cells: a right click opens it
// for the entry of the cell's attachment, the Menu key or Shift+F10 for the
// selected cell's; the cell is highlighted while its menu is open.
//
// Main thread only.

#include <QPoint>

class ContextualEntryMenu;
class QMXMediaViewController;

// Right clicks and the keyboard's menu keys on the media cells open the menu.
void QMXInstallMediaContextMenu(QMXMediaViewController& media);
// The menu of the cell at `point` (viewport coordinates), shown; null over
// empty space.
ContextualEntryMenu* QMXShowMediaContextMenu(QMXMediaViewController& media, const QPoint& point);
