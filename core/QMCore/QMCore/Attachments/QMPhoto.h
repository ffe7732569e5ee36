#pragma once
// A stored "Photo" record.

#include "_QMPhoto.h"

#include "QMCore/Attachments/QMAttachmentStorage.h"

#include <QUrl>

#include <functional>

class QMJournalEntryFile;

class QMPhoto : public _QMPhoto {
public:
    QString momentType() override { return QStringLiteral("image"); }
    QMAttachmentType attachmentType() override { return QMAttachmentType::image; }

    // "QuillmarkPhotos", "Quillmark Temp Photos",
    // "QMPhotoTemporaryStorageLocationMetadataKey", "photoStorageURL".
    static const QMAttachmentStorageNames& storageNames();
    static QUrl directoryStorageURLForManagedContext(platform::ManagedObjectContext& context);
    // The photo folder of the photo's context.
    QUrl directoryStorageURL();
    // "jpeg" when `type` is unset, empty or "jpg"; else `type`.
    QString fileExtension() override;
    // "<photo folder>/<digest>.<extension>"; empty unless the digest is 32
    // lower-case hexadecimal digits. An extension that cannot form a file
    // name logs a warning and falls back to "jpeg".
    QUrl dataURLForMD5(const QString& digest) override;
    // The same for the base name `filename`, a digest or (for files of older
    // photos) an attachment identifier; empty for any other name.
    QUrl dataURLForFilename(const QString& filename);

    // Photos matching `predicate`, by entry.creationDate (descending when
    // `newestFirst`), then orderInEntry.
    static platform::FetchRequest fetchRequestForPredicate(const std::optional<platform::Predicate>& predicate,
                                                           bool newestFirst);
    static QMPhoto* existingPhotoWithIdentifier(const QString& identifier, platform::ManagedObjectContext& context);

    using EmbeddedPhotoBlock = std::function<void(qsizetype location, qsizetype length, const QUrl& url, QMPhoto* photo)>;
    // Each image embed of `text` in order, with the photo it names in
    // `context` (null without a context or when it does not resolve).
    static void enumerateEmbeddedPhotosInEntryText(const QString& text, platform::ManagedObjectContext* context,
                                                   const EmbeddedPhotoBlock& block);
    // The same, resolving by identifier, kind and entry identifier first,
    // then by moment URL.
    static void enumerateEmbeddedPhotosInEntryText(const QString& text, const QString& entryID,
                                                   platform::ManagedObjectContext* context,
                                                   const EmbeddedPhotoBlock& block);
    // A photo for the legacy file's photo, or null when it has none.
    static QMPhoto* photoFromEntryFile(const QMJournalEntryFile& file, platform::ManagedObjectContext& context);
};
