#pragma once
// The Developer menu of the main menu bar, present only on a developer's
// machine (the core preference isDeveloperDevice): test screens that no user
// needs, such as the crash-logging test ("showCrashLoggingTest:").

class QMenuBar;
class QMenu;

namespace QMXDeveloperMenu {

// Adds the menu when the preference is on; answers it, or null.
QMenu* addTo(QMenuBar* bar);

} // namespace QMXDeveloperMenu
