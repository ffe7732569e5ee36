#pragma once
// The print file of a book's cover: the full cover sheet (back cover, spine,
// front cover) on one PDF page of the sheet's size, for the print order to
// upload. The sheet is sized from the book's page size (the book paper),
// page count, binding and paper stock (QMBookCoverSheet).

#include "qmcoreservices_export.h"
#include "core/services/Books/QMBookCoverDesign.h"
#include "core/services/Books/QMBookCoverSheet.h"

#include "platform/foundation/QMError.h"

#include <QImage>
#include <QString>

class QMBook;
class QMPDFCover;

enum QMBookCoverErrorCode : int;
inline const QMErrorDomainOf<QMBookCoverErrorCode> QMBookCoverErrorDomain = QStringLiteral("QMBookCoverErrorDomain");
enum QMBookCoverErrorCode : int {
    // The PDF file could not be created or written.
    QMBookCoverErrorWriteFailed = 1,
    // The file was written but could not be read back for its digest.
    QMBookCoverErrorDigestFailed = 2,
};

// The sheet of a design on the book paper, with the design's page count and
// binding.
QMCORESERVICES_EXPORT QMBookCoverSheet coverSheetForDesign(
    const QMBookCoverDesign& design, QMBookPaperStock stock = QMBookPaperStock::standard);

// A full cover made from the design and laid out for the sheet.
QMCORESERVICES_EXPORT void configureFullCover(
    QMPDFFullCover& cover, const QMBookCoverDesign& design, const QMBookCoverSheet& sheet);

// Writes the sheet as a one-page PDF to `path` (replacing the file) and
// answers the file's MD5 digest (32 lower-case hexadecimal digits). A file
// that could not be written completely is removed. Needs the font system.
QMCORESERVICES_EXPORT QMResult<QString> writeFullCoverPDF(
    const QMBookCoverDesign& design, const QMBookCoverSheet& sheet, const QString& path);

// Reads the book on its queue, writes its cover PDF to `path` and records
// the file in the book: coverFilePath, coverFileAvailable, coverMD5, and
// coverFileUploaded false (a new file is not yet uploaded). Not saved.
QMCORESERVICES_EXPORT QMResult<QString> writeFullCoverPDFForBook(
    QMBook& book, const QString& path, QMBookPaperStock stock = QMBookPaperStock::standard);

// A cover (a part or the whole sheet) drawn for a rectangle of `size` into
// an image at `pixelsPerPoint`, white behind it.
QMCORESERVICES_EXPORT QImage renderCover(QMPDFCover& cover, const QSizeF& size, double pixelsPerPoint);
