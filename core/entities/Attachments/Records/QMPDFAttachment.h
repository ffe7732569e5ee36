#pragma once
// A stored "PDFAttachment" record: a PDF document attached to an entry,
// kept in the PDF folder under the digest of its bytes. Every call runs on
// the queue of the attachment's context (QMPDFAttachmentImport.cpp).

#include "qmcoreentities_export.h"
#include "_QMPDFAttachment.h"

#include "core/entities/Attachments/QMAttachmentStorage.h"
#include "core/foundation/Types/QMTypeIdentifiers.h"

#include <QByteArray>
#include <QSize>
#include <QStringList>
#include <QUrl>

#include <cstdint>
#include <optional>

// The largest PDF file taken in, in bytes.
inline constexpr std::int64_t QMPDFAttachmentMaximumFileSize = 250'000'000;
// The edge of the square the first page is fitted into for the thumbnail.
inline constexpr int QMPDFAttachmentThumbnailDimension = 500;

class QMCOREENTITIES_EXPORT QMPDFAttachment : public _QMPDFAttachment {
public:
    QString momentType() override { return QStringLiteral("pdfAttachment"); }
    QMAttachmentType attachmentType() override { return QMAttachmentType::pdfAttachment; }
    QString utiType() override { return UTTypePDF; }
    // "application/pdf", whatever `type` holds.
    QString contentType() override { return QStringLiteral("application/pdf"); }
    static QStringList acceptableTypeIdentifiers() { return { UTTypePDF }; }

    // "QuillmarkPDFAttachments", "Quillmark Temp PDF Attachments",
    // "QMPDFAttachmentTemporaryStorageLocationMetadataKey",
    // "pdfAttachmentStorageURL".
    static const QMAttachmentStorageNames& storageNames();
    static QUrl directoryStorageURLForManagedContext(platform::ManagedObjectContext& context);
    // `type` ("" when unset or not usable in a file name).
    QString fileExtension() override;
    // "<PDF folder>/<digest>.<fileExtension>".
    QUrl dataURLForMD5(const QString& digest) override;

    // The attachment's JSON map with "pdfName" as a string.
    QMJSONProps jsonProps() const override;

    // ---- Import ----

    // Takes `bytes` in as the document: md5 and type ("pdf") are set first,
    // then the bytes go to the digest-named file through a temporary file;
    // then finishImport(). A failed write (or no storage location) is logged
    // as "Error writing data to data url for PDFAttachment: <description>"
    // and returned; md5 and type stay set and hasData keeps its value.
    QMStatus importPDFAttachmentData(const QByteArray& bytes);
    QMStatus importData(const QByteArray& bytes) override { return importPDFAttachmentData(bytes); }
    // Takes the file at `url` in: its digest (read in blocks) becomes md5,
    // a ".pdf" name (any case) sets an unset type to "pdf", and the file is
    // copied into the storage unless it already lies there (a file of the
    // same digest already there is shared). Then finishImport() and the
    // completion with none. An unreadable source, no storage location or a
    // failed copy reports the failed-import event and gives the completion
    // the error; hasData keeps its value. The completion runs before this
    // returns.
    void importDataFromURL(const QUrl& url, std::function<void(std::optional<QMError>)> completion) override;
    using QMAttachment::importDataFromURL;
    // Records size, first-page thumbnail (when one can be drawn), logs,
    // reports the successful-import event and sets hasData. Nothing without
    // a data URL.
    void finishImport();
    // The finishing step on the attachment's own file; `url` is not used.
    void processFileDataFromJSONImport(const QUrl& url);
    // Sets pdfName to `name` unchanged.
    void addFileNameFrom(const QString& name) { setPdfName(name); }

    // The first page fitted into `size` and drawn as a JPEG of quality 90;
    // none when the file is no readable PDF or has no pages.
    static std::optional<QByteArray> firstPageThumbnailData(const QUrl& url, QSize size);

    // ---- Size limit ----

    // The file's size in bytes; 0 when it cannot be read.
    static std::int64_t fileSizeOf(const QUrl& url);
    // At most QMPDFAttachmentMaximumFileSize bytes (an unreadable size is 0).
    static bool pdfIsWithinSizeLimit(const QUrl& url);

    // ---- Lookup ----

    using QMAttachment::momentURLWithIdentifier;
    // "quillmark-moment:/pdfAttachment/<identifier>".
    static QUrl momentURLWithIdentifier(const QString& identifier);
    static QMPDFAttachment* existingPDFAttachmentWithIdentifier(
        const QString& identifier, platform::ManagedObjectContext& context);
    static QMPDFAttachment* existingPDFAttachmentFromMomentURL(
        const QUrl& momentURL, platform::ManagedObjectContext& context);

    // ---- Pasteboard ----

    // The moment URL's text for QuillmarkMomentURL_UTI; for UTTypeFileURL
    // the text of a copy named "<pdfName>.pdf" in the "Exports" folder of
    // the private temporary root, written afresh on every call, or of the
    // stored file itself without pdfName (or when the copy fails); none for
    // other types or without a data URL.
    std::optional<QString> pasteboardPropertyListForType(const QString& type);
};
