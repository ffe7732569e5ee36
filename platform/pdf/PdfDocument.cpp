// A PDF opened from a file or bytes, with its errors told apart, its page count and sizes, and
// pages rendered.
#include "platform/pdf/PdfDocument.h"

#include <QBuffer>
#include <QFileInfo>
#include <QPainter>
#include <QPdfDocument>

namespace platform {

namespace {

QMError pdfOpenError(int code, const QString& what)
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
    default:
        text = QStringLiteral("The PDF document %1 could not be read.");
        break;
    }
    QMError error = QMError::withDescription(PdfDocumentErrorDomain, code, text.arg(what));
    if (!what.startsWith(QLatin1Char('(')))
        error.userInfo().insert(QMFilePathErrorKey, what);
    return error;
}

int pdfErrorCodeOf(QPdfDocument::Error error)
{
    switch (error) {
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

} // namespace

PdfDocument::PdfDocument()
    : m_document(std::make_unique<QPdfDocument>())
{
}

PdfDocument::~PdfDocument()
{
    // The document reads from the buffer until it is closed.
    m_document->close();
    m_document.reset();
    m_buffer.reset();
}

QMResult<std::shared_ptr<PdfDocument>> PdfDocument::finishOpening(
    std::shared_ptr<PdfDocument> document, int error, const QString& what)
{
    if (error != 0)
        return pdfOpenError(error, what);
    if (document->m_document->status() != QPdfDocument::Status::Ready) {
        const QPdfDocument::Error reported = document->m_document->error();
        return pdfOpenError(
            reported == QPdfDocument::Error::None ? int(PdfDocumentUnreadable) : pdfErrorCodeOf(reported), what);
    }
    return document;
}

QMResult<std::shared_ptr<PdfDocument>> PdfDocument::openFile(const QString& path)
{
    // Told apart before the reader sees it: a folder or a missing path is
    // not a damaged document.
    const QFileInfo info(path);
    if (!info.exists() || info.isDir())
        return pdfOpenError(PdfDocumentFileNotFound, path);
    std::shared_ptr<PdfDocument> document(new PdfDocument());
    const QPdfDocument::Error error = document->m_document->load(path);
    return finishOpening(document, error == QPdfDocument::Error::None ? 0 : pdfErrorCodeOf(error), path);
}

QMResult<std::shared_ptr<PdfDocument>> PdfDocument::openData(const QByteArray& bytes)
{
    const QString what = QStringLiteral("(%1 bytes)").arg(bytes.size());
    if (bytes.isEmpty())
        return pdfOpenError(PdfDocumentNotPDF, what);
    std::shared_ptr<PdfDocument> document(new PdfDocument());
    document->m_buffer = std::make_unique<QBuffer>();
    document->m_buffer->setData(bytes);
    if (!document->m_buffer->open(QIODevice::ReadOnly))
        return pdfOpenError(PdfDocumentUnreadable, what);
    document->m_document->load(document->m_buffer.get());
    return finishOpening(document, 0, what);
}

int PdfDocument::pageCount() const
{
    return m_document->pageCount();
}

std::optional<QSizeF> PdfDocument::pageSize(int index) const
{
    if (index < 0 || index >= pageCount())
        return std::nullopt;
    return m_document->pagePointSize(index);
}

QImage PdfDocument::renderPage(int index, QSize size) const
{
    if (index < 0 || index >= pageCount() || size.isEmpty())
        return {};
    const QImage drawn = m_document->render(index, size);
    if (drawn.isNull())
        return {};
    // Pages are drawn on transparency; a page is paper, so it gets white.
    QImage page(drawn.size(), QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.drawImage(0, 0, drawn);
    painter.end();
    return page;
}

QImage PdfDocument::renderPageFitting(int index, QSize bounds) const
{
    const std::optional<QSizeF> points = pageSize(index);
    if (!points || points->isEmpty() || bounds.isEmpty())
        return {};
    QSize size = points->scaled(QSizeF(bounds), Qt::KeepAspectRatio).toSize();
    size = size.expandedTo(QSize(1, 1)).boundedTo(bounds);
    return renderPage(index, size);
}

} // namespace platform
