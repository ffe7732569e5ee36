#pragma once
// What a journal window asks of the application's window manager: its
// place among the open journal windows, its removal after closing, new
// journal windows and single-entry windows. The window manager answers it
// (installed with setShared); without one a window stands alone: index 0,
// no new windows.
//
// Main thread only.

#include <QList>

class MainWindowController;
class QMEntry;
class QMJournal;
class QWidget;
// Reading or editing (Quillmark/EntryDisplay/QMXEntryDisplayViewController.h).
enum QMXEntryDisplayMode : int;

class QMXJournalWindowManaging {
public:
    virtual ~QMXJournalWindowManaging() = default;

    // The controller's position among the open journal windows; -1 when it
    // is not listed.
    virtual int indexOfJournalWindowController(const MainWindowController* controller) const = 0;
    // Closes the controller and drops it from the list.
    virtual void removeWindowController(MainWindowController* controller) = 0;
    // A new journal window controller with its defaults applied, listed; null
    // when the application cannot open one yet.
    virtual MainWindowController* addMainWindowController() = 0;
    // The journal window commands without a window go to.
    virtual MainWindowController* defaultController() = 0;
    // A new journal window next to `window`, on `journals` (all entries
    // for none), with its sidebar collapsed; null when none can be opened.
    virtual MainWindowController* addNewSinglePaneWindowNextToWindow(QWidget* window, const QList<QMJournal*>& journals)
        = 0;
    // Opens (or finds) the entry's single-entry window, shows it and puts
    // its entry display into `displayMode`; false when there is none.
    virtual bool showSinglePaneWindowForEntry(QMEntry* entry, QMXEntryDisplayMode displayMode) = 0;

    static QMXJournalWindowManaging* shared() { return s_shared; }
    static void setShared(QMXJournalWindowManaging* manager) { s_shared = manager; }

private:
    static inline QMXJournalWindowManaging* s_shared = nullptr;
};
