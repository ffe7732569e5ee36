#pragma once
// Open and save panels: how one is made, and what it hands back once the
// user chose.
//
// A panel is the desktop's own file chooser: the file-chooser portal where
// the platform theme reaches one, else the theme's own dialog, and Qt's
// widgets only where neither exists. A panel that carries controls of ours
// (a format pop-up, check boxes, fields) is drawn with Qt's widgets
// instead, since a desktop's dialog has no room for them: its layout is
// where those controls go.
//
// What it hands back: dialogs drawn with our own widgets send only
// filesSelected; a desktop's own dialog sends its URLs
// and then filesSelected for the local ones. Listening for anything else
// (urlsSelected) misses every choice made in our dialogs, so every file
// picker that acts on a choice goes through here.
//
// Main thread only.

#include "platform_ui_export.h"
#include <QString>
#include <QStringList>

#include <functional>

class QFileDialog;
class QObject;
class QWidget;

namespace platform {

enum class FilePanelControls {
    // Only what every file chooser has: filters, folder, name, buttons.
    none,
    // Controls of ours, added to the panel's layout.
    ours,
};

// Before the application object is made: where the session's bus offers
// the desktop's portal and nobody named a platform theme, the program takes
// Qt's portal theme, so that panels reach the desktop's file chooser (Qt
// takes it by itself only inside a sandbox); the theme answers everything
// else from the desktop's own theme. True when it did.
PLATFORM_UI_EXPORT bool takeThePortalThemeWhereThePortalRuns();

// A new panel over `parent`; the caller sets its mode, filters and folder.
PLATFORM_UI_EXPORT QFileDialog* newFilePanel(
    QWidget* parent, const QString& title = {}, FilePanelControls controls = FilePanelControls::none);

// `chosen` runs with the chosen local paths (never empty) each time the user
// accepts the dialog, while `context` lives.
PLATFORM_UI_EXPORT void onFilesChosen(
    QFileDialog* dialog, QObject* context, std::function<void(const QStringList& paths)> chosen);
// The same for a dialog that picks one file: the first chosen path.
PLATFORM_UI_EXPORT void onFileChosen(
    QFileDialog* dialog, QObject* context, std::function<void(const QString& path)> chosen);

} // namespace platform
