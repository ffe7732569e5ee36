// Files opened with the application becoming media of a new entry in its own window.
#include "Quillmark/EntryDisplay/QMXOpenedFiles.h"

#include "Quillmark/EntryDisplay/QMXWindowMediaImport.h"
#include "Quillmark/EntryEvents/QMXEntryEventMonitor.h"
#include "Quillmark/EntryEvents/QMXNewEntryTracking.h"
#include "Quillmark/Windows/QMXManagedJournalWindow.h"
#include "Quillmark/Windows/QMXWindowManager.h"

#include "QMXKit/Logging/QMXLog.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/model/Store/QMContextSaving.h"

#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowController.h"

#include <QDir>
#include <QFileInfo>

namespace QMXOpenedFiles {

namespace {

// A local path for a plain path or a "file:" URL; empty otherwise.
QString localPathOf(const QString& argument)
{
    if (argument.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        const QUrl url(argument);
        return url.isLocalFile() ? url.toLocalFile() : QString();
    }
    if (argument.isEmpty() || argument.startsWith(QLatin1Char('-')) || QUrl(argument).scheme().size() > 1)
        return {};
    return argument;
}

} // namespace

QStringList absoluteArguments(const QStringList& arguments, const QString& workingDirectory)
{
    QStringList result;
    result.reserve(arguments.size());
    const QDir base(workingDirectory);
    for (const QString& argument : arguments) {
        const QString path = localPathOf(argument);
        if (!path.isEmpty() && QFileInfo::exists(base.absoluteFilePath(path)))
            result.append(QDir::cleanPath(base.absoluteFilePath(path)));
        else
            result.append(argument);
    }
    return result;
}

QList<QUrl> fileURLs(const QStringList& arguments)
{
    QList<QUrl> files;
    for (const QString& argument : arguments) {
        const QString path = localPathOf(argument);
        if (path.isEmpty())
            continue;
        const QFileInfo info(path);
        if (info.isFile() && info.isReadable())
            files.append(QUrl::fromLocalFile(info.absoluteFilePath()));
    }
    return files;
}

QStringList unreadableFileArguments(const QStringList& arguments)
{
    QStringList unreadable;
    for (const QString& argument : arguments) {
        const bool fileURL = argument.startsWith(QLatin1String("file:"), Qt::CaseInsensitive);
        const QString path = localPathOf(argument);
        if (path.isEmpty() && !fileURL)
            continue;
        const QFileInfo info(path);
        if (path.isEmpty() || !info.isFile() || !info.isReadable())
            unreadable.append(argument);
    }
    return unreadable;
}

QMEntry* openFilesInNewEntry(
    QMXWindowManager& manager, platform::ManagedObjectContext& context, const QList<QUrl>& files)
{
    if (files.isEmpty())
        return nullptr;
    QMEntry* entry = QMEntry::insertInManagedObjectContext(&context);
    QMXLogInfo("Creating new entry %@ for %d opened files", entry->uuid(), static_cast<int>(files.size()));
    entry->setJournal(QMJournal::defaultJournalInContext(context));
    saveIfPossible(context);
    QMXManagedEntryWindow* window = manager.showSinglePaneWindowForEntry(entry);
    auto* controller = window ? platform::WindowController::forWindow(window->window()) : nullptr;
    if (!controller) {
        // Nowhere to show it: no empty entry is left behind.
        context.deleteObject(entry);
        saveIfPossible(context);
        return nullptr;
    }
    QMXTrackNewEntry(entry, QMEntryInitialContent::attachment, true);
    QMXWindowMediaImport::loadAttachments(controller, files, entry, nullptr);
    QMXEntryEventMonitor::entryCreated(entry, QMXEntrySource::fileImport);
    return entry;
}

bool loadIntoEntryWindow(QMXWindowManager& manager, QMEntry* entry, const QList<QMXPasteboardResult>& results,
    std::shared_ptr<QMXWaitForPromiseDragSheetController> progressController)
{
    QMXManagedEntryWindow* window = entry ? manager.existingWindowFor(entry) : nullptr;
    auto* controller = window ? platform::WindowController::forWindow(window->window()) : nullptr;
    if (!controller)
        return false;
    QMXWindowMediaImport::loadPasteboardResults(controller, results, entry, std::move(progressController));
    return true;
}

} // namespace QMXOpenedFiles
