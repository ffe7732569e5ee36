// Drawing a queued PDF content item, and the error when there is nothing to draw.
#include "core/services/PDFContext/QMPDFContent.h"

#include "core/services/PDFContext/QMPDFContext.h"

QMPDFStatus QMPDFContent::drawQueued(const QMPDFQueuedContent& queued, QMPDFContext& context) const
{
    QMPDFStatus status = drawContent(context);
    if (!status.ok())
        return status;
    if (queued.completion)
        queued.completion(queued, context, std::nullopt);
    return {};
}

QMPDFStatus QMPDFContent::drawContent(QMPDFContext& /*context*/) const
{
    return QMPDFContextError::noContentToDraw();
}
