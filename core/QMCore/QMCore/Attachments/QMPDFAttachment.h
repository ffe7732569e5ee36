#pragma once
// A stored "PDFAttachment" record.

#include "_QMPDFAttachment.h"

#include "QMCore/Attachments/QMAttachmentStorage.h"

class QMPDFAttachment : public _QMPDFAttachment {
public:
    QString momentType() override { return QStringLiteral("pdfAttachment"); }

    // "QuillmarkPDFAttachments", "Quillmark Temp PDF Attachments",
    // "QMPDFAttachmentTemporaryStorageLocationMetadataKey",
    // "pdfAttachmentStorageURL".
    static const QMAttachmentStorageNames& storageNames();
    static QUrl directoryStorageURLForManagedContext(platform::ManagedObjectContext& context);
    // `type` ("" when unset or not usable in a file name).
    QString fileExtension();
    // "<PDF folder>/<digest>.<fileExtension>".
    QUrl dataURLForMD5(const QString& digest) override;

    static QMPDFAttachment* existingPDFAttachmentWithIdentifier(const QString& identifier,
                                                                platform::ManagedObjectContext& context);
};
