#pragma once
// A stored "PDFAttachment" record.

#include "_QMPDFAttachment.h"

#include "QMCore/Attachments/QMAttachmentStorage.h"
#include "QMCore/Types/QMTypeIdentifiers.h"

class QMPDFAttachment : public _QMPDFAttachment {
public:
    QString momentType() override { return QStringLiteral("pdfAttachment"); }
    QMAttachmentType attachmentType() override { return QMAttachmentType::pdfAttachment; }
    QString utiType() override { return UTTypePDF; }

    // "QuillmarkPDFAttachments", "Quillmark Temp PDF Attachments",
    // "QMPDFAttachmentTemporaryStorageLocationMetadataKey",
    // "pdfAttachmentStorageURL".
    static const QMAttachmentStorageNames& storageNames();
    static QUrl directoryStorageURLForManagedContext(platform::ManagedObjectContext& context);
    // `type` ("" when unset or not usable in a file name).
    QString fileExtension() override;
    // "<PDF folder>/<digest>.<fileExtension>".
    QUrl dataURLForMD5(const QString& digest) override;

    static QMPDFAttachment* existingPDFAttachmentWithIdentifier(const QString& identifier,
                                                                platform::ManagedObjectContext& context);
};
