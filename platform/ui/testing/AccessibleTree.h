#pragma once
// A window as a screen reader walks it: the accessible objects under a
// widget that a user works (buttons, fields, lists, rows, tabs…) and those
// of them without a name. Only what is showing counts.

#include <QAccessible>
#include <QString>
#include <QStringList>

class QWidget;

namespace platform::uitest {

struct AccessibleControl {
    QAccessible::Role role = QAccessible::NoRole;
    QString name;
    // Roles from the top, "Window/Client/Button".
    QString path;
};

QList<AccessibleControl> accessibleControlsOf(QWidget* root);
// "path" of each control without a name; empty when all have one.
QStringList unnamedAccessibleControlsOf(QWidget* root);

} // namespace platform::uitest
