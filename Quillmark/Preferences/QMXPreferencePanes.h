#pragma once
// The panes of the preferences window, in toolbar order, and the one
// window built from them.
//
// Main thread only.

#include "QMXKit/PreferencesWindow/QMXPrefsAbstractVC.h"

#include <QList>
#include <QString>

class QMJournal;
class QMXAppLockingManager;
class QMXPrefsWC;

// Every pane class the window shows (QMXPreferencePanes.cpp, one line a
// pane); the developer pane last while isDeveloperDevice is on.
QList<QMXPrefPaneClass> QMXPreferencePaneClasses();
// From now on a change of isDeveloperDevice rebuilds the shared window with
// or without the developer pane (shown again on the pane it showed, when it
// was open). Once per process; later calls do nothing.
void QMXRebuildPreferencesWindowOnDeveloperChange();

// A new window with the panes, installed as QMXPrefsWC::shared(); an older
// shared window is closed and released first. The window lives with the
// application object.
QMXPrefsWC* QMXInstallPreferencesWindow(QMXAppLockingManager* appLockingManager);
// The shared window, shown on the pane with `paneIdentifier` (the pane's
// class name, for example "PrefsSyncViewController"), or on the pane it
// shows when empty or unknown. Made with the application's lock
// coordinator when none was installed.
void QMXShowPreferencesWindow(const QString& paneIdentifier = {});
// The Journals pane with the settings sheet of `journal` (of any
// context) over it; none: the sheet of a new journal.
void QMXShowJournalSettings(QMJournal* journal);
