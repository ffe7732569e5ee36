// Journal window managing over the window manager: controllers found through their windows, new
// windows from its factory.
#include "Quillmark/Shell/QMXJournalWindowManagingAdapter.h"

#include "Quillmark/EntryDisplay/QMXSingleEntryWindowController.h"
#include "Quillmark/JournalWindow/MainWindowController.h"
#include "Quillmark/Shell/QMXEntryWindow.h"
#include "Quillmark/Shell/QMXJournalWindow.h"
#include "Quillmark/Windows/QMXWindowManager.h"

MainWindowController* QMXJournalWindowManagingAdapter::controllerOf(const QMXManagedJournalWindow* window)
{
    const auto* journalWindow = dynamic_cast<const QMXJournalWindow*>(window);
    return journalWindow ? journalWindow->controller() : nullptr;
}

QMXManagedJournalWindow* QMXJournalWindowManagingAdapter::managedWindowOf(const MainWindowController* controller) const
{
    if (!controller)
        return nullptr;
    for (QMXManagedJournalWindow* window : m_manager.journalWindowControllers()) {
        if (controllerOf(window) == controller)
            return window;
    }
    return nullptr;
}

int QMXJournalWindowManagingAdapter::indexOfJournalWindowController(const MainWindowController* controller) const
{
    QMXManagedJournalWindow* window = managedWindowOf(controller);
    return window ? m_manager.indexOfJournalWindowController(window) : -1;
}

void QMXJournalWindowManagingAdapter::removeWindowController(MainWindowController* controller)
{
    if (QMXManagedJournalWindow* window = managedWindowOf(controller))
        m_manager.removeWindowController(window);
}

MainWindowController* QMXJournalWindowManagingAdapter::addMainWindowController()
{
    return controllerOf(m_manager.addMainWindowController());
}

MainWindowController* QMXJournalWindowManagingAdapter::defaultController()
{
    return controllerOf(m_manager.defaultController());
}

MainWindowController* QMXJournalWindowManagingAdapter::addNewSinglePaneWindowNextToWindow(
    QWidget* window, const QList<QMJournal*>& journals)
{
    return controllerOf(m_manager.addNewSinglePaneWindowNextToWindow(window, journals));
}

bool QMXJournalWindowManagingAdapter::showSinglePaneWindowForEntry(QMEntry* entry, QMXEntryDisplayMode displayMode)
{
    QMXManagedEntryWindow* window = entry ? m_manager.showSinglePaneWindowForEntry(entry) : nullptr;
    if (!window)
        return false;
    if (auto* own = dynamic_cast<QMXEntryWindow*>(window); own && own->controller())
        own->controller()->setDisplayMode(displayMode);
    return true;
}
