// Entries rendered to a PDF file through the core's paged renderer, with a cancellable progress
// sheet.
#include "QMXKit/EntryActions/QMXPresswickPDFExporter.h"

#include "QMXKit/EditorView/QMXEntryEditorViewForPDF.h"
#include "QMXKit/EntryActions/ExportUtils.h"
#include "QMXKit/Localization/QMXKitLocalizedString.h"
#include "QMXKit/Logging/QMXLog.h"

#include "core/foundation/Files/QMTemporaryPaths.h"
#include "core/services/PDFContext/QMPDFContext.h"
#include "core/services/PDFContext/QMPDFDocument.h"

#include "platform/pdf/PdfDocument.h"
#include "platform/ui/Alert.h"
#include "platform/ui/CommandRouter.h"
#include "platform/ui/ProgressSheet.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QFileDialog>
#include <QPaintEngine>
#include <QPainter>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTimer>

namespace {

// Converts both ways between page sizes and devices: inches times this give points, and points
// times the resolution divided by this give printer pixels.
constexpr double pointsPerInch = 72;
// A hair under letter width, so that printers that cannot reach the edge
// do not scale the page down.
constexpr QMXExportPageSize defaultPrintPaper { 8.4, 11 };

// A paint of the preview's own, on screen; printing from the preview paints
// onto the printer's PDF engine instead.
bool paintsForPrinting(QPrinter& printer)
{
    // A printer that has no paint engine counts as an on-screen paint.
    return printer.paintEngine() && printer.paintEngine()->type() == QPaintEngine::Pdf;
}

// The answer tells the caller whether to render the entries onto the printer afterwards; nothing
// is printed in here. Both dialogs run modally, so the function returns only once the user has
// answered.
bool defaultPrintRunner(QPrinter& printer, const QString& pdfPath, bool preview)
{
    QWidget* window = platform::CommandRouter::mainWindow();
    if (preview) {
        QPrintPreviewDialog dialog(&printer, window);
        dialog.setObjectName(QStringLiteral("EntriesPrintPreview"));
        QMXPresswickPDFExporter::namePreviewPages(dialog);
        // The preview shows pictures of the pages; its Print button prints
        // the pages themselves once the dialog has closed.
        bool printRequested = false;
        // The signal comes both for showing the pages and for the Print button. The flag can be
        // captured by reference because exec() below returns before it goes out of scope.
        QObject::connect(
            &dialog, &QPrintPreviewDialog::paintRequested, &dialog, [pdfPath, &printRequested](QPrinter* target) {
                if (paintsForPrinting(*target))
                    printRequested = true;
                else
                    QMXPresswickPDFExporter::drawPDFPages(pdfPath, *target);
            });
        // Closing the preview without pressing Print leaves the flag false, so nothing is printed.
        return dialog.exec() == QDialog::Accepted && printRequested;
    }
    QPrintDialog dialog(&printer, window);
    return dialog.exec() == QDialog::Accepted;
}

// One runner shared by all exporters, created on first use. While it is empty, runPrintOperation
// falls back to defaultPrintRunner.
QMXPresswickPDFExporter::PrintRunner& printRunner()
{
    static QMXPresswickPDFExporter::PrintRunner runner;
    return runner;
}

} // namespace

void QMXPresswickPDFExporter::namePreviewPages(QPrintPreviewDialog& dialog)
{
    const QString name = QMXKitLocalizedString(QStringLiteral("Pages"), QStringLiteral("The print preview's pages"));
    // The scrolling view inside the preview widget has no public class of its own, so it is found
    // through its base class. The name goes on both, as the keyboard focus may sit on the inner
    // view.
    for (QWidget* pages : dialog.findChildren<QPrintPreviewWidget*>()) {
        pages->setAccessibleName(name);
        for (QAbstractScrollArea* view : pages->findChildren<QAbstractScrollArea*>())
            view->setAccessibleName(name);
    }
}

QMXPresswickPDFExporter::QMXPresswickPDFExporter() = default;
// Defined here and not in the header, where QPrinter is only declared: destroying the unique_ptr
// to it needs the full type.
QMXPresswickPDFExporter::~QMXPresswickPDFExporter() = default;

// Takes effect for every exporter from the next print on; an empty runner brings the dialogs back.
void QMXPresswickPDFExporter::setPrintRunner(PrintRunner runner)
{
    printRunner() = std::move(runner);
}

// Setting the URL first makes printEntries skip its temporary file. An empty URL would still get
// one.
void QMXPresswickPDFExporter::exportEntries(const QList<QMEntry*>& entries, const QUrl& url, Completion completion)
{
    m_outputURL = url;
    m_previewOnly = false;
    printEntries(entries, std::move(completion));
}

// The URL of an earlier run is cleared so that the preview gets a fresh temporary file and does
// not write over that run's output.
void QMXPresswickPDFExporter::previewEntries(const QList<QMEntry*>& entries, Completion completion)
{
    m_outputURL.clear();
    m_previewOnly = true;
    printEntries(entries, std::move(completion));
}

// Shared path of export, preview and print. It leaves m_previewOnly as it is and keeps a URL that
// is already set, so a second direct call on the same exporter writes to the same file again.
void QMXPresswickPDFExporter::printEntries(const QList<QMEntry*>& entries, Completion completion)
{
    if (m_outputURL.isEmpty()) {
        QMResult<QUrl> temporary = tempFileURL();
        if (!temporary.ok()) {
            // This failure is reported before a sheet or a keep-alive exists, so there is nothing
            // to undo.
            if (completion)
                completion(false, temporary.error());
            return;
        }
        m_outputURL = temporary.value();
    }
    // The list stays after the export because printOnto renders the same entries again. The
    // pointers are not owned: the entries must live until printing has ended.
    m_sortedEntries = ExportUtils::sortEntriesForExport(entries);
    setupExportProgressAndExecute(std::move(completion));
}

// Puts up the sheet, then stores the keep-alive and the completion, and only then starts the
// render, which may finish before it returns.
void QMXPresswickPDFExporter::setupExportProgressAndExecute(Completion completion)
{
    QWidget* window = presentationWindow();
    if (!window) {
        // Nothing to show the progress on: the caller hears of a cancel,
        // which nobody is told about.
        if (completion)
            completion(false, QMError(QMCocoaErrorDomain, QMUserCancelledError));
        return;
    }
    auto* sheet = new platform::ProgressSheet(window);
    sheet->setObjectName(QStringLiteral("ExportProgressWindow"));
    sheet->setText(QMXKitLocalizedString(QStringLiteral("Processing entries for export…"),
        QStringLiteral("Label shown while exporting journal entries to a PDF")));
    sheet->setIndeterminate();
    m_progressWindow = sheet;
    // The exporter holds itself until finish() lets go, so callers may drop their reference while
    // the render runs. It must therefore be owned by a shared_ptr, or shared_from_this throws.
    m_keepAlive = shared_from_this();
    const std::weak_ptr<QMXPresswickPDFExporter> weakSelf = m_keepAlive;
    sheet->beginSheet(window, [weakSelf, sheet](platform::ModalResponse response) {
        sheet->deleteLater();
        if (response != platform::ModalResponseCancel)
            return;
        // Cancel only asks the renderer to stop. The caller's answer still comes through
        // renderFinished, once the renderer has reported its end.
        if (const auto self = weakSelf.lock())
            self->cancelExport();
    });
    // Stored in the exporter itself, so it holds the exporter weakly; a strong reference would be
    // a cycle. The caller's completion runs first, then the sheet is dismissed, unless Cancel has
    // already closed it.
    m_completionBlock
        = [weakSelf, completion = std::move(completion)](bool success, const std::optional<QMError>& error) {
              if (completion)
                  completion(success, error);
              const auto self = weakSelf.lock();
              if (self && self->m_progressWindow && self->m_progressWindow->isSheetOpen())
                  self->m_progressWindow->dismiss();
          };
    // Must come last: without entries the export finishes inside this call and needs the
    // completion block set above.
    doPDFExport();
}

void QMXPresswickPDFExporter::doPDFExport()
{
    m_pdfContext = QMPDFContext::create(QMXMakeEntryEditorViewForPDF());
    const std::weak_ptr<QMXPresswickPDFExporter> weakSelf = shared_from_this();
    // The renderer's progress has no observers: the bar follows it a few
    // times a second.
    auto* timer = new QTimer(m_progressWindow);
    // Ten updates a second. The sheet is the timer's parent, so the timer dies with it, which is
    // why m_progressTimer is a QPointer.
    timer->setInterval(100);
    QObject::connect(timer, &QTimer::timeout, timer, [weakSelf] {
        const auto self = weakSelf.lock();
        if (!self || !self->m_pdfContext || !self->m_progressWindow)
            return;
        const std::shared_ptr<QMPDFProgress> progress = self->m_pdfContext->progress();
        // While the total is still zero the bar is left alone, which also avoids a division by
        // zero. With 3 of 12 units done it is set to 0.25.
        if (progress->totalUnitCount() > 0)
            self->m_progressWindow->setFractionCompleted(
                double(progress->completedUnitCount()) / double(progress->totalUnitCount()));
    });
    timer->start();
    m_progressTimer = timer;

    m_pdfContext->setPdfOutput(QMPDFDataConsumer::toFile(m_outputURL.toLocalFile()));
    // Without entries success is reported at once, before printEntries returns and without the one
    // second wait of a real render.
    if (m_sortedEntries.isEmpty()) {
        finish(true, std::nullopt);
        return;
    }
    m_pdfContext->appendEntriesAndWithOtherPages(
        m_sortedEntries, [weakSelf](const std::optional<QMPDFContextError>& error) {
            if (const auto self = weakSelf.lock())
                self->renderFinished(error);
        });
}

// Several errors count as a cancel only when each of them is one: two cancelled errors give true,
// a cancelled and a failed one give false. The check goes one level deep, so a nested
// multipleErrors gives false, and an empty list gives true.
bool QMXPresswickPDFExporter::isCancellation(const QMPDFContextError& error)
{
    if (error.kind() == QMPDFContextError::Kind::cancelled)
        return true;
    if (error.kind() != QMPDFContextError::Kind::multipleErrors)
        return false;
    for (const QMPDFContextError& inner : error.errors()) {
        if (inner.kind() != QMPDFContextError::Kind::cancelled)
            return false;
    }
    return true;
}

// An empty result means there is nothing to tell the user, not that the render succeeded; callers
// have to pass the failure on separately, as renderFinished does with false.
std::optional<QMError> QMXPresswickPDFExporter::errorForRenderFailure(const QMPDFContextError& error)
{
    if (isCancellation(error))
        return std::nullopt;
    return error.asError();
}

// The document is closed only after a render without error. An error from closing takes the same
// way as one from rendering.
void QMXPresswickPDFExporter::renderFinished(const std::optional<QMPDFContextError>& error)
{
    std::optional<QMPDFContextError> failure = error;
    if (!failure) {
        const QMPDFStatus closed = m_pdfContext->close();
        if (closed.ok()) {
            const std::weak_ptr<QMXPresswickPDFExporter> weakSelf = shared_from_this();
            // The keep-alive is still held during this second, so the weak pointer finds the
            // exporter even when the caller has let go. The sheet stays up meanwhile, since only
            // finish() leads to its dismissal.
            QTimer::singleShot(1000, qApp, [weakSelf] {
                if (const auto self = weakSelf.lock())
                    self->finish(true, std::nullopt);
            });
            return;
        }
        failure = closed.error();
    }
    finish(false, errorForRenderFailure(*failure));
}

// The single end of an export, for success, failure and cancel alike.
void QMXPresswickPDFExporter::finish(bool success, const std::optional<QMError>& error)
{
    if (m_progressTimer)
        m_progressTimer->stop();
    // Moved out before the call, so a second finish() finds no completion and the caller hears
    // only once. The explicit reset is needed because a moved-from std::function may still hold
    // something.
    Completion completion = std::move(m_completionBlock);
    m_completionBlock = nullptr;
    // Held in a local until the function returns: the completion may drop the last other reference
    // to the exporter.
    const std::shared_ptr<QMXPresswickPDFExporter> keep = std::move(m_keepAlive);
    if (completion)
        completion(success, error);
}

// Does nothing before the render has started, and reaches only the export; a running print job has
// its own context.
void QMXPresswickPDFExporter::cancelExport()
{
    if (m_pdfContext)
        m_pdfContext->progress()->cancel();
}

QSizeF QMXPresswickPDFExporter::printPaperSizeInPoints() const
{
    const QMXExportPageSize size = m_exportPageSize.value_or(defaultPrintPaper);
    return { size.width * pointsPerInch, size.height * pointsPerInch };
}

void QMXPresswickPDFExporter::configurePrinter(QPrinter& printer) const
{
    // ExactMatch keeps a size that lies within a few points of a standard paper from being turned
    // into that paper.
    printer.setPageSize(QPageSize(printPaperSizeInPoints(), QPageSize::Point, QString(), QPageSize::ExactMatch));
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    // Puts the origin at the corner of the paper and not at the printable area, so pages are not
    // shifted by the printer's own margins.
    printer.setFullPage(true);
    printer.setDocName(m_outputURL.fileName());
}

// The printer must already have its paper and resolution set, as both decide the pixel sizes here.
bool QMXPresswickPDFExporter::drawPDFPages(const QString& pdfPath, QPrinter& printer)
{
    const QMResult<std::shared_ptr<platform::PdfDocument>> opened = platform::PdfDocument::openFile(pdfPath);
    if (!opened.ok())
        return false;
    const std::shared_ptr<platform::PdfDocument>& document = opened.value();
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const QRect target = printer.pageLayout().fullRectPixels(printer.resolution());
    for (int index = 0; index < document->pageCount(); ++index) {
        // Beginning to paint already opens the first page, so three pages need two calls.
        if (index > 0)
            printer.newPage();
        // No scaling: the page is drawn at its own size at the printer's
        // resolution.
        const QSizeF points = document->pageSize(index).value_or(QSizeF(target.size()));
        // A page of 604.8 × 792 points at 600 dots per inch becomes 5040 × 6600 pixels.
        const QSize pixels((points * printer.resolution() / pointsPerInch).toSize());
        painter.drawImage(QPoint(0, 0), document->renderPage(index, pixels));
    }
    painter.end();
    return true;
}

// Meant to run after the export has reported success, when the file is complete.
void QMXPresswickPDFExporter::runPrintOperation()
{
    const QString path = m_outputURL.toLocalFile();
    // The file is opened here only as a check, so that no dialog appears for one that cannot be
    // read. A URL that is not a local file gives an empty path and stops here too.
    if (path.isEmpty() || !platform::PdfDocument::openFile(path).ok())
        return;
    // On the heap because rendering may go on after this function returns; printOnto takes the
    // printer over.
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    configurePrinter(*printer);
    const bool print = printRunner() ? printRunner()(*printer, path, m_previewOnly)
                                     : defaultPrintRunner(*printer, path, m_previewOnly);
    if (print)
        printOnto(std::move(printer));
}

void QMXPresswickPDFExporter::printOnto(std::unique_ptr<QPrinter> printer)
{
    // The renderer draws the pages onto the printer as it draws them into
    // the file: text stays text and drawings stay vector drawing.
    printer->setResolution(int(pointsPerInch));
    // The renderer's output gets a plain pointer to this printer, so the member has to outlive
    // m_printContext. Setting it also makes isPrinting() true.
    m_printer = std::move(printer);
    m_printContext = QMPDFContext::create(QMXMakeEntryEditorViewForPDF());
    m_printContext->setPdfOutput(QMPDFDataConsumer::toPagedDevice(m_printer.get()));
    // Separate from m_keepAlive, so that the end of an export does not release an exporter that is
    // printing.
    m_printKeepAlive = shared_from_this();
    const std::weak_ptr<QMXPresswickPDFExporter> weakSelf = m_printKeepAlive;
    const auto finished = [weakSelf](const std::optional<QMPDFContextError>& error) {
        const auto self = weakSelf.lock();
        if (!self)
            return;
        // For a cancel this stays empty although there was an error: the job is aborted below, but
        // no alert follows.
        std::optional<QMError> failure = error ? errorForRenderFailure(*error) : std::nullopt;
        if (error) {
            // No job with part of the pages reaches the printer.
            self->m_printer->abort();
        } else {
            const QMPDFStatus closed = self->m_printContext->close();
            if (!closed.ok())
                failure = errorForRenderFailure(closed.error());
        }
        self->finishPrinting(failure);
    };
    // Goes through finishPrinting all the same, so that the printer, the context and the
    // keep-alive are released.
    if (m_sortedEntries.isEmpty()) {
        finishPrinting(std::nullopt);
        return;
    }
    m_printContext->appendEntriesAndWithOtherPages(m_sortedEntries, finished);
}

void QMXPresswickPDFExporter::finishPrinting(const std::optional<QMError>& failure)
{
    // The job went out as the document closed (or was aborted).
    m_printContext.reset();
    // Only after the context, whose output still points at this printer.
    m_printer.reset();
    // Keeps the exporter alive to the end of this function, though the member is now empty.
    const std::shared_ptr<QMXPresswickPDFExporter> keep = std::move(m_printKeepAlive);
    // Covers success and cancel, which both end without a word to the user.
    if (!failure)
        return;
    QMXLogError("Printing entries failed: %@", failure->description());
    QWidget* window = presentationWindow();
    auto* alert = new platform::Alert(window);
    alert->setObjectName(QStringLiteral("PrintFailedAlert"));
    alert->setMessageText(QMXKitLocalizedString(QStringLiteral("The entries could not be printed"),
        QStringLiteral("Alert title when printing entries failed")));
    alert->setInformativeText(failure->localizedDescription());
    // The alert is still running its own callback here, so it is deleted later and not on the
    // spot. Both ways of showing it below end in this function.
    const auto done = [alert](platform::ModalResponse) { alert->deleteLater(); };
    // A sheet needs a visible window to hang on; without one the alert runs by itself and blocks
    // until it is answered.
    if (window && window->isVisible())
        alert->beginSheetModal(window, done);
    else
        done(alert->runModal());
}

void QMXPresswickPDFExporter::configureSavePanel(QFileDialog& panel)
{
    // The sentence names the file-name field; a title takes no colon.
    panel.setWindowTitle(QMXKitLocalizedString(QStringLiteral("Export"), QStringLiteral("Export save panel title")));
    panel.setLabelText(QFileDialog::FileName,
        QMXKitLocalizedString(QStringLiteral("Export file name:"),
            QStringLiteral("Label for a field where the user choose the file name used in exporting a file")));
    panel.setNameFilters({ QStringLiteral("PDF document (*.pdf)") });
    // A name typed without an extension gets this one: "Journal" is saved as "Journal.pdf".
    panel.setDefaultSuffix(QStringLiteral("pdf"));
}

void QMXPresswickPDFExporter::indicateExportCompletionForURL(const QUrl& url)
{
    QWidget* window = presentationWindow();
    auto* alert = new platform::Alert(window);
    alert->setObjectName(QStringLiteral("ExportCompletedAlert"));
    alert->setAlertStyle(platform::Alert::Style::Informational);
    alert->setMessageText(QMXKitLocalizedString(QStringLiteral("Export completed"),
        QStringLiteral("Status text shown after exporting journal entries completes")));
    // The order of the buttons decides the responses checked below: OK is the first, View PDF the
    // second, Show PDF in File Manager the third. Moving a button means changing those checks.
    alert->addButton(QMXKitLocalizedString(QStringLiteral("OK"), QStringLiteral("Button to dismiss alert")));
    alert->addButton(
        QMXKitLocalizedString(QStringLiteral("View PDF"), QStringLiteral("Button text for viewing a PDF file")));
    alert->addButton(QMXKitLocalizedString(QStringLiteral("Show PDF in File Manager"),
        QStringLiteral("Button text for showing an exported PDF file in the file manager.")));
    m_completionAlert = alert;
    // The URL is copied because a sheet is answered after this method has returned. OK and any
    // other response only close the alert.
    const auto finishAlert = [url, alert](platform::ModalResponse response) {
        if (response == platform::AlertSecondButtonReturn)
            QMXOpenFileWithDefaultApplication(url);
        else if (response == platform::AlertThirdButtonReturn)
            QMXRevealFileInFileManager(url);
        alert->deleteLater();
    };
    if (window && window->isVisible())
        alert->beginSheetModal(window, finishAlert);
    else
        finishAlert(alert->runModal());
}
