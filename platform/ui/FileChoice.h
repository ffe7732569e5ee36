#pragma once
// What a file dialog hands back once the user chose. Dialogs drawn with our
// own widgets send only filesSelected; a desktop's own dialog sends its URLs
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

namespace platform {

// `chosen` runs with the chosen local paths (never empty) each time the user
// accepts the dialog, while `context` lives.
PLATFORM_UI_EXPORT void onFilesChosen(
    QFileDialog* dialog, QObject* context, std::function<void(const QStringList& paths)> chosen);
// The same for a dialog that picks one file: the first chosen path.
PLATFORM_UI_EXPORT void onFileChosen(
    QFileDialog* dialog, QObject* context, std::function<void(const QString& path)> chosen);

} // namespace platform
