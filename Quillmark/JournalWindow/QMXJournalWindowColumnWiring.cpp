// What a journal window's sidebar and panes reach outside themselves: sign-in, preferences, sync
// and entry windows.
#include "Quillmark/JournalWindow/QMXJournalWindowColumnWiring.h"

#include "Quillmark/EntryDisplay/QMXEntryDisplayViewController.h"
#include "Quillmark/EntryDisplay/QMXOpenedFiles.h"
#include "Quillmark/JournalWindow/JournalWindowRootViewController.h"
#include "Quillmark/JournalWindow/QMXDetailAreaViewController.h"
#include "Quillmark/JournalWindow/QMXJournalWindowEntryCommands.h"
#include "Quillmark/JournalWindow/QMXJournalWindowManaging.h"
#include "Quillmark/Preferences/QMXPreferencePanes.h"
#include "Quillmark/Sidebar/QMXSideMenuViewController.h"
#include "Quillmark/Timeline/QMXTimeLineViewController.h"
#include "Quillmark/Windows/QMXWindowManager.h"

#include "QMXKit/Account/QMXSyncUIController.h"
#include "QMXKit/Account/QMXNetServicesDesktop.h"
#include "QMXKit/EditController/QMXEntryEditViewController.h"
#include "QMXKit/EditorView/QMXEntryEditorView.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/services/Lists/QMFilteredEntriesSelection.h"

namespace {

// Stores the callbacks through which the sidebar and the timeline act on the window and the
// application. connectSideMenu fills the sidebar's actions, while connectWorkPane hands a timeline
// pane to connectTimeline. Wiring itself opens and changes nothing: a handler looks up the
// controller it needs at the moment it is called. Handlers that use the window hold it through a
// QPointer, so a call that comes after the root controller is gone does nothing.
void connectTimeline(JournalWindowRootViewController& root, QMXTimeLineViewController* timeline)
{
    QPointer<JournalWindowRootViewController> weakRoot(&root);
    // The detail column follows the selection; a click or Return brings the
    // entry back when another pane of the column was showing.
    timeline->setDisplayEntryPaneHandler([weakRoot](bool) {
        // The flag passed to the handler is ignored, as the detail column decides from the current
        // selection either way.
        if (QMXDetailAreaViewController* detail = weakRoot ? weakRoot->detailController() : nullptr)
            detail->updateDisplayModeBasedOnCurrentlySelected();
    });
    timeline->setOpenEntryWindowHandler([weakRoot](QMEntry* entry) {
        if (weakRoot)
            weakRoot->entryCommands().handleOpenEntryInNewWindow(entry);
    });
}

} // namespace

namespace QMXJournalWindowColumnWiring {

void connectSideMenu(JournalWindowRootViewController& root)
{
    QPointer<JournalWindowRootViewController> weakRoot(&root);
    QMXSideMenuActions& actions = root.sideMenuViewController()->actions;
    actions.showLoginWindow = [] { QMXNetServicesDesktop::openSignInWindow(); };
    actions.showPreferencesPane = [](const QString& pane) { QMXShowPreferencesWindow(pane); };
    actions.showNewJournalSheet = [] { QMXShowJournalSettings(nullptr); };
    actions.showJournalSettings = [](QMJournal* journal) { QMXShowJournalSettings(journal); };
    // The row's controller explains an error, syncs or opens the Sync pane.
    actions.syncButtonClicked = [sidebar = QPointer<QMXSideMenuViewController>(root.sideMenuViewController())] {
        // The sidebar is held weakly here because the action is stored in the sidebar's own
        // controller and need not keep it alive.
        if (sidebar)
            sidebar->syncUIController()->syncButtonClicked();
    };
    actions.setDayViewDate = [weakRoot](const QMWallClockDate& date) {
        // A window that is gone and a window without a selection manager both give null here, and
        // the date is then dropped.
        if (const auto selectionManager = weakRoot ? weakRoot->selection() : nullptr)
            selectionManager->setDayViewDate(date);
    };
    actions.setOnThisDayDate = [weakRoot](const QMWallClockDate& date) {
        if (const auto selectionManager = weakRoot ? weakRoot->selection() : nullptr)
            selectionManager->setOnThisDayDate(date);
    };
    actions.showSinglePaneWindowForEntry = [weakRoot](QMEntry* entry, const QList<QMXPasteboardResult>& results,
                                               const std::shared_ptr<QMXWaitForPromiseDragSheetController>& sheet) {
        if (!weakRoot || !entry)
            return;
        QMXJournalWindowManaging* manager = QMXJournalWindowManaging::shared();
        // The order matters: the entry's window is opened for editing first, and only then is the
        // dropped content loaded into it. If there is no manager, the && stops before either call;
        // if either call returns false, control falls through to the detail column below.
        if (manager && manager->showSinglePaneWindowForEntry(entry, QMXEntryDisplayModeEditing)
            && QMXOpenedFiles::loadIntoEntryWindow(QMXWindowManager::shared(), entry, results, sheet))
            return;
        // Without entry windows the dropped content goes into the entry here,
        // so it is never lost.
        weakRoot->handleEditForEntry(entry);
        // Looked up after the switch to editing above, so the content goes to the editor the
        // column has by then.
        if (QMXEntryEditViewController* editor
            = weakRoot->entryDisplayController() ? weakRoot->entryDisplayController()->editController() : nullptr)
            editor->insertAttachments(results, sheet);
    };
}

void connectWorkPane(JournalWindowRootViewController& root, WorkPaneViewController* pane)
{
    // The cast gives null for any other kind of pane, and for a null pane, so both are left
    // unwired.
    if (auto* timeline = qobject_cast<QMXTimeLineViewController*>(pane))
        connectTimeline(root, timeline);
}

} // namespace QMXJournalWindowColumnWiring
