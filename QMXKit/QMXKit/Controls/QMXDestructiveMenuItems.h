#pragma once
// Menu items that destroy what they act on (Delete), drawn in red as
// desktops mark them: an item is marked, and a QMXMenuWithDestructiveItems
// draws its marked items in a red made readable on the menu's own
// background (light or dark); a highlighted item keeps the highlight's
// text colour.
//
// Main thread only.

#include "qmxkit_export.h"
#include <QColor>
#include <QMenu>

class QAction;

QMXKIT_EXPORT void QMXMarkDestructive(QAction* action);
QMXKIT_EXPORT bool QMXIsDestructive(const QAction* action);
// The red of destructive items on a menu drawn with `palette`.
QMXKIT_EXPORT QColor QMXDestructiveTextColour(const QPalette& palette);

class QMXKIT_EXPORT QMXMenuWithDestructiveItems : public QMenu {
    Q_OBJECT
public:
    explicit QMXMenuWithDestructiveItems(QWidget* parent = nullptr);

protected:
    void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override;
};
