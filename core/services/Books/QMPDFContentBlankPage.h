#pragma once
// An empty, unnumbered page of a PDF book, queued wherever the layout asks
// for one.

#include "qmcoreservices_export.h"
#include "core/services/PDFContext/QMPDFContent.h"

struct QMCORESERVICES_TESTING_EXPORT QMPDFContentBlankPage final : QMPDFContent {
    // Ends the current page with its number, then starts and ends one page
    // without drawing anything on it. A context error stops the remaining
    // steps and is returned; the log indentation is restored either way.
    QMPDFStatus drawContent(QMPDFContext& context) const override;
};
