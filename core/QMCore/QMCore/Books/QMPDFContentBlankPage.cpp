/*
 * Adds an empty page by ending the open page with its number, beginning another and ending that
 * one without a number.
 */
#include "QMCore/Books/QMPDFContentBlankPage.h"

QMStatus QMPDFContentBlankPage::drawContent(QMPDFContext& context) const
{
    context.debugLog(QStringLiteral("Rendering Blank Page"));
    context.state().currentLogIndentLevel += 1;
    QMStatus status = context.endPage(true);
    if (status)
        status = context.startNewPageIfNeeded();
    // Skipped after a failure, while the indentation below is restored either way.
    if (status)
        status = context.endPage(false);
    context.state().currentLogIndentLevel -= 1;
    return status;
}
