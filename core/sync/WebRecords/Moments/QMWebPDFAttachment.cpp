// The PDF moment: its document name, updating or creating the attachment, clones and coding.
#include "core/sync/WebRecords/Moments/QMWebPDFAttachment.h"

#include "core/entities/Attachments/Records/QMPDFAttachment.h"
#include "core/model/ManagedObjects/QMManagedObjectHelpers.h"
#include "core/sync/WebRecords/Entries/QMWebEntryCodingSupport.h"

// Carries a PDF's name between the local attachment, the moment and JSON, and leaves the other
// fields to the base class. Each operation handles pdfName first and then calls its base
// counterpart. An attachment of another class is turned away before either step.
QMWebPDFAttachment::QMWebPDFAttachment(QMPDFAttachment& attachment)
{
    const QString name = attachment.pdfName();
    // A null name leaves the field absent, while an empty one is kept as present.
    if (!name.isNull())
        pdfName = name;
    initWithAttachment(attachment);
}

void QMWebPDFAttachment::update(QMAttachment* attachment)
{
    auto* pdf = dynamic_cast<QMPDFAttachment*>(attachment);
    if (!pdf)
        return;
    QMManagedObjectHelpers::updateIfNotEqual(
        *pdf, &QMPDFAttachment::pdfName, &QMPDFAttachment::setPdfName, pdfName.value_or(QString()));
    updateBase(*pdf);
}

QMAttachment* QMWebPDFAttachment::createAttachment(platform::ManagedObjectContext& context) const
{
    // The inserted attachment has no name from the moment until update is called on it.
    return QMPDFAttachment::insertInManagedObjectContext(&context);
}

std::shared_ptr<QMWebMoment> QMWebPDFAttachment::clone() const
{
    return std::make_shared<QMWebPDFAttachment>(*this);
}

void QMWebPDFAttachment::decodeJSON(QMJSONKeyedDecoder& container)
{
    container.decode("pdfName", pdfName);
    decodeBase(container);
}

void QMWebPDFAttachment::encodeJSON(QMJSONKeyedEncoder& container) const
{
    container.encode("pdfName", pdfName);
    encodeBase(container);
}

bool QMWebPDFAttachment::isEqual(const QMWebMoment& other) const
{
    const auto* pdf = dynamic_cast<const QMWebPDFAttachment*>(&other);
    // The null test must come first, as a moment of another kind has no pdfName to compare.
    return pdf && pdfName == pdf->pdfName && baseEqual(other);
}
