#pragma once
// Where the application shows the entry context menu (the kit's
// ContextualEntryMenu): a right click on a timeline row (the selection when
// the row is part of it, else the row's entry alone) and on a media cell
// (the attachment's entry). The menus share the entry links of the link
// scheme for "Copy Entry URL". A new menu is made for every click; the
// previous one of the same view goes then.
//
// Main thread only.

#include <QList>
#include <QPoint>

class ContextualEntryMenu;
class QMEntry;
class QMXMediaViewController;
class QMXTimeLineViewController;
class QWidget;

// A menu for `clicked` and the `selection` it was clicked in, a child of
// `owner`, not shown; null without an entry or its context.
ContextualEntryMenu* QMXMakeEntryContextMenu(QMEntry* clicked, const QList<QMEntry*>& selection, QWidget* owner,
                                             bool showCounts = false);
// The entries a menu opened on `clicked` acts on.
QList<QMEntry*> QMXEntryContextMenuEntries(QMEntry* clicked, const QList<QMEntry*>& selection);

// Right clicks on the timeline's rows open the menu.
void QMXInstallTimelineContextMenu(QMXTimeLineViewController& timeline);
// Right clicks on the media cells open the menu.
void QMXInstallMediaContextMenu(QMXMediaViewController& media);

// The menu of the timeline's row at `point` (viewport coordinates), shown;
// null over a header row or empty space.
ContextualEntryMenu* QMXShowTimelineContextMenu(QMXTimeLineViewController& timeline, const QPoint& point);
ContextualEntryMenu* QMXShowMediaContextMenu(QMXMediaViewController& media, const QPoint& point);
// The menu of the journal window's toolbar button: the first selected
// entry's, under `sender`; null without a selection.
ContextualEntryMenu* QMXShowToolbarEntryMenu(const QList<QMEntry*>& selected, QWidget* sender);
