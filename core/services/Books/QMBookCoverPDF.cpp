// Writing the full cover sheet of a book as one PDF page of the sheet's size, removing the file on
// failure.
#include "core/services/Books/QMBookCoverPDF.h"

#include "core/services/Books/QMBook.h"
#include "core/services/Books/QMPDFFullCover.h"
#include "core/services/PDFContext/QMPDFDocument.h"
#include "core/services/PDFContext/QMPDFPaper.h"
#include "core/foundation/Support/QMMD5.h"

#include <QFile>
#include <QPainter>

#include <cmath>

// Turns a cover design into a one-page PDF and records the file in the book.
// writeFullCoverPDFForBook() reads the design, sizes the sheet from it, has writeFullCoverPDF()
// draw and digest the file, and updates the book from the outcome. renderCover() stands apart from
// that path and draws whatever cover it is given, so the cover must be configured beforehand.
QMBookCoverSheet coverSheetForDesign(const QMBookCoverDesign& design, QMBookPaperStock stock)
{
    return QMBookCoverSheet::forBook(QMPDFPaper::defaultBookPaper()->size(), design.pageCount, design.hardCover, stock);
}

void configureFullCover(QMPDFFullCover& cover, const QMBookCoverDesign& design, const QMBookCoverSheet& sheet)
{
    sheet.applyTo(cover);
    design.applyTo(cover);
    // The frame is the entire sheet, outer margins included, and matches the rectangle drawn into
    // the PDF page.
    cover.setFrame(QRectF(QPointF(0, 0), sheet.sheetSize()));
}

QMResult<QString> writeFullCoverPDF(const QMBookCoverDesign& design, const QMBookCoverSheet& sheet, const QString& path)
{
    const auto failed = [&path](const QString& why) {
        QFile::remove(path);
        return QMError::withDescription(QMBookCoverErrorDomain, QMBookCoverErrorWriteFailed, why);
    };
    QMPDFFullCover cover;
    configureFullCover(cover, design, sheet);
    const QSizeF size = sheet.sheetSize();
    {
        // The document lives in this inner block so that it is destroyed before the file is opened
        // again for its digest.
        std::unique_ptr<QMPDFDocument> document = QMPDFDocument::open(QMPDFDataConsumer::toFile(path));
        if (!document)
            return failed(QStringLiteral("The cover file could not be created."));
        if (!document->beginPage(size))
            return failed(QStringLiteral("The cover page could not be started."));
        cover.draw(document->painter(), QRectF(QPointF(0, 0), size));
        // Closing can fail after drawing went well, so its result decides whether the file counts
        // as written.
        if (!document->close())
            return failed(QStringLiteral("The cover file could not be written."));
    }
    // The digest is taken from the bytes on disk. Failures from here on leave the file in place,
    // since it was written completely.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QMError::withDescription(QMBookCoverErrorDomain, QMBookCoverErrorDigestFailed,
            QStringLiteral("The cover file could not be read back."));
    QMResult<QString> digest = qm_MD5(file);
    if (!digest)
        return QMError::withDescription(QMBookCoverErrorDomain, QMBookCoverErrorDigestFailed,
            QStringLiteral("The cover file could not be read back."));
    return digest;
}

QMResult<QString> writeFullCoverPDFForBook(QMBook& book, const QString& path, QMBookPaperStock stock)
{
    const QMBookCoverDesign design = QMBookCoverDesign::fromBook(book);
    QMResult<QString> digest = writeFullCoverPDF(design, coverSheetForDesign(design, stock), path);
    if (!digest) {
        // Only the availability flag changes on failure; the path, digest and upload flag keep
        // their earlier values.
        book.setCoverFileAvailableValue(false);
        return digest;
    }
    book.setCoverFilePath(path);
    book.setCoverFileAvailableValue(true);
    book.setCoverFileUploadedValue(false);
    book.setCoverMD5(*digest);
    return digest;
}

QImage renderCover(QMPDFCover& cover, const QSizeF& sheetSize, double pixelsPerPoint)
{
    // Rounding up keeps a partly covered last pixel: 612.3 points at 1.5 pixels per point is
    // 918.45, giving 919 pixels.
    const QSize pixels(
        int(std::ceil(sheetSize.width() * pixelsPerPoint)), int(std::ceil(sheetSize.height() * pixelsPerPoint)));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    // The image is null when a side is 0 or its memory cannot be allocated.
    if (image.isNull())
        return {};
    // Points at 72 dots per inch, so fonts come out at their point sizes.
    image.setDotsPerMeterX(int(std::lround(72 / 0.0254 * pixelsPerPoint)));
    image.setDotsPerMeterY(image.dotsPerMeterX());
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // With this scale the cover draws in points, as it does for the PDF.
    painter.scale(pixelsPerPoint, pixelsPerPoint);
    cover.draw(painter, QRectF(QPointF(0, 0), sheetSize));
    painter.end();
    return image;
}
