// Connecting journal windows to the application at start: the window factory, managing, and window
// openers.
#include "Quillmark/Shell/QMXWindowWiring.h"

#include "Quillmark/JournalWindow/QMXContextualJournalMenu.h"
#include "Quillmark/Shell/QMXEntryWindow.h"
#include "Quillmark/Shell/QMXJournalWindow.h"
#include "Quillmark/Shell/QMXJournalWindowManagingAdapter.h"
#include "Quillmark/Sidebar/QMXSideMenuJournalCellView.h"
#include "Quillmark/Windows/QMXWindowManager.h"

#include "QMXKit/Account/QMXLoginWindowController.h"
#include "QMXKit/Account/QMXNetServicesDesktop.h"

#include <memory>

void QMXWindowWiring::install(QMXWindowManager& manager)
{
    manager.setJournalWindowFactory(
        [](QMXAppLockingManager* lockingManager) { return std::make_unique<QMXJournalWindow>(lockingManager); });
    manager.setEntryWindowFactory([](QMXAppLockingManager* lockingManager, QMEntry* entry) {
        return std::make_unique<QMXEntryWindow>(lockingManager, entry);
    });
    // The application's manager lives to the end of the process; a later
    // install (tests) replaces the earlier answerer.
    static std::unique_ptr<QMXJournalWindowManagingAdapter> managing;
    managing = std::make_unique<QMXJournalWindowManagingAdapter>(manager);
    QMXJournalWindowManaging::setShared(managing.get());
    installWindowOpeners();
}

void QMXWindowWiring::installWindowOpeners()
{
    QMXSideMenuJournalCellView::setJournalMenuProvider(
        [](const QList<QMJournal*>& journals, QWidget* parent) -> QMenu* {
            return new QMXContextualJournalMenu(QSet<QMJournal*>(journals.begin(), journals.end()), parent);
        });
    // The sidebar's Sign In row and the sync error alert both lead here.
    QMXNetServicesDesktop::setSignInWindowOpener([] { QMXLoginWindowController::showLoginWindow(); });
}
