#pragma once
// Makes a command action (CommandRouter::makeCommandAction) send another
// command from now on: a menu item that swaps its command keeps its title's
// place and its shortcut.
//
// Main thread only.

#include <QString>

class QAction;

namespace platform {

void setCommandActionSelector(QAction* action, const QString& selector);

} // namespace platform
