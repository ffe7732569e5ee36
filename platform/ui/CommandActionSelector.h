#pragma once
// Makes a command action (CommandRouter::makeCommandAction) send another
// command from now on: a menu item that swaps its command keeps its title's
// place and its shortcut.
//
// Main thread only.

#include "platform_ui_export.h"
#include <QString>

class QAction;

namespace platform {

PLATFORM_UI_EXPORT void setCommandActionSelector(QAction* action, const QString& selector);

} // namespace platform
