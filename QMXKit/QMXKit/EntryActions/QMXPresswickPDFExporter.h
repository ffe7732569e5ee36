#pragma once
// Entries as a PDF file through the core's paged renderer (QMPDFContext),
// with a progress sheet on the main window whose Cancel stops the render.
// It serves the export sheet's "PDF (.pdf)" format (the file the user
// chose, then an alert offering to open or show it) and the application's
// Print and Print Preview (a temporary file, then runPrintOperation, which
// shows the print dialog or the print preview of that file; what is
// printed is drawn onto the printer by the same renderer, so its pages
// keep their text and vector drawing as the exported file does).
//
// The style, paper and font come from the shared PDF preferences, which the
// export sheet's options edit. A successful render reports one second after
// the renderer finished; a cancelled one reports failure without an error.
//
// Main thread only.

#include "qmxkit_export.h"
#include "QMXKit/EntryActions/QMXJournalExporter.h"

#include "core/services/PDFContext/QMPDFContextError.h"

#include "platform/ui/Alert.h"
#include "platform/ui/ProgressSheet.h"

#include <QPointer>
#include <QSizeF>
#include <QTimer>

#include <memory>
#include <optional>

class QMPDFContext;
class QPrinter;
class QPrintPreviewDialog;

// A page size in inches.
struct QMXExportPageSize {
    double width = 0;
    double height = 0;
    static QMXExportPageSize exportPageSizeForWidth(double width, double height) { return { width, height }; }
    bool operator==(const QMXExportPageSize&) const = default;
};

class QMXKIT_EXPORT QMXPresswickPDFExporter : public QMXJournalExporter,
                                              public std::enable_shared_from_this<QMXPresswickPDFExporter> {
public:
    QMXPresswickPDFExporter();
    ~QMXPresswickPDFExporter() override;

    QMXExportFormat format() const override { return QMXExportFormat::pdf; }
    void exportEntries(const QList<QMEntry*>& entries, const QUrl& url, Completion completion) override;
    void configureSavePanel(QFileDialog& panel) override;
    // "Export completed" with "OK", "View PDF" and "Show PDF in File Manager".
    void indicateExportCompletionForURL(const QUrl& url) override;

    // Print Preview: a temporary file, previewOnly set.
    void previewEntries(const QList<QMEntry*>& entries, Completion completion);
    // Print: into outputURL when set, else a temporary file.
    void printEntries(const QList<QMEntry*>& entries, Completion completion);
    // Shows the print dialog, or the print preview of the file at
    // outputURL; nothing when the file does not open. Printing (the dialog
    // accepted, or Print in the preview) renders the entries onto the
    // printer; a failure is shown in an alert.
    void runPrintOperation();
    // True from the start of printing until the printer was let go.
    bool isPrinting() const { return m_printer != nullptr; }
    void cancelExport();

    const QUrl& outputURL() const { return m_outputURL; }
    bool previewOnly() const { return m_previewOnly; }
    const QList<QMEntry*>& sortedEntries() const { return m_sortedEntries; }
    platform::ProgressSheet* progressWindow() const { return m_progressWindow.data(); }
    platform::Alert* completionAlert() const { return m_completionAlert.data(); }
    const std::shared_ptr<QMPDFContext>& pdfContext() const { return m_pdfContext; }

    std::optional<QMXExportPageSize> exportPageSize() const { return m_exportPageSize; }
    void setExportPageSize(std::optional<QMXExportPageSize> size) { m_exportPageSize = size; }
    // The paper of printing in points: the export page size, else
    // 8.4 × 11 inches (604.8 × 792 points).
    QSizeF printPaperSizeInPoints() const;
    // Sets up a printer for the file: the paper, zero margins, and the
    // preview job when previewOnly.
    void configurePrinter(QPrinter& printer) const;

    // How printing reaches the user; the print dialog and the print preview
    // by default. Tests put theirs (they get the configured printer and the
    // file); true prints onto the printer as it then is.
    using PrintRunner = std::function<bool(QPrinter& printer, const QString& pdfPath, bool preview)>;
    static void setPrintRunner(PrintRunner runner);
    // Draws a picture of every page of the PDF at `pdfPath` onto the
    // printer, as the print preview shows them; false when the file does
    // not open.
    static bool drawPDFPages(const QString& pdfPath, QPrinter& printer);
    // Names the print preview's pages for screen readers: the view of them
    // takes the keys when the preview opens.
    static void namePreviewPages(QPrintPreviewDialog& dialog);

    // How a renderer's end becomes the caller's answer: nothing → success;
    // cancelled (alone or as the only errors) → failure without an error;
    // anything else → failure with it.
    static std::optional<QMError> errorForRenderFailure(const QMPDFContextError& error);
    static bool isCancellation(const QMPDFContextError& error);

private:
    void setupExportProgressAndExecute(Completion completion);
    void doPDFExport();
    void renderFinished(const std::optional<QMPDFContextError>& error);
    void finish(bool success, const std::optional<QMError>& error);
    void printOnto(std::unique_ptr<QPrinter> printer);
    void finishPrinting(const std::optional<QMError>& failure);

    QPointer<platform::ProgressSheet> m_progressWindow;
    QUrl m_outputURL;
    QList<QMEntry*> m_sortedEntries;
    bool m_previewOnly = false;
    Completion m_completionBlock;
    std::shared_ptr<QMPDFContext> m_pdfContext;
    QPointer<QTimer> m_progressTimer;
    std::optional<QMXExportPageSize> m_exportPageSize;
    QPointer<platform::Alert> m_completionAlert;
    std::shared_ptr<QMXPresswickPDFExporter> m_keepAlive;
    std::unique_ptr<QPrinter> m_printer;
    std::shared_ptr<QMPDFContext> m_printContext;
    std::shared_ptr<QMXPresswickPDFExporter> m_printKeepAlive;
};
