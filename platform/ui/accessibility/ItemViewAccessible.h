#pragma once
// What screen readers see of a list or table of ours (a QListView or a
// QTableView that asks for it): what Qt's own reading of such a view gives,
// the view as a list or table whose children are its cells in Qt's order
// (headers first in a table, as Qt counts them, so the view's own focus and
// selection events name the right child), each cell named by its
// Qt::AccessibleTextRole (else its display text), described by
// Qt::AccessibleDescriptionRole, selectable, selected and checked as the
// view says, with the "Toggle" action that selects it; except the focus. Qt
// tells every view's current cell focused, also while the keyboard is
// elsewhere, and the view too while it has the keyboard: here a cell is
// focused only while its view is the focus widget and the cell is current,
// and the view itself only while it has no current cell.
//
// Main thread only.

#include "platform_ui_export.h"

class QAbstractItemView;

namespace platform::itemviewaccessible {

// Reads `view` so from now on (a QListView or QTableView subclass of ours).
PLATFORM_UI_EXPORT void readTrueFocus(QAbstractItemView* view);

} // namespace platform::itemviewaccessible
