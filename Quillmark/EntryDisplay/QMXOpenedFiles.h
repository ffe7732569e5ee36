#pragma once
// Files opened with the application (its command line, or a later copy's
// hand-over) become media of a new entry shown in a window of its own.
//
// Main thread only.

#include "QMXKit/Pasteboard/QMXPasteboardResult.h"
#include "QMXKit/Pasteboard/QMXWaitForPromiseDragSheetController.h"

#include <QList>
#include <QStringList>
#include <QUrl>

#include <memory>

class QMEntry;
class QMXWindowManager;

namespace platform {
class ManagedObjectContext;
}

namespace QMXOpenedFiles {

// Arguments that name existing files made absolute against this process's
// folder (a running copy that is handed them works in another); "file:"
// URLs become paths; everything else stays as it is.
QStringList absoluteArguments(const QStringList& arguments, const QString& workingDirectory);
// The arguments that name readable regular files, as file URLs, in order.
QList<QUrl> fileURLs(const QStringList& arguments);
// The arguments that name a file (a path or a "file:" URL) that is missing
// or no readable regular file, as given, in order.
QStringList unreadableFileArguments(const QStringList& arguments);

// A new saved entry in the default journal, opened in its own window,
// which loads the files into it. Null when there is no file or no window.
QMEntry* openFilesInNewEntry(
    QMXWindowManager& manager, platform::ManagedObjectContext& context, const QList<QUrl>& files);
// The entry's own window loads the results; false when it has none.
bool loadIntoEntryWindow(QMXWindowManager& manager, QMEntry* entry, const QList<QMXPasteboardResult>& results,
    std::shared_ptr<QMXWaitForPromiseDragSheetController> progressController);

} // namespace QMXOpenedFiles
