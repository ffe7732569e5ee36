// Opening PDF documents from files or bytes through QtPdf, with its errors
// turned into the library's codes, their page sizes and pages drawn; loaded
// by platform_pdf on first use.
#include "platform/pdf/engine/PdfEngine.h"

#include "platform/pdf/PdfDocument.h"

#include <QBuffer>
#include <QPdfDocument>

#include <memory>

namespace platform {

struct PdfEngineDocument {
    QPdfDocument document;
    // The bytes of a document opened from memory must outlive it.
    std::unique_ptr<QBuffer> buffer;

    ~PdfEngineDocument()
    {
        // The document reads from the buffer until it is closed.
        document.close();
    }
};

namespace {

int pdfErrorCodeOf(QPdfDocument::Error error)
{
    switch (error) {
    case QPdfDocument::Error::None:
        return 0;
    case QPdfDocument::Error::FileNotFound:
        return PdfDocumentFileNotFound;
    case QPdfDocument::Error::InvalidFileFormat:
        return PdfDocumentNotPDF;
    case QPdfDocument::Error::IncorrectPassword:
    case QPdfDocument::Error::UnsupportedSecurityScheme:
        return PdfDocumentEncrypted;
    default:
        return PdfDocumentUnreadable;
    }
}

// The opened document, or none with the reason in `*error`.
PdfEngineDocument* finishOpening(std::unique_ptr<PdfEngineDocument> opened, int loadError, int* error)
{
    *error = loadError;
    if (*error == 0 && opened->document.status() != QPdfDocument::Status::Ready) {
        const int reported = pdfErrorCodeOf(opened->document.error());
        *error = reported == 0 ? int(PdfDocumentUnreadable) : reported;
    }
    return *error == 0 ? opened.release() : nullptr;
}

PdfEngineDocument* openFile(const QString& path, int* error)
{
    auto opened = std::make_unique<PdfEngineDocument>();
    const int loadError = pdfErrorCodeOf(opened->document.load(path));
    return finishOpening(std::move(opened), loadError, error);
}

PdfEngineDocument* openData(const QByteArray& bytes, int* error)
{
    auto opened = std::make_unique<PdfEngineDocument>();
    opened->buffer = std::make_unique<QBuffer>();
    opened->buffer->setData(bytes);
    if (!opened->buffer->open(QIODevice::ReadOnly)) {
        *error = PdfDocumentUnreadable;
        return nullptr;
    }
    opened->document.load(opened->buffer.get());
    return finishOpening(std::move(opened), 0, error);
}

void close(PdfEngineDocument* document)
{
    delete document;
}

int pageCount(const PdfEngineDocument* document)
{
    return document->document.pageCount();
}

QSizeF pagePointSize(const PdfEngineDocument* document, int index)
{
    return document->document.pagePointSize(index);
}

QImage render(PdfEngineDocument* document, int index, QSize size)
{
    return document->document.render(index, size);
}

const PdfEngineFunctions exportedPdfEngineFunctions = {
    &openFile,
    &openData,
    &close,
    &pageCount,
    &pagePointSize,
    &render,
};

} // namespace

} // namespace platform

extern "C" __attribute__((visibility("default"))) const platform::PdfEngineFunctions* qm_platform_pdf_engine_functions()
{
    return &platform::exportedPdfEngineFunctions;
}
