// Walking a window's showing accessible objects as a screen reader does, and finding those without
// a name.
#include "platform/ui/testing/AccessibleTree.h"

#include <QAccessibleInterface>
#include <QMetaEnum>
#include <QWidget>

#include <algorithm>

namespace platform::uitest {

namespace {

// Walks the accessible objects below a widget depth first and records those a user can work, with
// their name and the path of roles that leads to them. Objects of other roles are not recorded,
// but they still add to the path and are descended into. The check for missing names filters the
// list of that same walk, so both results cover the same objects.
bool isWorked(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::SpinBox:
    case QAccessible::Slider:
    case QAccessible::ListItem:
    case QAccessible::Cell:
    case QAccessible::TreeItem:
    case QAccessible::PageTab:
    case QAccessible::MenuItem:
    case QAccessible::Link:
    case QAccessible::List:
    case QAccessible::Table:
    case QAccessible::Tree:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
        return true;
    default:
        return false;
    }
}

QString roleName(QAccessible::Role role)
{
    // A role value without a key in the enum gives null here, and its number then keeps the path
    // step readable.
    const char* name = QMetaEnum::fromType<QAccessible::Role>().valueToKey(role);
    return name ? QString::fromLatin1(name) : QString::number(int(role));
}

void walk(QAccessibleInterface* node, const QString& path, int depth, QList<AccessibleControl>& found)
{
    // An invisible node ends its whole branch, so nothing below it is visited. The root has depth
    // 0, so at most 41 levels are walked.
    if (!node || !node->isValid() || depth > 40 || node->state().invisible)
        return;
    const QString here = path + QLatin1Char('/') + roleName(node->role());
    if (isWorked(node->role()))
        found.append({ node->role(), node->text(QAccessible::Name), here });
    // The cap bounds the walk in big tables: of 1000 cells, the first 400 are visited.
    for (int index = 0; index < std::min(node->childCount(), 400); ++index)
        walk(node->child(index), here, depth + 1, found);
}

} // namespace

QList<AccessibleControl> accessibleControlsOf(QWidget* root)
{
    QList<AccessibleControl> found;
    walk(QAccessible::queryAccessibleInterface(root), QString(), 0, found);
    return found;
}

QStringList unnamedAccessibleControlsOf(QWidget* root)
{
    QStringList unnamed;
    for (const AccessibleControl& control : accessibleControlsOf(root)) {
        // A name made of spaces counts as none.
        if (control.name.trimmed().isEmpty())
            unnamed.append(control.path);
    }
    return unnamed;
}

} // namespace platform::uitest
