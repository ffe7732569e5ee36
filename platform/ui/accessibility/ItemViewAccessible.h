#pragma once
// What screen readers see of a list, table or tree (every QListView,
// QTableView and QTreeView, ours and Qt's own, once install() ran): what
// Qt's own reading of such a view gives, the view as a list, table or tree
// whose children are its cells in Qt's order (a tree's rows are its shown
// items; headers first in a table or tree, as Qt counts them, so the
// view's own focus and selection events name the right child), each cell
// named by its Qt::AccessibleTextRole (else its display text), described by
// Qt::AccessibleDescriptionRole, selectable, selected and checked as the
// view says, with the "Toggle" action that selects it; except the focus. Qt
// tells every view's current cell focused, also while the keyboard is
// elsewhere, and the view too while it has the keyboard: here only one of
// them is, and only while the view has the keys (it is the focus widget of
// the active window): its current cell, else the view itself.
//
// Main thread only.

#include "platform_ui_export.h"

class QAbstractItemView;
class QAccessibleEvent;
class QModelIndex;
class QWidget;

namespace platform::itemviewaccessible {

// Reads every list, table and tree so from now on. Safe to call often.
PLATFORM_UI_EXPORT void install();

// Reads `view` so from now on, also when it was read before (Qt reads a view
// as soon as it tells a change, even while it is being made).
PLATFORM_UI_EXPORT void readTrueFocus(QAbstractItemView* view);

// Views of the class named so are left to a reading of their own (one that
// numbers or names their cells its own way); such a reading tells the focus
// by the two rules below.
PLATFORM_UI_EXPORT void leaveToOwnReading(const char* className);

// Whether a reader hears `view` itself as focused: it has the keys and no current cell.
PLATFORM_UI_EXPORT bool viewReadsFocused(const QAbstractItemView* view);

// Whether a reader hears the cell at `index` as focused: the view has the
// keys and the cell is its current one.
PLATFORM_UI_EXPORT bool cellReadsFocused(const QAbstractItemView* view, const QModelIndex& index);

// Whether `event` tells a reader that a cell of a view read here has the
// keys while the view has not: Qt tells a view's new current cell so also
// while the keys are elsewhere. The program's accessibility update handler
// (passwordtext) delivers no such event.
PLATFORM_UI_EXPORT bool tellsFocusAstray(QAccessibleEvent* event);

// A list whose rows `field` moves through while the field keeps the keys (a
// picker's search field and its suggestions): the rows the list's owner
// tells as the focus then are passed on while the field has the keys.
PLATFORM_UI_EXPORT void rowsFollowKeysOf(QAbstractItemView* view, QWidget* field);

} // namespace platform::itemviewaccessible
