/*
 * Fills in the callbacks through which the sidebar and the timeline reach the rest of the app:
 * sign-in, preferences, sync, the dates of the window's selection, and entry windows.
 * connectSideMenu writes into the sidebar's actions, so the sidebar has to exist before it runs,
 * while connectWorkPane takes any pane and passes only a timeline on to connectTimeline. Callbacks
 * that need the window hold it weakly and do nothing once it is gone.
 */
#include "Quillmark/JournalWindow/JournalWindowRootViewController.h"

#include "Quillmark/EntryDisplay/QMXEntryDisplayViewController.h"
#include "Quillmark/EntryDisplay/QMXOpenedFiles.h"
#include "Quillmark/JournalWindow/JournalWindowManaging.h"
#include "Quillmark/JournalWindow/QMXDetailAreaViewController.h"
#include "Quillmark/Preferences/QMXPreferencePanes.h"
#include "Quillmark/Sidebar/QMXSideMenuViewController.h"
#include "Quillmark/Timeline/QMXTimeLineViewController.h"
#include "Quillmark/Windows/QMXWindowManager.h"

#include "QMXKit/Account/QMXNetServicesDesktop.h"
#include "QMXKit/EditController/QMXEntryEditViewController.h"
#include "QMXKit/EditorView/QMXEntryEditorView.h"

#include "QMCore/Entries/QMEntry.h"
#include "QMCore/Lists/QMFilteredEntriesSelection.h"
#include "QMCore/Sync/QMNetServices.h"
#include "QMCore/Sync/QMSyncer.h"

namespace {

// A sync now when there is an account that syncs; the status popover and
// the sync preferences come with their own windows.
void syncNowIfSignedIn()
{
    const std::shared_ptr<QMNetServices> services = QMNetServices::s();
    if (!services || !services->signedIn())
        return;
    // Without an account, a syncer or enabled sync the click ends here silently; nothing is
    // reported back to the sidebar.
    if (const std::shared_ptr<QMSyncer> syncer = services->syncer(); syncer && syncer->syncEnabled())
        syncer->syncNow();
}

} // namespace

void JournalWindowRootViewController::connectSideMenu()
{
    // The sidebar keeps these closures, so they hold a QPointer: it turns null when the controller
    // is destroyed, where a captured this would dangle.
    QPointer<JournalWindowRootViewController> weakSelf(this);
    QMXSideMenuActions& actions = m_sideMenu->actions;
    actions.showLoginWindow = [] { QMXNetServicesDesktop::openSignInWindow(); };
    actions.showPreferencesPane = [](const QString& pane) { QMXShowPreferencesWindow(pane); };
    actions.syncButtonClicked = [] { syncNowIfSignedIn(); };
    actions.setDayViewDate = [weakSelf](const QMWallClockDate& date) {
        if (const auto selectionManager = weakSelf ? weakSelf->selection() : nullptr)
            selectionManager->setDayViewDate(date);
    };
    actions.setOnThisDayDate = [weakSelf](const QMWallClockDate& date) {
        if (const auto selectionManager = weakSelf ? weakSelf->selection() : nullptr)
            selectionManager->setOnThisDayDate(date);
    };
    actions.showSinglePaneWindowForEntry = [weakSelf](QMEntry* entry, const QList<QMXPasteboardResult>& results,
                                                      const std::shared_ptr<QMXWaitForPromiseDragSheetController>& sheet) {
        if (!weakSelf || !entry)
            return;
        JournalWindowManaging* manager = JournalWindowManaging::shared();
        // Both steps must succeed: the entry's window opens, then that window takes the results.
        // If either fails, control falls through to the editor of this window.
        if (manager && manager->showSinglePaneWindowForEntry(entry, QMXEntryDisplayModeEditing)
            && QMXOpenedFiles::loadIntoEntryWindow(QMXWindowManager::shared(), entry, results, sheet))
            return;
        // Without entry windows the dropped content goes into the entry here,
        // so it is never lost.
        weakSelf->handleEditForEntry(entry);
        // insertAttachments names no entry, so the content goes wherever the editor stands;
        // handleEditForEntry has to run first.
        if (QMXEntryEditViewController* editor = weakSelf->m_entryDisplayController
                ? weakSelf->m_entryDisplayController->editController()
                : nullptr)
            editor->insertAttachments(results, sheet);
    };
}

void JournalWindowRootViewController::connectWorkPane(WorkPaneViewController* pane)
{
    // The cast gives null for a null pane and for other pane types, which are then left
    // unconnected.
    if (auto* timeline = qobject_cast<QMXTimeLineViewController*>(pane))
        connectTimeline(timeline);
}

void JournalWindowRootViewController::connectTimeline(QMXTimeLineViewController* timeline)
{
    QPointer<JournalWindowRootViewController> weakSelf(this);
    // The detail column follows the selection; a click or Return brings the
    // entry back when another pane of the column was showing.
    timeline->setDisplayEntryPaneHandler([weakSelf](bool) {
        // The handler's bool is ignored: the detail column works out its mode from the current
        // selection.
        if (weakSelf && weakSelf->m_detailController)
            weakSelf->m_detailController->updateDisplayModeBasedOnCurrentlySelected();
    });
    timeline->setOpenEntryWindowHandler([weakSelf](QMEntry* entry) {
        if (weakSelf)
            weakSelf->handleOpenEntryInNewWindow(entry);
    });
}
