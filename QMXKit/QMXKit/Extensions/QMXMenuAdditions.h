#pragma once
// Menus with handler items and tab-aligned value columns ("Words\t1,024"):
// the text after the tab shows right-aligned in the menu's second column,
// which Qt's menus draw for every item's text after a tab.
//
// Main thread only.

#include "qmxkit_export.h"
#include <QColor>
#include <QFont>
#include <QString>

#include <functional>
#include <optional>

class QAction;
class QMenu;

namespace platform {
class AttributedString;
}

// Adds an item that runs `handler` with itself when chosen; the key
// equivalent is one character (with Ctrl), none when empty.
QMXKIT_TESTING_EXPORT QAction* QMXAddMenuItemWithBlock(
    QMenu* menu, const QString& title, const QString& keyEquivalent, std::function<void(QAction* item)> handler);

// The menu font of the default size.
QMXKIT_TESTING_EXPORT QFont QMXMenuFont();
// The width of the item's title in the menu font with a right-aligned tab
// stop at 1: the parts before and after the tab side by side.
QMXKIT_TESTING_EXPORT double QMXMenuItemTitleTextWidth(const QAction* item);
// The greatest title width of the menu's items; 0 for an empty menu.
QMXKIT_TESTING_EXPORT double QMXMinMenuTextWidth(const QMenu* menu);

// Gives the item its formatted title: the menu font, a right-aligned tab
// stop at `location` and the colour (the label colour when none). The
// item takes the font; the whole formatted title is kept on the item
// (QMXFormattedMenuItemTitle) for whoever draws it, while Qt's menus draw
// the value column by themselves in the menu's text colour.
QMXKIT_TESTING_EXPORT void QMXFormatMenuItemTitle(
    QAction* item, double location, const std::optional<QColor>& color = std::nullopt);
// The formatted title given by QMXFormatMenuItemTitle; empty before.
QMXKIT_TESTING_EXPORT platform::AttributedString QMXFormattedMenuItemTitle(const QAction* item);
