// A PDF opened from a file or bytes, with its errors told apart, its page count and sizes, and
// pages rendered.
#include "platform/pdf/PdfDocument.h"

#include "platform/foundation/Process/SiblingLibrary.h"
#include "platform/pdf/engine/PdfEngine.h"

#include <QDebug>
#include <QFileInfo>
#include <QPainter>

#include <dlfcn.h>

#include <mutex>

namespace platform {

namespace {

// Opens PDFs through a table of functions from a separately loaded engine library and draws their
// pages. Both open methods settle the simple failures themselves, then fetch the table and hand
// the engine's result to finishOpening, which makes either an error or a document. The document
// owns the engine's handle and closes it through the same table. Page indexes and sizes are
// checked here before the engine is asked for a page.
QMError pdfOpenError(PdfDocumentErrorCode code, const QString& what)
{
    QString text;
    switch (code) {
    case PdfDocumentFileNotFound:
        text = QStringLiteral("The PDF file %1 does not exist.");
        break;
    case PdfDocumentNotPDF:
        text = QStringLiteral("%1 is not a PDF document.");
        break;
    case PdfDocumentEncrypted:
        text = QStringLiteral("The PDF document %1 is encrypted.");
        break;
    // Also catches codes outside the enum, since finishOpening casts a plain int from the engine.
    default:
        text = QStringLiteral("The PDF document %1 could not be read.");
        break;
    }
    QMError error = QMError::withDescription(PdfDocumentErrorDomain, code, text.arg(what));
    // openData passes a text such as "(14 bytes)" in place of a path, and that must not be
    // recorded as a file path.
    if (!what.startsWith(QLatin1Char('(')))
        error.userInfo().insert(QMFilePathErrorKey, what);
    return error;
}

// The first call loads the engine and later calls reuse the outcome, including a failure: null is
// remembered, not retried, and a load failure is logged once. Threads that arrive during loading
// wait for it to finish.
const PdfEngineFunctions* pdfEngine()
{
    static std::once_flag once;
    static const PdfEngineFunctions* loaded = nullptr;
    std::call_once(once, [] {
        const QMResult<void*> handle = openSiblingLibrary(
            reinterpret_cast<const void*>(&pdfEngine), QStringLiteral("libplatform_pdf_engine.so"));
        if (!handle) {
            qWarning().noquote() << "PDF documents cannot be read:" << handle.error().description();
            return;
        }
        using EntryPoint = const PdfEngineFunctions* (*)();
        // The library handle is not closed here, because the table and the functions it points to
        // live in that library and open documents keep using them.
        if (auto entry = reinterpret_cast<EntryPoint>(::dlsym(*handle, "qm_platform_pdf_engine_functions")))
            loaded = entry();
    });
    return loaded;
}

} // namespace

// Takes ownership of the handle. Its only caller is finishOpening, after checking that the handle
// is not null.
PdfDocument::PdfDocument(const PdfEngineFunctions* engine, PdfEngineDocument* document)
    : m_engine(engine)
    , m_document(document)
{
}

PdfDocument::~PdfDocument()
{
    m_engine->close(m_document);
}

QMResult<std::shared_ptr<PdfDocument>> PdfDocument::finishOpening(
    const PdfEngineFunctions* engine, PdfEngineDocument* document, int error, const QString& what)
{
    // No document together with error 0 still has to be a failure, so it is reported as unreadable
    // rather than with code 0.
    if (!document)
        return pdfOpenError(error == 0 ? PdfDocumentUnreadable : PdfDocumentErrorCode(error), what);
    // The constructor is private, so std::make_shared could not call it.
    return std::shared_ptr<PdfDocument>(new PdfDocument(engine, document));
}

QMResult<std::shared_ptr<PdfDocument>> PdfDocument::openFile(const QString& path)
{
    // Told apart before the reader sees it: a folder or a missing path is
    // not a damaged document.
    const QFileInfo info(path);
    if (!info.exists() || info.isDir())
        return pdfOpenError(PdfDocumentFileNotFound, path);
    const PdfEngineFunctions* engine = pdfEngine();
    if (!engine)
        return pdfOpenError(PdfDocumentUnreadable, path);
    int error = 0;
    PdfEngineDocument* document = engine->openFile(path, &error);
    return finishOpening(engine, document, error, path);
}

QMResult<std::shared_ptr<PdfDocument>> PdfDocument::openData(const QByteArray& bytes)
{
    const QString what = QStringLiteral("(%1 bytes)").arg(bytes.size());
    // Empty input is answered without loading the engine.
    if (bytes.isEmpty())
        return pdfOpenError(PdfDocumentNotPDF, what);
    const PdfEngineFunctions* engine = pdfEngine();
    if (!engine)
        return pdfOpenError(PdfDocumentUnreadable, what);
    int error = 0;
    PdfEngineDocument* document = engine->openData(bytes, &error);
    return finishOpening(engine, document, error, what);
}

int PdfDocument::pageCount() const
{
    return m_engine->pageCount(m_document);
}

std::optional<QSizeF> PdfDocument::pageSize(int index) const
{
    if (index < 0 || index >= pageCount())
        return std::nullopt;
    return m_engine->pagePointSize(m_document, index);
}

QImage PdfDocument::renderPage(int index, QSize size) const
{
    // QSize::isEmpty is true when either side is zero or less, so 0 by 10 gives a null image.
    if (index < 0 || index >= pageCount() || size.isEmpty())
        return {};
    const QImage drawn = m_engine->render(m_document, index, size);
    if (drawn.isNull())
        return {};
    // Pages are drawn on transparency; a page is paper, so it gets white.
    QImage page(drawn.size(), QImage::Format_RGB32);
    // A new QImage has uninitialized pixels, so the fill must come before the drawing.
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.drawImage(0, 0, drawn);
    // Ends painting before the image is handed out, so no active painter still refers to it.
    painter.end();
    return page;
}

QImage PdfDocument::renderPageFitting(int index, QSize bounds) const
{
    const std::optional<QSizeF> points = pageSize(index);
    if (!points || points->isEmpty() || bounds.isEmpty())
        return {};
    QSize size = points->scaled(QSizeF(bounds), Qt::KeepAspectRatio).toSize();
    // Rounding can bring a thin page to zero: 1000 by 1 points in 100 by 100 scales to 100 by 0.1,
    // then 100 by 0, which renderPage would refuse. Each side is raised to at least 1 and then
    // kept within the bounds.
    size = size.expandedTo(QSize(1, 1)).boundedTo(bounds);
    return renderPage(index, size);
}

} // namespace platform
