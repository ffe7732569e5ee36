#pragma once
// The PDF reader over QtPdf, built as a library of its own (platform_pdf_engine)
// that platform_pdf loads when a document is first opened: QtPdf and the
// libraries it brings are large, and most processes never open a PDF.
//
// A document it opens stays behind an opaque handle owned by the caller,
// which closes it through the same table.

#include "platform_pdf_engine_export.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QSizeF>
#include <QString>

namespace platform {

struct PdfEngineDocument;

struct PLATFORM_PDF_ENGINE_EXPORT PdfEngineFunctions {
    // A document read from `path`, or none with `*error` set to a
    // PdfDocumentErrorCode.
    PdfEngineDocument* (*openFile)(const QString& path, int* error);
    // The same for bytes, which the document keeps its own copy of.
    PdfEngineDocument* (*openData)(const QByteArray& bytes, int* error);
    void (*close)(PdfEngineDocument* document);
    int (*pageCount)(const PdfEngineDocument* document);
    QSizeF (*pagePointSize)(const PdfEngineDocument* document, int index);
    // The page drawn on transparency at `size` pixels.
    QImage (*render)(PdfEngineDocument* document, int index, QSize size);
};

} // namespace platform

extern "C" const platform::PdfEngineFunctions* qm_platform_pdf_engine_functions();
