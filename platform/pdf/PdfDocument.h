#pragma once
// A PDF document opened from a file or from bytes: its pages, their sizes
// and pictures of them. Opening tells apart a missing file, bytes that are
// no PDF and a document that needs a password.
//
// One document is used from one thread at a time; different documents may
// be used on different threads. The PDF reader is loaded with its library
// when a document is first opened; when it cannot be loaded, every document
// is unreadable.

#include "platform_pdf_export.h"
#include "platform/foundation/QMError.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <memory>
#include <optional>

namespace platform {

struct PdfEngineDocument;
struct PdfEngineFunctions;

enum PdfDocumentErrorCode : int;
inline const QMErrorDomainOf<PdfDocumentErrorCode> PdfDocumentErrorDomain = QStringLiteral("platform.PdfDocument");

enum PdfDocumentErrorCode : int {
    PdfDocumentFileNotFound = 1,
    // Bytes that do not form a readable PDF.
    PdfDocumentNotPDF = 2,
    // An encrypted document that needs a password we do not have.
    PdfDocumentEncrypted = 3,
    PdfDocumentUnreadable = 4,
};

class PLATFORM_PDF_EXPORT PdfDocument {
public:
    ~PdfDocument();
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;

    static QMResult<std::shared_ptr<PdfDocument>> openFile(const QString& path);
    static QMResult<std::shared_ptr<PdfDocument>> openData(const QByteArray& bytes);

    int pageCount() const;
    // In points (1/72 inch); none for a page index out of range.
    std::optional<QSizeF> pageSize(int index) const;
    // The page drawn on white to exactly `size` pixels (stretched when the
    // proportions differ); a null image for a bad index or an empty size.
    QImage renderPage(int index, QSize size) const;
    // The page drawn on white, scaled with its proportions kept so that it
    // fits `bounds` and touches it on at least one side.
    QImage renderPageFitting(int index, QSize bounds) const;

private:
    PdfDocument(const PdfEngineFunctions* engine, PdfEngineDocument* document);
    static QMResult<std::shared_ptr<PdfDocument>> finishOpening(
        const PdfEngineFunctions* engine, PdfEngineDocument* document, int error, const QString& what);

    const PdfEngineFunctions* m_engine;
    PdfEngineDocument* m_document;
};

} // namespace platform
