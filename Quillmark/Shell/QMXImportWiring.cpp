// Joining the imports to the application: File > Import items and the migration sheet for opened
// legacy packages.
#include "Quillmark/Shell/QMXImportWiring.h"

#include "Quillmark/Import/QMXMainWindowControllerImport.h"
#include "Quillmark/Import/QMXMenuImportJournal.h"
#include "Quillmark/Shell/QMXJournalWindow.h"
#include "Quillmark/Shell/QMXMainMenu.h"
#include "Quillmark/Windows/QMXWindowManager.h"

#include <QMenu>

void QMXImportWiring::install(std::function<MainWindowController*()> current)
{
    QMXMainMenu::setImportMenuBuilder([current](QMenu* submenu) {
        // The items' owner lives hidden in the submenu; its items are the
        // submenu's, so the submenu is enabled at once.
        QMXMenuImportJournal* items = QMXMenuImportJournal::importMenuWithMainWinControllerBlock(current, submenu);
        items->menuNeedsUpdate();
        submenu->addActions(items->actions());
    });
}

MainWindowController* QMXImportWiring::currentMainWindowController()
{
    auto* window = dynamic_cast<QMXJournalWindow*>(QMXWindowManager::shared().defaultController());
    return window ? window->controller() : nullptr;
}

bool QMXImportWiring::presentMigrationSheetForPackage(const QString& packagePath)
{
    MainWindowController* controller = currentMainWindowController();
    if (!controller)
        return false;
    QMXMainWindowControllerImport::of(*controller)
        .importFromQuillmarkClassicWithFileURL(QUrl::fromLocalFile(packagePath));
    return true;
}
