#pragma once
// Which window activations a screen reader is told: only those that change
// what it last heard. Qt tells a window's activation each time its native
// window takes or gives up the keyboard, before the window's activation
// changes, and then again once it has: a window another program's window
// comes over is told as activated, then as deactivated; a menu of the
// window opening over it, and closing, tells the window as activated while
// it stays the active one throughout, and a reader announces the window
// anew in the middle of the menu. The program's accessibility
// update handler (passwordtext) asks here before it delivers an event.
//
// Main thread only.

#include "platform_ui_export.h"

class QAccessibleEvent;

namespace platform::windowactivation {

// Whether `event` tells a window's activation as readers already heard it
// (the window active, or not, as it was when last told, or as it was when
// it first told anything); such an event is not delivered. Any other
// activation is noted as the one last heard.
PLATFORM_UI_EXPORT bool isHeardAlready(QAccessibleEvent* event);

} // namespace platform::windowactivation
