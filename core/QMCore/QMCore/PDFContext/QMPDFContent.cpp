// Drawing a queued PDF content item, and the error when there is nothing to draw.
#include "QMCore/PDFContext/QMPDFContent.h"

#include "QMCore/PDFContext/QMPDFContext.h"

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
