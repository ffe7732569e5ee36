#pragma once
// Where the imports join the application: the File > Import items in every
// window's menu bar, acting on the journal window of the moment, and the
// migration sheet for a legacy package the desktop opens with Quillmark.
//
// Main thread only.

#include <QString>

#include <functional>

class MainWindowController;

class QMXImportWiring {
public:
    // Once at launch: fills each menu bar's Import submenu; its items act on
    // the controller `current` gives at the moment they are chosen.
    static void install(std::function<MainWindowController*()> current = &currentMainWindowController);
    // The active journal window's controller, else the one the window
    // manager shows for all journals; null before the application is ready.
    static MainWindowController* currentMainWindowController();
    // Shows the migration sheet of the package over the current journal
    // window; false when there is none.
    static bool presentMigrationSheetForPackage(const QString& packagePath);
};
