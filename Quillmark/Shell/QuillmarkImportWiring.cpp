/*
 * Connects the import features to the main menu and to the default journal window. The menu
 * builder is registered once and asks for the current window through a function, so it follows
 * later window changes. A migration package goes straight to the import of the default window's
 * controller.
 */
#include "Quillmark/Shell/QuillmarkImportWiring.h"

#include "Quillmark/Import/MainWindowControllerImport.h"
#include "Quillmark/Import/QMXMenuImportJournal.h"
#include "Quillmark/Shell/QuillmarkJournalWindow.h"
#include "Quillmark/Shell/QuillmarkMainMenu.h"
#include "Quillmark/Windows/QMXWindowManager.h"

#include <QMenu>

void QuillmarkImportWiring::install(std::function<MainWindowController*()> current)
{
    QuillmarkMainMenu::setImportMenuBuilder([current](QMenu* submenu) {
        // The items' owner lives hidden in the submenu; its items are the
        // submenu's, so the submenu is enabled at once.
        QMXMenuImportJournal* items
            = QMXMenuImportJournal::importMenuWithMainWinControllerBlock(current, submenu);
        // Must come before actions() is read, because the submenu is given the list as it stands
        // at that moment.
        items->menuNeedsUpdate();
        submenu->addActions(items->actions());
    });
}

MainWindowController* QuillmarkImportWiring::currentMainWindowController()
{
    auto* window = dynamic_cast<QuillmarkJournalWindow*>(QMXWindowManager::shared().defaultController());
    return window ? window->controller() : nullptr;
}

bool QuillmarkImportWiring::presentMigrationSheetForPackage(const QString& packagePath)
{
    MainWindowController* controller = currentMainWindowController();
    if (!controller)
        return false;
    MainWindowControllerImport::of(*controller).importFromQuillmarkClassicWithFileURL(QUrl::fromLocalFile(packagePath));
    // True says that a window took the package, not that the import succeeded.
    return true;
}
