#pragma once
// A stored "Attachment" record: the abstract kind of photos, audio
// recordings, videos and PDF documents of entries. Every call runs on the
// queue of the attachment's context.

#include "qmcoreentities_export.h"
#include "_QMAttachment.h"

#include "core/entities/Attachments/Records/QMSyncAttachmentIdentifier.h"
#include "core/foundation/Scheduling/QMClock.h"
#include "core/model/Store/QMEntryNotificationNames.h"

#include "platform/foundation/QMError.h"

#include "core/entities/Attachments/Import/QMAttachmentContents.h"
#include "core/entities/Attachments/Records/QMAttachmentType.h"
#include "core/model/ManagedObjects/QMJSONPropTable.h"
#include "core/entities/Places/Positioning/QMLocationFix.h"

#include <QByteArray>
#include <QDateTime>
#include <QSizeF>
#include <QUrl>

#include "platform/text/TextRange.h"

#include <QStringList>

#include <functional>
#include <optional>

namespace platform {
class ManagedObjectContext;
struct PhotoAsset;
}

class QMEmbeddedURLFinder;

// The pasteboard type under which an attachment travels as its moment URL.
inline const QString QuillmarkMomentURL_UTI = QStringLiteral("com.fernwright.quillmark.moment.url");

class QMEntry;
class QMJournal;
class QMPhotoThumbnail;

class QMCOREENTITIES_EXPORT QMAttachment : public _QMAttachment {
public:
    // ---- Kind, file description and import (QMAttachmentDescription.cpp,
    // QMAttachmentCreation.cpp); each media kind overrides what it answers
    // differently.

    // The kind; the base class has none and stops the process.
    virtual QMAttachmentType attachmentType();
    // The file name of dataURL(); none without a data URL.
    std::optional<QString> fileName();
    // `type`, or "" when unset.
    virtual QString fileExtension();
    // The MIME type of fileExtension(); "application/octet-stream" (and a
    // warning) when unknown.
    virtual QString contentType();
    // The uniform type identifier of the kind; "" for the base class.
    virtual QString utiType();
    // The file's bytes when hasData is set and the file reads; none else.
    std::optional<QByteArray> data();
    // (width, height) in pixels.
    virtual QSizeF size();

    // Hands the file at `url` to the kind's import; `completion` gets the
    // error or none, possibly later. The base class does nothing and never
    // calls `completion`.
    virtual void importDataFromURL(const QUrl& url, std::function<void(std::optional<QMError>)> completion);
    // The same, failing with an error the import reported before returning.
    QMStatus importDataFromURL(const QUrl& url);
    // Takes `data` in as the attachment's file through the kind's import;
    // the base class stops the process ("Attempt to import data from an
    // unknown type").
    virtual QMStatus importData(const QByteArray& data);
    // A new photo or video for a photo-library asset (another media type
    // gives none and inserts nothing): named by the asset's identifier, its
    // missing date, pixel size and place taken from the asset, mediaSource
    // "photo-library"; the context is then saved if possible. The asset's
    // bytes are fetched later (QMAttachmentPhotoLibrary.cpp).
    static QMAttachment* createVisualMediaAttachmentIfPossible(
        const platform::PhotoAsset& asset, platform::ManagedObjectContext& context);

    // ---- Creation, storage folders, location and weather
    // (QMAttachmentCreation.cpp, QMAttachmentLocation.cpp). Creation inserts
    // an unsaved attachment and reads no file: the caller imports the data.

    // The kind the file's extension stands for (movie, audio, image, PDF):
    // a photo, a video, an audio titled with the file's base name (at most
    // 50 characters) or a PDF named with it. None for another or no
    // extension.
    static QMAttachment* createFromURL(const QUrl& url, platform::ManagedObjectContext& context);
    // The kind of the type identifier, plain; none for another type.
    static QMAttachment* createFromData(
        const QByteArray& data, const QString& type, platform::ManagedObjectContext& context);
    // An attachment for every file of `contents` that createFromURL takes,
    // in order, with its file; bytes and assets are left out.
    static QList<QPair<QMAttachment*, QUrl>> attachmentsForURLContents(
        const std::vector<QMAttachmentContentsRef>& contents, platform::ManagedObjectContext& context);
    // The storage folder of a moment type ("image", "audio", "video",
    // "pdfAttachment"); none for another type.
    static std::optional<QUrl> directoryStorageURL(platform::ManagedObjectContext& context, const QString& momentType);
    // The attachment's location from a fix: a record with the time zone of
    // its coordinate (the device's zone when none is found), or none.
    void assignLocation(const std::optional<QMLocationFix>& fix);
    // Completes a location without place details by reverse geocoding; a
    // detailed place found replaces it, and when both places carry a zone
    // the attachment's date moves to the new zone keeping its wall-clock
    // time. `completion` runs afterwards on the context's queue; an
    // attachment that left its context gets none.
    void fetchLocationMetadata(std::function<void()> completion);
    // The weather at the attachment's place and date (not stored), or none
    // at once without date, place or coordinates, or on failure.
    void fetchWeatherAtCurrentLocation(std::function<void(QMDetachedObject weather)> completion);

    // date (the container's creation time), fileSize, duration, height and
    // width of the movie or recording at `file`, each only where it is
    // missing, and the place the file states, whenever it states one
    // (QMVideoAttributes.cpp).
    void importAttributesIfNeededFromAsset(const QUrl& file);

    // ---- Batch import of handed-over files (Entries/Media/QMAttachmentBatchImport.cpp).

    using AttachmentFilePairs = QList<QPair<QMAttachment*, QUrl>>;
    // The files the attachment filter permits for `existingEntry` (its
    // journal's type and its photos and videos counted; none: a standard
    // journal and no media) become attachments of `context`, not attached
    // to an entry and not saved, with the attributes their files give; a
    // video excluded as too long is replaced by a photo of its first frame
    // (a PNG in a new temporary folder). Each file is handed over as the
    // attachment's pending media. `completion` gets the pairs, in order,
    // exactly once on the main queue. Call on the context's queue.
    static void createAttachmentsFromFilteredContentsWithPendingData(const QList<QUrl>& urls, QMEntry* existingEntry,
        platform::ManagedObjectContext& context, std::function<void(AttachmentFilePairs)> completion);
    // A video with a data file within the length rule, a PDF of at most
    // 250,000,000 bytes (an unreadable size counts as 0); anything else.
    static bool attachmentSizePermitted(QMAttachment* attachment);

    // ---- Pending media (QMAttachmentPendingMedia.cpp): the hand-over of a
    // file to the process that imports it later.

    // Copies the file into the pending-media folder as
    // "<identifier>.<extension>" (never replacing a file there) and takes
    // the file's name as the display name of a photo, audio or PDF. Returns
    // the copy, or the failure (logged; the display name is still taken).
    // An attachment without identifier or folder copies nothing.
    QMResult<QUrl> addPendingMediaAtURL(const QUrl& url);
    // Deletes the pending files "<identifier>.<extension>" (and a file named
    // by the bare identifier); never those of an identifier it begins.
    void removePendingMedia();

    struct PendingMediaPassOptions {
        // The clock that ages files no attachment claims (tests).
        std::function<QDateTime()> now;
        // Runs on the pass's queue once the pass has ended.
        std::function<void()> ended;
    };
    // Queues a pass over the pending-media folder on the serial queue
    // "pendingMediaProcessingQueue" and returns at once; passes run one
    // after another. Each file goes into the attachment its name carries
    // (a video through the video processor) and is deleted once imported; a
    // failed import keeps it for the next pass. A file that names no
    // attachment is deleted when it was added more than 604,800 s ago (its
    // birth time, else its modification time). Touched entries get a new
    // change identifier; the pass's private context of the shared store
    // stack is then saved (QMAttachmentPendingMediaPass.cpp).
    static void processPendingMedia(PendingMediaPassOptions options = {});

    // Brings the photo-library identifiers of the attachments with these
    // local identifiers (all when none) in step, then imports the
    // full-resolution media they lack, on a global queue; `completion`
    // (optional) runs there afterwards. Without read access to the library
    // it logs why and answers false at once, starting nothing
    // (QMAttachmentPhotoLibraryRefresh.cpp).
    static bool updateAppleMediaIdentifiersAndImportDataIfPossible(
        const std::optional<QStringList>& localIdentifiers = std::nullopt, std::function<void()> completion = {});

    // The data file of the attachment: dataURLForMD5(md5).
    QUrl dataURL();
    // The file in the kind's storage folder named by `digest`; empty for a
    // digest that is not 32 lower-case hexadecimal digits, without a
    // context, or for an attachment of no concrete kind.
    virtual QUrl dataURLForMD5(const QString& digest);
    // Takes `bytes` in as the attachment's data: the file named by their
    // digest is written (or shared when it already holds them), then md5,
    // fileSize and hasData are set. On failure (no bytes, no folder, a failed
    // write) nothing of the attachment changes, so hasData keeps its value
    // (an unset one counts as NO), and the error is logged and returned:
    // QMErrorDomain 18 for no bytes, else the file error.
    QMStatus importDataBytes(const QByteArray& bytes);
    // Replaces a thumbnail wider or taller than MaxThumbnailDimension by one
    // scaled from its own bytes (when the attachment has a context and the
    // old thumbnail's bytes are readable), then saves if possible. Returns
    // the attachment's thumbnail afterwards (the new, the old or none).
    QMPhotoThumbnail* resizeOversizedThumbnailIfNeeded();

    // Records, without change notifications, the entity name, the host name,
    // this device's identifier and a new identifier (32 upper-case
    // hexadecimal digits) (QMAttachmentInsertion.cpp).
    void awakeFromInsert() override;

    // Whether saving this attachment must give its entry a new change
    // identifier, so sync uploads the entry again: not in a context making
    // automated changes, not being deleted, md5 and entry set, some change
    // beyond bookkeeping keys (appleLocalIdentifier, hasData, orderInEntry,
    // lastMediaMatchAttemptDate, lastAppleIdentifierUpdateErrorDate), and
    // the entry's changeID not changed already (QMAttachmentChangeID.cpp).
    bool needsChangeIDUpdate();
    // Renews the entry's change identifier when needsChangeIDUpdate().
    void willSave() override;

    // Attribute names as JSON keys: strings, numbers, favorite (always,
    // false when unset), the two dates, and the location (QMAttachmentJSON.cpp).
    // A JSON import takes in attributes only; the kinds take in data files.
    QMJSONProps jsonProps() const override;

    // "hasData == NO || hasData == NULL": an unset flag counts as NO.
    static platform::Predicate predicateForAttachmentsMissingFullResolutionData();
    // The photo-library asset `localIdentifier`, still missing its data.
    static platform::Predicate predicateForAttachmentsNeedingDataWithLocalIdentifier(const QString& localIdentifier);
    // Photos and videos, by qm_entityName.
    static platform::Predicate predicateForPhotoOrVideo();
    // Everything but audio recordings: photos, videos and PDFs.
    static platform::Predicate predicateForVisualMedia();
    // "hasData == YES".
    static platform::Predicate predicateForAttachmentsWithFullResolutionData();
    // "md5 == nil".
    static platform::Predicate predicateForMissingMD5();
    // Attachments of an entry in one of the journals; without a list those
    // of any entry, with an empty list none.
    static platform::Predicate predicateForInAnyJournal(
        const std::optional<QList<platform::ManagedObjectID>>& journals);
    // A predicate over entries taken through the attachment's entry.
    static platform::Predicate predicateForEntryPredicate(const platform::Predicate& entryPredicate);
    // Photos, videos and PDFs of an entry that show the photo-library asset
    // `localIdentifier`, or whose media date is exactly `creationDate`;
    // `excludeTrashed` leaves out entries of the Trash. 0 for a failed count
    // (QMAttachmentVisualMediaCounts.cpp).
    static qint64 countOfVisualMediaMatchingLocalIdentifier(
        const QString& localIdentifier, bool excludeTrashed, platform::ManagedObjectContext& context);
    static qint64 countOfVisualMedia(
        const QDateTime& creationDate, platform::ManagedObjectContext& context, bool excludeTrashed);
    // The entry carries every tag (an empty list: every attachment).
    static platform::Predicate predicateForHasAllTags(const QList<platform::ManagedObjectID>& tags);
    // The entry carries one of the tags.
    static platform::Predicate predicateForHasAnyTagInSet(const QList<platform::ManagedObjectID>& tags);
    // The entry carries none of the tags (an empty list: every attachment).
    static platform::Predicate predicateForHasNoneTags(const QList<platform::ManagedObjectID>& tags);
    // Attachments of entries other than these.
    static platform::Predicate predicateForExcludedEntries(const QList<platform::ManagedObjectID>& entries);

    // Attachments of the journal's entries ("entry.journal == journal").
    static platform::FetchRequest fetchRequestForJournal(QMJournal* journal);

    // "image", "audio", "video" or "pdfAttachment" by entity; "" for an
    // attachment of no concrete kind.
    virtual QString momentType();
    // The moment URL of the identifier ("(missing)" without one) and kind.
    QUrl momentURL();
    // "quillmark-moment://<identifier>" for "image", else
    // "quillmark-moment:/<type>/<identifier>"; the identifier is one
    // percent-encoded host or path component, whatever it holds (an image
    // identifier that cannot be a host takes the path form). `momentType`
    // must not be empty (QMAttachmentIdentity.cpp).
    static QUrl momentURLWithIdentifier(const QString& identifier, const QString& momentType);
    // Journal sync identifier, entry uuid and identifier; none when any of
    // them is missing.
    std::optional<QMSyncAttachmentIdentifier> syncIdentifier();
    // The entity name of a moment kind; "" for another kind.
    static QString entityNameForMomentType(const QString& momentType);

    // A location or thumbnail of no context is taken into the attachment's
    // context, unless the current one is live with equal values
    // (QMAttachmentRelationships.cpp).
    void setLocation(QMLocation* value) override;
    void setThumbnail(QMPhotoThumbnail* value) override;
    // mediaSource names a running import only: undo, redo and refresh
    // clear it.
    void awakeFromSnapshotEvents(unsigned events) override;

    // {QuillmarkMomentURL_UTI}.
    static QStringList readableTypesForPasteboard();
    // {QuillmarkMomentURL_UTI, QMPasteboardTypeFileURL}, for every attachment.
    QStringList writableTypesForPasteboard() const;
    // The moment URL's absolute string, the data file's URL string (none
    // without a data URL), or none for any other type.
    std::optional<QString> pasteboardPropertyListForType(const QString& type);
    // The existing attachment in the shared stack's main context that the
    // pasted moment URL (UTF-8 text) names; null for another type, no
    // shared stack or no such attachment. Never makes a new one. Call on
    // the main queue (QMAttachmentPasteboard.cpp).
    static QMAttachment* attachmentWithPasteboardPropertyList(const QByteArray& data, const QString& type);

    // A new identifier. When there was one before, the pending media files
    // of the old one take the new name, an attachment without data gets a
    // download request for the server's file of the old identity, and
    // QMAttachmentDidChangeIdentifierNotification is posted synchronously
    // with both identifiers (QMAttachmentIdentity.cpp).
    void generateNewIdentifier();
    // Renames the files "<from>.<extension>" of the pending-media folder to
    // "<to>.<extension>". Only files whose whole name before the extension
    // is `from` move: an identifier that begins another's never takes its
    // files. Stops at the first failure (logged); nothing without a
    // context or a store file.
    void renamePendingMedia(const QString& from, const QString& to);
    // A copy in the same context with a new identifier and copies of its
    // place and thumbnail; not attached to an entry.
    QMAttachment* deepCopyAttachment();

    // The attachment of `entityName` with `identifier` in `context`; null for
    // none (a failed fetch is logged).
    static QMAttachment* existingAttachmentOfEntity(
        const QString& entityName, const QString& identifier, platform::ManagedObjectContext& context);
    // The attachment of any kind with `identifier`: of several, the first
    // inserted since the last save, else the first fetched; null for none or
    // a failed fetch (logged).
    static QMAttachment* existingAttachmentWithIdentifier(
        const QString& identifier, platform::ManagedObjectContext& context);

    // The attachment of any kind with `identifier` in the entry whose uuid is
    // `entryID`; the first match, null for none or a failed fetch.
    static QMAttachment* existingAttachmentWithIdentifier(
        const QString& identifier, const QString& entryID, platform::ManagedObjectContext& context);

    // The attachments with these identifiers, in the order asked, skipping
    // unknown ones and repeating repeated ones; empty for a failed fetch
    // (QMAttachmentIdentifierLookup.cpp).
    static QList<QMAttachment*> existingAttachments(
        const QStringList& identifiers, platform::ManagedObjectContext& context);
    // The first attachment of that photo-library identifier in the entry
    // whose uuid is `entryID`; null for none or a failed fetch.
    static QMAttachment* existingAttachmentWithAssetLocalIdentifier(
        const QString& localIdentifier, const QString& entryID, platform::ManagedObjectContext& context);
    // The attachment the sync service names: by identifier alone when both
    // journal and entry identifiers are empty, else by all three (the
    // entry's stored journal). Null for none or a failed fetch.
    static QMAttachment* fetchAttachment(
        const QMSyncAttachmentIdentifier& syncIdentifier, platform::ManagedObjectContext& context);

    // ---- Data on the server (QMAttachmentServerPresence.cpp) ----

    // The remote moment of the sync identifier has a file digest.
    bool dataIsPresentOnServer();
    // No data here, none on the server, and the entry older than the upload
    // grace period at `now` (604,800 s; the per-run switch
    // disableMediaUploadGracePeriod ends it early); false whenever the
    // server does not know the moment or a link is missing.
    bool isMissingDataOnServer(const QDateTime& now = QMClock::system()->now());
    // Of `attachments`, in order, those whose remote moment of the same
    // entry and journal has a file digest. Empty after logging a failed
    // fetch.
    static QList<QMAttachment*> downloadableAttachments(
        const QList<QMAttachment*>& attachments, platform::ManagedObjectContext& context);

    using EnumerateAttachmentsBlock = std::function<void(platform::TextRange, const QUrl&, QMAttachment*)>;
    // Every find of `finder` in `text`, in order, with the attachment it
    // names in `context`: by identifier, type and entry uuid first, then by
    // moment URL; null without a context or match. Synchronous.
    static void enumerateAttachments(const QString& text, QMEmbeddedURLFinder& finder,
        const std::optional<QString>& entryID, platform::ManagedObjectContext* context,
        const EnumerateAttachmentsBlock& block);
    // The same with a finder for exactly `types`; nothing for empty text.
    static void enumerateAttachmentsInMarkdownText(const QString& text, const QStringList& types,
        const std::optional<QString>& entryID, platform::ManagedObjectContext* context,
        const EnumerateAttachmentsBlock& block);
    // The identifier of every moment image in `text`, in order, repeats
    // included.
    static QStringList attachmentIDsEmbeddedInText(const QString& text);
};
