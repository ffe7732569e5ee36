#pragma once
// What every export format offered in the export sheet does: export the
// entries to the file the user chose, set the sheet's message and file
// type, and tell the user the file is ready. The formats and the titles
// they carry in the Export submenu and in the sheet's format list:
//
//   json  "JSON"                   "JSON (.zip)"                   QMXExporterJSON
//   pdf   "PDF"                    "PDF (.pdf)"                    QMXPresswickPDFExporter
//   txt   "Plain Text / Markdown"  "Plain Text / Markdown (.zip)"  QMXExporterTXT
//   csv   "CSV"                    "CSV (.zip)"                    QMXExporterCSV
//
// Main thread only.

#include "qmxkit_export.h"
#include "QMXKit/EntryActions/QMXDesktopHandoff.h"

#include "platform/foundation/QMError.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QFileDialog;
class QMEntry;

enum class QMXExportFormat { json, pdf, txt, csv };

class QMXKIT_EXPORT QMXJournalExporter {
public:
    using Completion = std::function<void(bool success, const std::optional<QMError>& error)>;

    virtual ~QMXJournalExporter() = default;
    virtual QMXExportFormat format() const = 0;
    // Exports `entries` to `url`; `completion` once, on the main thread.
    virtual void exportEntries(const QList<QMEntry*>& entries, const QUrl& url, Completion completion) = 0;
    // The sheet's message and the one file type this format allows.
    virtual void configureSavePanel(QFileDialog& panel) = 0;
    virtual void indicateExportCompletionForURL(const QUrl& url) = 0;
    // Whether an archive holds one file per journal; formats without
    // archives ignore it.
    virtual bool filePerJournal() const { return false; }
    virtual void setFilePerJournal(bool) { }
    virtual bool supportsFilePerJournal() const { return false; }

    // The window the export's sheets and alerts go on; the main window of
    // the moment when none is set.
    void setPresentationWindow(QWidget* window) { m_presentationWindow = window; }
    QWidget* presentationWindow() const;

private:
    QPointer<QWidget> m_presentationWindow;
};

// A new exporter of the format.
QMXKIT_EXPORT std::shared_ptr<QMXJournalExporter> QMXMakeExporter(QMXExportFormat format);
// "JSON", "PDF", "Plain Text / Markdown", "CSV".
QMXKIT_EXPORT QString QMXExportMenuTitle(QMXExportFormat format);
// "JSON (.zip)", "PDF (.pdf)", "Plain Text / Markdown (.zip)", "CSV (.zip)".
QMXKIT_EXPORT QString QMXExportFormatTitle(QMXExportFormat format);
QMXKIT_EXPORT std::optional<QMXExportFormat> QMXExportFormatFromTitle(const QString& title);
// The formats in the order of the submenu.
QMXKIT_EXPORT QList<QMXExportFormat> QMXAllExportFormats();
// The file extension without a dot: "zip" or "pdf".
QMXKIT_EXPORT QString QMXExportFileExtension(QMXExportFormat format);
