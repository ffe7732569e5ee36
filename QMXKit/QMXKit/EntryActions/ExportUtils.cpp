// Export helpers: entry order, suggested file name, and running the export sheet after the media
// download prompt.
#include "QMXKit/EntryActions/ExportUtils.h"

#include "QMXKit/Alerts/QMXAlert.h"
#include "QMXKit/EntryActions/ExportAccViewController.h"
#include "QMXKit/EntryActions/QMXPhotoDownloadPromptManager.h"
#include "QMXKit/Localization/QMXKitLocalizedString.h"
#include "QMXKit/Logging/QMXLog.h"

#include "core/foundation/Files/QMDiskFull.h"
#include "core/services/DataModel/QMDataModel.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"

#include "platform/ui/Alert.h"
#include "platform/ui/FileChoice.h"
#include "platform/ui/Sheet.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryFile>

namespace {

// Returned by reference so that the export run can set it and currentExportController() can read
// it. The QPointer empties itself when the panel takes its controller along.
QPointer<ExportAccViewController>& currentController()
{
    static QPointer<ExportAccViewController> controller;
    return controller;
}

// Takes over the alert and disposes of it on both paths. As a sheet it returns at once; without a
// visible window it blocks until the alert is answered.
void showAlert(platform::Alert* alert, QWidget* window)
{
    if (window && window->isVisible()) {
        alert->beginSheetModal(window, [alert](platform::ModalResponse) { alert->deleteLater(); });
        return;
    }
    alert->runModal();
    alert->deleteLater();
}

bool isUserCancelled(const QMError& error)
{
    // Domain and code are tested together, since an error code has a meaning only within its
    // domain.
    return error.is(QMCocoaErrorDomain, QMUserCancelledError);
}

} // namespace

QList<QMEntry*> ExportUtils::sortEntriesForExport(const QList<QMEntry*>& entries)
{
    // The caller's list stays as it was; a copy is sorted, oldest entry first.
    QList<QMEntry*> sorted = entries;
    std::stable_sort(sorted.begin(), sorted.end(), [](QMEntry* a, QMEntry* b) {
        const QDateTime da = a->creationDate();
        const QDateTime db = b->creationDate();
        if (da != db)
            return da < db;
        // Entries with the same creation date fall back to their uuid, so a set of entries comes
        // out in the same order however it was passed in.
        return a->uuid() < b->uuid();
    });
    return sorted;
}

QString ExportUtils::suggestedFileName(const QDateTime& now)
{
    // The C locale keeps the digits and AM/PM the same in every user language, and hyphens stand
    // where slashes and colons would not suit a file name. 14:07 becomes 2-07-PM, joined to the
    // day by an underscore.
    const QLocale posix = QLocale::c();
    const QString day = posix.toString(now, QStringLiteral("MM-dd-yyyy"));
    const QString time = posix.toString(now, QStringLiteral("h-mm-AP"));
    return QMXKitLocalizedString(
        QStringLiteral("%1_%2"), QStringLiteral("Name of a file containing some number of exported journal entries."))
        .arg(day, time);
}

ExportAccViewController* ExportUtils::createExportControllerWithDefaultExporter(
    std::optional<QMXExportFormat> format, QWidget* window)
{
    // The format list and the PDF options go in the panel.
    QFileDialog* panel = platform::newFilePanel(window, {}, platform::FilePanelControls::ours);
    panel->setObjectName(QStringLiteral("ExportSavePanel"));
    panel->setAcceptMode(QFileDialog::AcceptSave);
    panel->setFileMode(QFileDialog::AnyFile);
    panel->setLabelText(QFileDialog::Accept,
        QMXKitLocalizedString(QStringLiteral("Export"), QStringLiteral("Title of a sheet regarding exporting")));
    panel->setLabelText(QFileDialog::FileName,
        QMXKitLocalizedString(QStringLiteral("Export As"),
            QStringLiteral("Label for a field where the user chooses the format in which to export journal data")));
    panel->setDirectory(QDir::homePath());
    // The controller belongs to the panel, so the caller disposes of the panel and must not delete
    // the controller separately.
    return new ExportAccViewController(panel, format);
}

void ExportUtils::runExportSheetForWindow(QWidget* window, QMJournal* journal, std::optional<QMXExportFormat> format)
{
    QList<QMEntry*> entries;
    // A null journal leaves the list empty, which ends in the "Nothing to export!" alert and not
    // in a silent return.
    if (journal) {
        for (QMEntry* entry : journal->entriesSet().values())
            entries.append(entry);
    }
    runExportSheetForWindow(window, entries, suggestedFileName(), true, format);
}

void ExportUtils::runExportSheetForWindow(QWidget* window, const QList<QMEntry*>& entries, const QString& name,
    bool filePerJournal, std::optional<QMXExportFormat> format)
{
    const std::shared_ptr<QMDataModel> model = QMDataModel::sharedDataModel();
    // With no entries or no data model there is no download to ask about, so the prompt is
    // skipped. The next step still has to run, since it reports an empty list.
    if (!model || entries.isEmpty()) {
        afterDownload_runExportSheetForWindow(window, entries, name, filePerJournal, format);
        return;
    }
    const auto prompt = QMXPhotoDownloadPromptManager::initWithMediaDownloadRequest(
        QMMediaDownloadRequest::userRequestForEntries(entries));
    // The window may be destroyed while the prompt is open; the pointer then reads null, and the
    // export goes on without a window.
    const QPointer<QWidget> target = window;
    prompt->showDownloadPromptWithContext(model->mainContext(), [=](bool proceed) {
        // Declining the prompt ends the export here, without a further message.
        if (proceed)
            afterDownload_runExportSheetForWindow(target, entries, name, filePerJournal, format);
    });
}

void ExportUtils::afterDownload_runExportSheetForWindow(QWidget* window, const QList<QMEntry*>& entries,
    const QString& name, bool filePerJournal, std::optional<QMXExportFormat> format)
{
    if (entries.isEmpty()) {
        auto* alert = new platform::Alert(window);
        alert->setObjectName(QStringLiteral("NothingToExportAlert"));
        alert->setMessageText(QMXKitLocalizedString(QStringLiteral("Nothing to export!"),
            QStringLiteral("An alert shown when the user attempts to export 0 journal entries.")));
        alert->setInformativeText(
            QMXKitLocalizedString(QStringLiteral("Either selection is empty or there were no entries to export."),
                QStringLiteral(
                    "Informative text shown when the user attempts to export journal entries without selecting any.")));
        showAlert(alert, window);
        return;
    }
    ExportAccViewController* controller = createExportControllerWithDefaultExporter(format, window);
    QFileDialog* panel = controller->savePanel();
    panel->selectFile(name.isEmpty() ? suggestedFileName() : name);
    // Set before the sheet begins, so that currentExportController() already finds the controller
    // while the sheet is opening.
    currentController() = controller;
    const QPointer<QWidget> target = window;
    const bool begun = platform::SheetPresenter::beginSheet(panel, window, [=](platform::ModalResponse response) {
        // Deletion is deferred, not immediate, because the lines below still read the chosen file
        // from the panel and the exporter from its child controller.
        panel->deleteLater();
        if (response != QDialog::Accepted || panel->selectedFiles().isEmpty())
            return;
        // The exporter is taken at this point and not when the sheet opened, so the format chosen
        // last is the one used. It is shared, so it can outlive the panel and its controller.
        runExporter(controller->selectedExporter(), entries, QUrl::fromLocalFile(panel->selectedFiles().first()),
            filePerJournal, target);
    });
    // If the sheet did not begin, the panel is disposed of here and not in the response handler.
    if (!begun)
        panel->deleteLater();
}

ExportAccViewController* ExportUtils::currentExportController()
{
    return currentController().data();
}

void ExportUtils::runExporter(const std::shared_ptr<QMXJournalExporter>& exporter, const QList<QMEntry*>& entries,
    const QUrl& url, bool filePerJournal, QWidget* window)
{
    if (!exporter)
        return;
    // The options are set before exportEntries() starts; an exporter that cannot split its output
    // by journal is not given the choice.
    if (exporter->supportsFilePerJournal())
        exporter->setFilePerJournal(filePerJournal);
    if (window)
        exporter->setPresentationWindow(window);
    const QPointer<QWidget> target = window;
    // The completion holds the exporter by shared pointer, which keeps it alive until the export
    // reports back, even if the caller has let go of it.
    exporter->exportEntries(entries, url, [exporter, url, target](bool success, const std::optional<QMError>& error) {
        if (success) {
            exporter->indicateExportCompletionForURL(url);
            return;
        }
        // A cancel by the user is no failure and brings up no alert.
        if (error && !isUserCancelled(*error))
            showAlert(alertForExportFailure(*error, url, target), target);
    });
}

QString ExportUtils::diskFullText(const QString& fileName, const QString& folder)
{
    // Both values go into a single arg() call, which fills the markers in one pass. With two
    // chained calls, a file name containing `%2` would be taken for the folder's marker.
    return QMXKitLocalizedString(QStringLiteral("\u201C%1\u201D could not be saved, because the disk that holds the "
                                                "folder \u201C%2\u201D is full. Nothing of it was left there. Make "
                                                "room on that disk, or choose a folder on another disk, and export "
                                                "again."),
        QStringLiteral("Why an export failed and what to do"))
        .arg(fileName, QDir::toNativeSeparators(folder));
}

// The alert is returned ready but not shown; showAlert() presents it and disposes of it.
platform::Alert* ExportUtils::alertForExportFailure(const QMError& error, const QUrl& url, QWidget* window)
{
    const QFileInfo destination(url.toLocalFile());
    const QString folder = QDir::toNativeSeparators(destination.absolutePath());
    QMXLogError("Export to %@ failed: %@", destination.absoluteFilePath(), error.description());
    // Tried rather than read from the permissions, which say nothing of a
    // read-only disk or of what the owner of the process may do anyway.
    QTemporaryFile probe(QDir(destination.absolutePath()).filePath(QStringLiteral(".export-XXXXXX")));
    // Opening creates a real file with a unique name in the target folder. It shows whether the
    // folder takes files now, after the failure, which need not be how things stood during the
    // export.
    const bool folderTakesFiles = probe.open();
    // Closing does not remove the file; QTemporaryFile deletes it when `probe` goes out of scope
    // at the end of this method.
    probe.close();
    const QString comment = QStringLiteral("Why an export failed and what to do");
    QString text;
    // A full disk takes no probe either: it is told as what it is.
    if (QMErrorIsDiskFull(error)) {
        // This case comes before the probe's result is looked at, because advice about folder
        // permissions would mislead when the disk is full.
        text = diskFullText(destination.fileName(), QMDiskFullFolder(error, folder));
    } else if (!folderTakesFiles) {
        text = QMXKitLocalizedString(QStringLiteral("\u201C%1\u201D could not be saved, because the folder "
                                                    "\u201C%2\u201D cannot be written to. Choose a folder you "
                                                    "can write to, or change the folder\u2019s permissions in the "
                                                    "file manager, and export again."),
            comment)
                   .arg(destination.fileName(), folder);
    } else {
        // The folder accepted the probe, so the cause lies elsewhere, and the error's own
        // description fills the third marker.
        text = QMXKitLocalizedString(QStringLiteral("\u201C%1\u201D could not be saved in the folder \u201C%2\u201D: "
                                                    "%3 Export again; if it fails again, export fewer entries or "
                                                    "choose another folder."),
            comment)
                   .arg(destination.fileName(), folder, error.localizedDescription());
    }
    platform::Alert* alert = QMXAlert::alertForExportError();
    // The flags are passed along because setParent() with a parent alone resets them, which would
    // turn the alert from a window of its own into a widget inside the parent.
    alert->setParent(window, alert->windowFlags());
    alert->setObjectName(QStringLiteral("ExportErrorAlert"));
    // The export alert's own sentence first, then which file and what to do.
    alert->setInformativeText(alert->informativeText() + u' ' + text);
    return alert;
}
