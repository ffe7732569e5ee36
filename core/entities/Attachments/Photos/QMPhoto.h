#pragma once
// A stored "Photo" record.

#include "qmcoreentities_export.h"
#include "_QMPhoto.h"

#include "core/entities/Attachments/QMAttachmentStorage.h"
#include "core/entities/Journals/QMErrorDomain.h"
#include "platform/foundation/QMError.h"

#include <QUrl>

#include <functional>

class QMEntry;
class QMJournal;
class QMJournalEntryFile;
class QMLocation;
struct QMImageLocation;
namespace platform {
struct PhotoAsset;
}

// A failed photo import: QMErrorDomain's QMPhotoImportError… codes.
// The largest GIF a photo takes in: 50 MiB.
inline constexpr qsizetype QMPhotoMaxGIFByteCount = 52428800;
// A thumbnail wider than this may stand in for a missing original.
inline constexpr int DefaultThumbnailDimension = 500;

// The file given to a photo's import holds no picture it can store.
enum QMPhotoProcessorErrorCode : int;
inline const QMErrorDomainOf<QMPhotoProcessorErrorCode> QMPhotoProcessorErrorDomain
    = QStringLiteral("QMCore.QMPhotoProcessorError");
enum QMPhotoProcessorErrorCode : int {
    QMPhotoProcessorErrorNoEntryImageData = 0,
};

class QMCOREENTITIES_EXPORT QMPhoto : public _QMPhoto {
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
    static platform::FetchRequest fetchRequestForPredicate(
        const std::optional<platform::Predicate>& predicate, bool newestFirst);
    static QMPhoto* existingPhotoWithIdentifier(const QString& identifier, platform::ManagedObjectContext& context);

    using EmbeddedPhotoBlock
        = std::function<void(qsizetype location, qsizetype length, const QUrl& url, QMPhoto* photo)>;
    // Each image embed of `text` in order, with the photo it names in
    // `context` (null without a context or when it does not resolve).
    static void enumerateEmbeddedPhotosInEntryText(
        const QString& text, platform::ManagedObjectContext* context, const EmbeddedPhotoBlock& block);
    // The same, resolving by identifier, kind and entry identifier first,
    // then by moment URL.
    static void enumerateEmbeddedPhotosInEntryText(const QString& text, const QString& entryID,
        platform::ManagedObjectContext* context, const EmbeddedPhotoBlock& block);
    // A photo for the legacy file's photo, or null when it has none.
    static QMPhoto* photoFromEntryFile(const QMJournalEntryFile& file, platform::ManagedObjectContext& context);

    // The attachment's JSON keys plus the camera values, filename and
    // isSketch; caption and sourceIdentifier stay local (QMPhotoJSON.cpp).
    QMJSONProps jsonProps() const override;

    // ---- Description (QMPhotoDescription.cpp)

    // public.jpeg for "jpeg"/"jpg", public.png, com.compuserve.gif,
    // public.data for "data" and an unset type; "" for any other type.
    QString utiType() override;
    // (width, height).
    QSizeF size() override;
    // The bytes of the data file; empty without one or when unreadable.
    QByteArray photoData();

    // ---- Taking bytes in (QMPhotoImport.cpp)

    // Sets type, pixel size (swapped for the turned orientations 5..8), md5
    // and fileSize, writes the digest-named file (shared when it holds these
    // bytes already), fills a missing location and date from the metadata,
    // applies the camera metadata unless `skipMetadata`, makes a thumbnail
    // when there is none and one should be made (on the processor's queue
    // when `async`), then sets hasData. Fails with QMErrorDomain 18 (no
    // bytes), 14 (a GIF over 50 MiB, nothing written), 17 (an image without
    // properties) or the write error; hasData is then left as it was.
    QMStatus importPhotoData(const QByteArray& data, bool skipMetadata = false, bool async = false);
    QMStatus importData(const QByteArray& data) override;
    // Copies the camera values of `data`'s metadata that are present with
    // the expected type.
    void importAttributesIfNeededFromData(const QByteArray& data);
    void applyPhotoMetadata(const QVariantMap& metadata);
    // A new location record in `context` for a position read from a picture.
    static QMLocation* locationFromImageLocation(const QMImageLocation& fix, platform::ManagedObjectContext& context);
    // An unset date and location from the image file, then its camera values.
    void importAttributesIfNeededFromImageFile(const QUrl& fileURL);
    // True without an entry or for an entry never synced; else whether the
    // entry's creator is this user.
    bool shouldGenerateThumbnail();

    // ---- Other operations (QMPhotoOperations.cpp)

    // A new photo in `context` holding the entry image data of the file;
    // null when the file gives none or the import fails.
    static QMPhoto* photoFromURL(const QUrl& url, platform::ManagedObjectContext& context);
    // The file of a JSON import, taken in without camera values and with a
    // thumbnail made off the caller's thread.
    void processFileDataFromJSONImportWithURL(const QUrl& url);
    // The preferred extension of the bytes' image type; "jpeg" for bytes of
    // no known image type.
    static QString extensionForImageData(const QByteArray& data);
    // Every stored attribute of `other` but identifier and orderInEntry, then
    // other's data when readable (a failed import is logged).
    void updateWithNewPhoto(QMPhoto& other);
    void migrateToNewIdentifier(const QString& identifier);
    QString globalIdentifier() { return identifier(); }
    // "![](<moment URL>)".
    QString embeddableEntryString();
    // The photos of that photo-library identifier without data; none (not an
    // empty list) when there are none.
    static std::optional<QList<QMPhoto*>> existingPhotosNeedingDataWithLocalIdentifier(
        const QString& localIdentifier, platform::ManagedObjectContext& context);
    // The only one, else the first not yet saved, else the first; null for none.
    static QMPhoto* existingPhotoNeedingDataWithLocalIdentifier(
        const QString& localIdentifier, platform::ManagedObjectContext& context);
    // `text` without its embedded photo links (a link alone between white
    // space or the ends); none for none.
    static std::optional<QString> entryTextByStrippingEmbeddedPhotos(const std::optional<QString>& text);

    // ---- Predicates (QMPhotoPredicates.cpp)

    // Photos of an entry (in one of `journals` when given; none for an empty
    // list) that are not drawings / only drawings.
    static platform::Predicate predicateForInAnyJournalExcludingDrawings(
        const std::optional<QList<QMJournal*>>& journals);
    static platform::Predicate predicateForInAnyJournalDrawingsOnly(const std::optional<QList<QMJournal*>>& journals);
    // Entries created from `start` (inclusive) to `end` (exclusive); an
    // invalid or distant bound is left out.
    static platform::Predicate predicateForBetweenStartDate(const QDateTime& start, const QDateTime& end);
    static platform::Predicate predicateForExcludedEntries(const QList<QMEntry*>& entries);
    static platform::Predicate predicateForPhotosWithFullResolutionData();
    static platform::Predicate predicateForPhotosMissingThumbnailData();
    static platform::Predicate predicateForPhotosMissingFullResolutionData();
    // Photos used by no entry and no book cover / by one of them.
    static platform::FetchRequest fetchRequestForAllUnusedPhotos();
    static platform::FetchRequest fetchRequestForAllUsedPhotos();
    static platform::FetchRequest fetchRequestForAllPhotosWithoutData();

    // ---- Files and assets (QMPhotoFileImport.cpp)

    // Imports the entry image data of the file (QMPhotoProcessorError 0 when
    // there is none); an import without a date takes the file's creation
    // (else modification) time. `completion` runs once, before returning.
    void importDataFromURL(const QUrl& url, std::function<void(std::optional<QMError>)> completion) override;
    using QMAttachment::importDataFromURL;
    // A new photo naming the asset in sourceIdentifier and
    // appleLocalIdentifier; nothing else set, nothing saved.
    static QMPhoto* insertInContextWithAsset(
        platform::ManagedObjectContext& context, const platform::PhotoAsset& asset);
    // A new photo for the asset filled with `photoData`, saved; on failure
    // the photo is deleted again. Runs on the context's queue, as does
    // `completion`.
    static void createPhotoAndImportPhotoData(const platform::PhotoAsset& asset, const QByteArray& photoData,
        platform::ManagedObjectContext& context, std::function<void(QMPhoto*, std::optional<QMError>)> completion);
    // A photo without data whose thumbnail is wider than
    // DefaultThumbnailDimension, and which the server holds no file for,
    // takes the thumbnail's bytes as its original. True when started.
    bool attemptRecoveryByAdoptingThumbnailAsOriginalIfPossible();
    // Whether the server can still supply the picture of a photo that lacks
    // its data: true with data, without a thumbnail or with thumbnail data,
    // else when a remote moment of this identifier names both digests.
    bool remotePhotoExistsForPhotoMissingData();
};
