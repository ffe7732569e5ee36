#pragma once
// The keyboard's two ways to a context menu: the Menu key and Shift+F10
// (laptops often lack the first). The X11 platform turns the Menu key into a
// keyboard context-menu event for the focused widget; Shift+F10 sends the
// same event here, so every widget that opens its menu from a context-menu
// event opens it from both keys, at its text cursor or current item.
//
// Widgets that open a menu only on a right mouse press answer the keyboard's
// event too (QContextMenuEvent::Keyboard), with the same menu for the item
// that has the keyboard's attention; a list whose rows are widgets hands
// the keyboard's event to its current row's widget.
//
// A menu opened from the keyboard (these keys, a button's Space,
// Alt+letter) starts at its first item, which screen readers then announce.
//
// Main thread only.

#include "platform_ui_export.h"

class QAbstractItemView;
class QWidget;

namespace platform {

class PLATFORM_UI_EXPORT ContextMenuKeys {
public:
    // Watches the application's key presses; once per application, later
    // calls do nothing. Every window and popover calls it.
    static void install();

    // Sends the widget the context-menu event of the keyboard, as the Menu
    // key does, at the point Qt gives that key; true when someone took it.
    static bool open(QWidget* widget);
    // Sends it to the widget of the list's current row (or first selected
    // one); false when that row has no widget or the widget took none.
    static bool openOnCurrentRow(QAbstractItemView* list);
};

} // namespace platform
