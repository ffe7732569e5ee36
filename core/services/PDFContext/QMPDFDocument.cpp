// PDF destinations (a file, bytes, a paged device or nothing) and one open document's pages and
// closing.
#include "core/services/PDFContext/QMPDFDocument.h"

#include "core/foundation/Logging/QMLog.h"
#include "core/services/PDFContext/QMDiscardingPaintDevice.h"

#include "platform/foundation/Files/AtomicFile.h"

#include <QBuffer>
#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>

namespace {

// The PDF writer has no form without pages, so a document that ends before
// its first page is written here: a catalogue and an empty page tree.
QByteArray documentWithoutPages()
{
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

// Enough for the trailer, "startxref" and "%%EOF" the writer ends with.
constexpr qint64 pdfTailLength = 1024;
// Enough for an information dictionary of the writer's entries.
constexpr qint64 pdfInfoObjectLength = 4096;
// One cross-reference entry: "nnnnnnnnnn ggggg n\r\n" or with " \n".
constexpr qint64 pdfXrefEntryLength = 20;

QByteArray pdfReadAt(QIODevice& device, qint64 offset, qint64 length)
{
    if (offset < 0 || !device.seek(offset))
        return {};
    return device.read(length);
}

bool pdfWriteAt(QIODevice& device, qint64 offset, const QByteArray& bytes)
{
    return device.seek(offset) && device.write(bytes) == bytes.size();
}

// Takes out the document-information dictionary that the PDF writer always
// writes (its producer and creation date among it). The bytes are blanked
// in place, so every offset of the cross-reference table stays valid: the
// trailer's "/Info" reference turns into spaces, and so do the contents of
// the dictionary, which stays as an empty, unreferenced object. False when
// the document's ending or its information object is not laid out as the
// writer lays them out; nothing is changed then.
bool removePdfDocumentInformation(QIODevice& device)
{
    const qint64 size = device.size();
    const qint64 tailStart = std::max<qint64>(0, size - pdfTailLength);
    const QByteArray tail = pdfReadAt(device, tailStart, size - tailStart);
    const qsizetype trailer = tail.lastIndexOf("trailer");
    if (trailer < 0)
        return false;

    static const QRegularExpression infoReference(QStringLiteral("/Info\\s+(\\d+)\\s+(\\d+)\\s+R"));
    static const QRegularExpression startXref(QStringLiteral("startxref\\s+(\\d+)"));
    const QString trailerText = QString::fromLatin1(tail.mid(trailer));
    const QRegularExpressionMatch info = infoReference.match(trailerText);
    const QRegularExpressionMatch xref = startXref.match(trailerText);
    if (!info.hasMatch())
        return true; // nothing to remove
    if (!xref.hasMatch())
        return false;
    const qint64 objectNumber = info.captured(1).toLongLong();
    const QByteArray generation = info.captured(2).toLatin1();

    // The object's offset from its entry of the (first) cross-reference
    // section, "xref\n0 <count>\n" followed by fixed-length entries.
    const qint64 xrefOffset = xref.captured(1).toLongLong();
    const QByteArray header = pdfReadAt(device, xrefOffset, 64);
    static const QRegularExpression sectionStart(QStringLiteral("^xref\\s*\\n(\\d+)\\s+(\\d+)\\s*\\r?\\n"));
    const QRegularExpressionMatch section = sectionStart.match(QString::fromLatin1(header));
    if (!section.hasMatch())
        return false;
    const qint64 first = section.captured(1).toLongLong();
    const qint64 count = section.captured(2).toLongLong();
    if (objectNumber < first || objectNumber >= first + count)
        return false;
    const QByteArray entry = pdfReadAt(device,
        xrefOffset + section.capturedLength(0) + (objectNumber - first) * pdfXrefEntryLength, pdfXrefEntryLength);
    bool numeric = false;
    const qint64 objectOffset = entry.left(10).toLongLong(&numeric);
    if (!numeric || entry.size() < 18 || entry.at(17) != 'n')
        return false;

    const QByteArray object = pdfReadAt(device, objectOffset, pdfInfoObjectLength);
    const QByteArray objectHeader = QByteArray::number(objectNumber) + ' ' + generation + " obj";
    const qsizetype end = object.indexOf("endobj");
    const qsizetype open = object.indexOf("<<");
    const qsizetype close = end < 0 ? -1 : object.lastIndexOf(">>", end);
    if (!object.startsWith(objectHeader) || end < 0 || open < 0 || close < open + 2)
        return false;

    const qint64 contentStart = objectOffset + open + 2;
    const qint64 contentLength = close - (open + 2);
    const qint64 referenceOffset = tailStart + trailer + info.capturedStart(0);
    return pdfWriteAt(device, contentStart, QByteArray(contentLength, ' '))
        && pdfWriteAt(device, referenceOffset, QByteArray(info.capturedLength(0), ' '));
}

QPageSize pointPageSize(const QSizeF& size)
{
    return QPageSize(size, QPageSize::Point, QString(), QPageSize::ExactMatch);
}

} // namespace

std::shared_ptr<QMPDFDataConsumer> QMPDFDataConsumer::toFile(const QString& path)
{
    return std::shared_ptr<QMPDFDataConsumer>(new QMPDFDataConsumer(Kind::file, path, nullptr));
}

std::shared_ptr<QMPDFDataConsumer> QMPDFDataConsumer::toData(std::shared_ptr<QByteArray> data)
{
    return std::shared_ptr<QMPDFDataConsumer>(new QMPDFDataConsumer(Kind::data, QString(), std::move(data)));
}

std::shared_ptr<QMPDFDataConsumer> QMPDFDataConsumer::toPagedDevice(QPagedPaintDevice* device)
{
    return std::shared_ptr<QMPDFDataConsumer>(new QMPDFDataConsumer(Kind::device, QString(), nullptr, device));
}

std::shared_ptr<QMPDFDataConsumer> QMPDFDataConsumer::discarding()
{
    static const std::shared_ptr<QMPDFDataConsumer> shared(new QMPDFDataConsumer(Kind::discarding, QString(), nullptr));
    return shared;
}

std::unique_ptr<QMPDFDocument> QMPDFDocument::open(const std::shared_ptr<QMPDFDataConsumer>& consumer)
{
    if (!consumer)
        return nullptr;
    std::unique_ptr<QMPDFDocument> document(new QMPDFDocument());
    document->m_consumer = consumer;
    switch (consumer->m_kind) {
    case QMPDFDataConsumer::Kind::discarding:
        document->m_discard = std::make_unique<QMDiscardingPaintDevice>(QSizeF(612, 792));
        return document;
    case QMPDFDataConsumer::Kind::device:
        if (!consumer->m_device)
            return nullptr;
        document->m_pagedDevice = consumer->m_device;
        return document;
    case QMPDFDataConsumer::Kind::file: {
        // Drawn into a file beside the destination, which replaces an
        // earlier one only once the document is complete.
        QMResult<QString> temporary = platform::AtomicFile::createTemporary(consumer->m_path);
        if (!temporary)
            return nullptr;
        document->m_temporaryPath = *temporary;
        document->m_device = std::make_unique<QFile>(*temporary);
        break;
    }
    case QMPDFDataConsumer::Kind::data:
        if (!consumer->m_data)
            return nullptr;
        consumer->m_data->clear();
        document->m_device = std::make_unique<QBuffer>(consumer->m_data.get());
        break;
    }
    // Read back at the end, to take out the writer's document information.
    if (!document->m_device->open(QIODevice::ReadWrite | QIODevice::Truncate))
        return nullptr;
    document->m_writer = std::make_unique<QPdfWriter>(document->m_device.get());
    document->m_writer->setResolution(72);
    document->m_writer->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    // No title and no creator; the rest of the writer's document
    // information is taken out when the document closes.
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
    } else if (m_pagedDevice) {
        // The device keeps its paper (a printer's is the user's choice): the
        // page is drawn on it from the top left, at its own size.
        if (!m_painter.isActive()) {
            if (!m_painter.begin(m_pagedDevice))
                return false;
        } else if (!m_pagedDevice->newPage()) {
            return false;
        }
    } else if (!m_painter.isActive()) {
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
    m_closed = true;
    m_pageOpen = false;
    bool written = true;
    if (m_painter.isActive())
        written = m_painter.end();
    if (m_writer && m_pagesBegun == 0)
        written = m_device->write(documentWithoutPages()) >= 0;
    else if (m_writer && written && !removePdfDocumentInformation(*m_device))
        QMLogError("Could not take the document information out of a rendered PDF.");
    m_writer.reset();
    if (m_device) {
        if (auto* file = qobject_cast<QFile*>(m_device.get())) {
            errno = 0;
            const bool flushed = file->flush();
            if (!flushed && errno != 0)
                m_closeError = QMError::fromErrno(errno, file->fileName());
            written = flushed && written;
        }
        m_device->close();
    }
    if (m_temporaryPath) {
        const QString destination = m_consumer->m_path;
        if (written) {
            const QMStatus committed = platform::AtomicFile::commit(
                *m_temporaryPath, destination, platform::AtomicFile::permissionsToKeep(destination, 0644));
            if (!committed)
                m_closeError = committed.error();
            written = committed.ok();
        } else
            QFile::remove(*m_temporaryPath);
        m_temporaryPath.reset();
    }
    return written;
}
