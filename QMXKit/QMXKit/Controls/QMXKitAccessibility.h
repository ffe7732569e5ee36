#pragma once
// What screen readers see of the kit's own buttons: a QMXMouseTrackingButton
// (flat, multi-state) and a ClickableTextField are push buttons with a press
// action that does what a click does. A field's shown text is its
// description, so its name ("Journal", "Word Count") comes with the value.
// A bar of checkable buttons that switches pages (the preferences window's
// panes) reads as a page tab list whose buttons are page tabs, the checked
// one selected, instead of toggle buttons each on its own. A message that
// must be heard as it appears (a wrong password) reads as an alert. A list
// that takes the keys is heard at its current row, and a change of that
// row's name or description is told as it happens.
//
// Main thread only.

#include "qmxkit_export.h"

#include <QAccessible>
#include <QHash>
#include <QPersistentModelIndex>
#include <QString>

#include <utility>

class QAbstractItemView;
class QModelIndex;
class QWidget;

namespace QMXKitAccessibility {

// Once per application; every kit button's constructor calls it.
QMXKIT_EXPORT void install();

// Presents `bar`'s buttons as page tabs. Call before the bar makes its
// buttons: the accessibility layer keeps the first reading of a widget.
QMXKIT_EXPORT void presentAsTabList(QWidget* bar);

// Presents `message` (a label) as an alert: a screen reader says its text
// each time it is shown, where a plain label would be heard only when
// someone walks to it.
QMXKIT_EXPORT void presentAsAlert(QWidget* message);

// Presents `window` (a top-level widget of no window class of its own, a
// tool window) as a window, named by its title, where a plain widget would
// read as an unnamed filler. Call before it is first shown.
QMXKIT_EXPORT void presentAsWindow(QWidget* window);

// Each time `view` takes the keys (Tab, a closed menu giving them back), the
// reader is told that its current row has the focus, after the view itself:
// a reader then says the row, not only the list's name.
QMXKIT_EXPORT void tellCurrentRowOnFocus(QAbstractItemView* view);

// Tells the reader of `what` (Focus, NameChanged, DescriptionChanged) at the
// row of `index`; nothing for an index the view's accessible table lacks.
QMXKIT_EXPORT void tellRow(QAbstractItemView* view, const QModelIndex& index, QAccessible::Event what);

// What a list's rows were last told to a reader as (name, description): a
// change of what a row shows (a title typed, a tag added, an excerpt come)
// is told as the row's new name or description, wherever the keys are.
class QMXKIT_EXPORT RowTextsTold {
public:
    // Takes `index`'s row as the reader has it now, telling nothing.
    void remember(QAbstractItemView* view, const QModelIndex& index);
    // Tells the reader of each row from `topLeft` to `bottomRight` whose
    // name or description is not the one it last had (a row not known yet:
    // its name). `roles` as a model's dataChanged gives them.
    void tellChanged(
        QAbstractItemView* view, const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles);

private:
    QHash<QPersistentModelIndex, std::pair<QString, QString>> m_told;
};

// Tells the reader of every change of what the rows of `view`'s model show
// (a view of Qt's own class; call after its model is set).
QMXKIT_EXPORT void tellRowTextChanges(QAbstractItemView* view);

} // namespace QMXKitAccessibility
