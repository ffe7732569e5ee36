#pragma once
// The entry context menu (the kit's ContextualEntryMenu) as the application
// shows it: on a timeline row (the selection when the row is part of it,
// else the row's entry alone), on a media cell (the attachment's entry),
// under the journal window's entry menu button and the entry window's info
// button. The menus share the entry links of the link scheme for "Copy
// Entry URL". A new menu is made for every click; the previous one of the
// same view goes then.
//
// Main thread only.

#include <QList>

class ContextualEntryMenu;
class QMFilteredEntriesResultsController;
class QMEntry;
class QWidget;

// A menu for `clicked` and the `selection` it was clicked in, a child of
// `owner`, not shown; null without an entry or its context.
ContextualEntryMenu* QMXMakeEntryContextMenu(
    QMEntry* clicked, const QList<QMEntry*>& selection, QWidget* owner, bool showCounts = false);
// The entries a menu opened on `clicked` acts on.
QList<QMEntry*> QMXEntryContextMenuEntries(QMEntry* clicked, const QList<QMEntry*>& selection);

// The entry's menu popped up under `sender`, its popovers placed at it;
// null without an entry or its context.
ContextualEntryMenu* QMXShowEntryMenuUnder(QMEntry* entry, QWidget* sender, bool showCounts);
// The menu of the journal window's toolbar button under `sender`, for what
// the window's `filter` has selected: one entry (with counts), several
// entries, every year's entries of an on-this-day date, or the entries of a
// day in the window's journals. Null when nothing is selected.
ContextualEntryMenu* QMXShowToolbarEntryMenu(QMFilteredEntriesResultsController& filter, QWidget* sender);
