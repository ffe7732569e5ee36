/*
 * Writes a PDF page by page to a file, a byte array or nowhere, as the consumer's kind decides.
 * One painter stays active from the first beginPage until close, which ends it and then releases
 * the writer and the device in that order. A discarding document has neither writer nor device, so
 * the later steps test for them.
 */
#include "QMCore/PDFContext/QMPDFDocument.h"

#include "QMCore/PDFContext/QMDiscardingPaintDevice.h"

#include <QBuffer>
#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>

namespace {

// The PDF writer has no form without pages, so a document that ends before
// its first page is written here: a catalogue and an empty page tree.
QByteArray documentWithoutPages()
{
    // Each offset is taken just before its object is appended, because the cross-reference table
    // needs exact byte positions. The header line is 9 bytes, so the catalogue is listed as
    // 0000000009. Changing the text of an object is fine, but every table entry must stay 20 bytes
    // long, including the space before its newline.
    QByteArray pdf("%PDF-1.4\n");
    const qsizetype catalogue = pdf.size();
    pdf += "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n";
    const qsizetype pages = pdf.size();
    pdf += "2 0 obj\n<< /Type /Pages /Kids [] /Count 0 >>\nendobj\n";
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 3\n0000000000 65535 f \n";
    pdf += QByteArray::number(catalogue).rightJustified(10, '0') + " 00000 n \n";
    pdf += QByteArray::number(pages).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size 3 /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

QPageSize pointPageSize(const QSizeF& size)
{
    // ExactMatch keeps Qt from snapping a size to a standard paper that is only close to it.
    return QPageSize(size, QPageSize::Point, QString(), QPageSize::ExactMatch);
}

} // namespace

std::shared_ptr<QMPDFDataConsumer> QMPDFDataConsumer::toFile(const QString& path)
{
    return std::shared_ptr<QMPDFDataConsumer>(new QMPDFDataConsumer(Kind::file, path, nullptr));
}

// The array is shared with the caller, who reads the PDF from it after close. Opening a document
// on it clears what it held.
std::shared_ptr<QMPDFDataConsumer> QMPDFDataConsumer::toData(std::shared_ptr<QByteArray> data)
{
    return std::shared_ptr<QMPDFDataConsumer>(new QMPDFDataConsumer(Kind::data, QString(), std::move(data)));
}

std::shared_ptr<QMPDFDataConsumer> QMPDFDataConsumer::discarding()
{
    static const std::shared_ptr<QMPDFDataConsumer> shared(
        new QMPDFDataConsumer(Kind::discarding, QString(), nullptr));
    return shared;
}

// Returns null for a missing consumer, a missing byte array or a device that cannot be opened.
std::unique_ptr<QMPDFDocument> QMPDFDocument::open(const std::shared_ptr<QMPDFDataConsumer>& consumer)
{
    if (!consumer)
        return nullptr;
    std::unique_ptr<QMPDFDocument> document(new QMPDFDocument());
    // Keeps the consumer, and with it the byte array that QBuffer only points to, alive as long as
    // the document.
    document->m_consumer = consumer;
    switch (consumer->m_kind) {
    case QMPDFDataConsumer::Kind::discarding:
        // This size lasts only until beginPage sets the real one.
        document->m_discard = std::make_unique<QMDiscardingPaintDevice>(QSizeF(612, 792));
        return document;
    case QMPDFDataConsumer::Kind::file:
        document->m_device = std::make_unique<QFile>(consumer->m_path);
        break;
    case QMPDFDataConsumer::Kind::data:
        if (!consumer->m_data)
            return nullptr;
        consumer->m_data->clear();
        document->m_device = std::make_unique<QBuffer>(consumer->m_data.get());
        break;
    }
    if (!document->m_device->open(QIODevice::WriteOnly | QIODevice::Truncate))
        return nullptr;
    document->m_writer = std::make_unique<QPdfWriter>(document->m_device.get());
    // At 72 dots per inch one painter unit is one PDF point.
    document->m_writer->setResolution(72);
    document->m_writer->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    // Our own document information stays empty: no title and no creator.
    document->m_writer->setTitle(QString());
    document->m_writer->setCreator(QString());
    return document;
}

QMPDFDocument::~QMPDFDocument()
{
    if (!m_closed)
        close();
}

bool QMPDFDocument::beginPage(const QSizeF& size)
{
    if (m_closed)
        return false;
    if (m_discard) {
        m_discard->setPageSize(size);
        if (!m_painter.isActive() && !m_painter.begin(m_discard.get()))
            return false;
    } else if (!m_painter.isActive()) {
        // The painter's begin starts the first page, so the size must be set before it. Later
        // pages set the size and then call newPage, which keeps the painter active.
        m_writer->setPageSize(pointPageSize(size));
        m_writer->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
        if (!m_painter.begin(m_writer.get()))
            return false;
    } else {
        m_writer->setPageSize(pointPageSize(size));
        if (!m_writer->newPage())
            return false;
    }
    m_pageOpen = true;
    ++m_pagesBegun;
    return true;
}

bool QMPDFDocument::close()
{
    if (m_closed)
        return true;
    // Set first, so the destructor does not close again and beginPage refuses further pages.
    m_closed = true;
    m_pageOpen = false;
    bool written = true;
    if (m_painter.isActive())
        written = m_painter.end();
    if (m_writer && m_pagesBegun == 0)
        written = m_device->write(documentWithoutPages()) >= 0;
    m_writer.reset();
    if (m_device) {
        // flush stands first in the condition so that it runs even after an earlier failure, and
        // buffered data that cannot be written turns the result false.
        if (auto* file = qobject_cast<QFile*>(m_device.get()))
            written = file->flush() && written;
        m_device->close();
    }
    return written;
}
