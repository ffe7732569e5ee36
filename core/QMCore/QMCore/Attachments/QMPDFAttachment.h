#pragma once
// A stored "PDFAttachment" record.

#include "_QMPDFAttachment.h"

class QMPDFAttachment : public _QMPDFAttachment {
public:
    QString momentType() override { return QStringLiteral("pdfAttachment"); }

    static QMPDFAttachment* existingPDFAttachmentWithIdentifier(const QString& identifier,
                                                                platform::ManagedObjectContext& context);
};
