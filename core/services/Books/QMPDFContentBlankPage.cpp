// Drawing an empty, unnumbered page of a PDF book.
#include "core/services/Books/QMPDFContentBlankPage.h"

#include "core/services/PDFContext/QMPDFContext.h"

// Closes the current page, then opens and closes an empty one; every step depends on the status
// before it, and the single exit keeps the log indentation balanced.
QMPDFStatus QMPDFContentBlankPage::drawContent(QMPDFContext& context) const
{
    context.debugLog(QStringLiteral("Rendering Blank Page"));
    context.state().currentLogIndentLevel += 1;
    QMPDFStatus status = context.endPage(true);
    if (status)
        status = context.startNewPageIfNeeded();
    if (status)
        status = context.endPage(false);
    context.state().currentLogIndentLevel -= 1;
    return status;
}
