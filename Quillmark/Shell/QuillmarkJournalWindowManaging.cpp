/*
 * Lets code that knows only journal window controllers use the window manager, which deals in
 * managed windows. Going in, a controller is matched to its managed window by searching the
 * manager's list; coming out, the managed window is cast back to reach its controller. No state is
 * kept besides the manager, so each answer reflects its current list.
 */
#include "Quillmark/Shell/QuillmarkJournalWindowManaging.h"

#include "Quillmark/EntryDisplay/QMXSingleEntryWindowController.h"
#include "Quillmark/JournalWindow/MainWindowController.h"
#include "Quillmark/Shell/QuillmarkEntryWindow.h"
#include "Quillmark/Shell/QuillmarkJournalWindow.h"
#include "Quillmark/Windows/QMXWindowManager.h"

// A null window or one of another class fails the cast and gives null, so callers need no check of
// their own.
MainWindowController* QuillmarkJournalWindowManaging::controllerOf(const QMXManagedJournalWindow* window)
{
    const auto* journalWindow = dynamic_cast<const QuillmarkJournalWindow*>(window);
    return journalWindow ? journalWindow->controller() : nullptr;
}

QMXManagedJournalWindow* QuillmarkJournalWindowManaging::managedWindowOf(const MainWindowController* controller) const
{
    // This test has to come first: windows of another class yield a null controller in the loop,
    // and a null argument would match them.
    if (!controller)
        return nullptr;
    for (QMXManagedJournalWindow* window : m_manager.journalWindowControllers()) {
        if (controllerOf(window) == controller)
            return window;
    }
    return nullptr;
}

int QuillmarkJournalWindowManaging::indexOfJournalWindowController(const MainWindowController* controller) const
{
    QMXManagedJournalWindow* window = managedWindowOf(controller);
    // -1 means that the manager has no window for this controller, null included.
    return window ? m_manager.indexOfJournalWindowController(window) : -1;
}

void QuillmarkJournalWindowManaging::removeWindowController(MainWindowController* controller)
{
    if (QMXManagedJournalWindow* window = managedWindowOf(controller))
        m_manager.removeWindowController(window);
}

MainWindowController* QuillmarkJournalWindowManaging::addMainWindowController()
{
    return controllerOf(m_manager.addMainWindowController());
}

MainWindowController* QuillmarkJournalWindowManaging::defaultController()
{
    return controllerOf(m_manager.defaultController());
}

MainWindowController* QuillmarkJournalWindowManaging::addNewSinglePaneWindowNextToWindow(
    QWidget* window, const QList<QMJournal*>& journals)
{
    return controllerOf(m_manager.addNewSinglePaneWindowNextToWindow(window, journals));
}

bool QuillmarkJournalWindowManaging::showSinglePaneWindowForEntry(QMEntry* entry, int displayMode)
{
    QMXManagedEntryWindow* window = entry ? m_manager.showSinglePaneWindowForEntry(entry) : nullptr;
    if (!window)
        return false;
    // The mode is set after the window is shown. A window of another class keeps its own mode, and
    // the result is still true because the entry is on screen.
    if (auto* own = dynamic_cast<QuillmarkEntryWindow*>(window); own && own->controller())
        own->controller()->setDisplayMode(displayMode);
    return true;
}
