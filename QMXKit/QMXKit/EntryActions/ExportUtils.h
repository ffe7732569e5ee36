#pragma once
// The export sheet and what it needs: the order entries are exported in,
// the suggested file name, and the sheet itself — the media download
// prompt first, then a save panel with the format list and the PDF options
// under it, then the chosen format's exporter, whose failure is shown on
// the window (a cancel is not).
//
// Main thread only.

#include "qmxkit_export.h"
#include "QMXKit/EntryActions/QMXJournalExporter.h"
#include "core/foundation/Scheduling/QMClock.h"

#include <QDateTime>
#include <QPointer>

class QFileDialog;
class QMJournal;
class QWidget;
class ExportAccViewController;

namespace platform {
class Alert;
}

class QMXKIT_EXPORT ExportUtils {
public:
    // Oldest first; entries of the same moment by identifier.
    static QList<QMEntry*> sortEntriesForExport(const QList<QMEntry*>& entries);
    // "MM-dd-yyyy_h-mm-AP" of now, as "03-07-2024_9-41-PM"; no extension.
    static QString suggestedFileName(const QDateTime& now = QMClock::currentDateLocal());

    // The save panel with its accessory view, not shown.
    static ExportAccViewController* createExportControllerWithDefaultExporter(
        std::optional<QMXExportFormat> format, QWidget* window);
    // Every entry of the journal, one file per journal.
    static void runExportSheetForWindow(QWidget* window, QMJournal* journal, std::optional<QMXExportFormat> format);
    // The download prompt, then the sheet.
    static void runExportSheetForWindow(QWidget* window, const QList<QMEntry*>& entries,
        const QString& suggestedFileName, bool filePerJournal, std::optional<QMXExportFormat> format);
    static void afterDownload_runExportSheetForWindow(QWidget* window, const QList<QMEntry*>& entries,
        const QString& suggestedFileName, bool filePerJournal, std::optional<QMXExportFormat> format);

    // The sheet of the last export begun, while it shows (tests fill it).
    static ExportAccViewController* currentExportController();
    // The alert of an export to `url` that failed with `error`: the export
    // alert's title, and a text naming the file and its folder and saying
    // what to do; the error itself goes to the log.
    static platform::Alert* alertForExportFailure(const QMError& error, const QUrl& url, QWidget* window);
    // What to do when the disk that holds `folder` filled while `fileName`
    // was written.
    static QString diskFullText(const QString& fileName, const QString& folder);
    // Runs the chosen exporter of a sheet answered OK with `url`.
    static void runExporter(const std::shared_ptr<QMXJournalExporter>& exporter, const QList<QMEntry*>& entries,
        const QUrl& url, bool filePerJournal, QWidget* window);
};
