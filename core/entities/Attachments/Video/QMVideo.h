#pragma once
// A stored "Video" record.

#include "qmcoreentities_export.h"
#include "_QMVideo.h"

#include "core/entities/Attachments/QMAttachmentStorage.h"
#include "core/foundation/Types/QMTypeIdentifiers.h"

#include <QSizeF>

#include <functional>
#include <optional>

class QMCOREENTITIES_EXPORT QMVideo : public _QMVideo {
public:
    QString momentType() override { return QStringLiteral("video"); }
    QMAttachmentType attachmentType() override { return QMAttachmentType::video; }
    QString utiType() override { return UTTypeMovie; }

    // "QuillmarkVideos", "Quillmark Temp Videos",
    // "QMVideoTemporaryStorageLocationMetadataKey", "videoStorageURL".
    static const QMAttachmentStorageNames& storageNames();
    static QUrl directoryStorageURLForManagedContext(platform::ManagedObjectContext& context);
    // `type` when set, not empty and usable in a file name, else "mov".
    QString fileExtension() override;
    // "video/<fileExtension>".
    QString contentType() override { return QStringLiteral("video/") + fileExtension(); }
    // "<video folder>/<digest>.<fileExtension>".
    QUrl dataURLForMD5(const QString& digest) override;

    // (width, height).
    QSizeF size() override { return QSizeF(widthValue(), heightValue()); }

    // ---- Length limit (QMVideoImport.cpp): videoMaxLengthSeconds of the
    // shared preferences, read at every test; -1 means no limit.

    // Whether whole `seconds` are within the limit.
    static bool videoLengthPermitted(qint64 seconds);
    // The same for a duration, cut toward zero (60.9 seconds count as 60).
    static bool videoLengthPermittedForDuration(double seconds);
    // The same for the file at `url`; a file whose duration cannot be read
    // is left to the import to refuse.
    static bool videoLengthPermittedFrom(const QUrl& url);

    // ---- Import (QMVideoImport.cpp). Call on the video's context queue.

    // Copies the movie at `url` into the file named by its digest (the
    // source stays) and processes it; `type` becomes "mp4" or "mov" from the
    // extension when unset. A video over the length limit fails with
    // QMErrorDomain 14 and changes nothing. A thumbnail is made unless the
    // video's entry was created by someone else. `completion` runs before
    // this returns.
    void importDataFromURL(const QUrl& url, std::function<void(std::optional<QMError>)> completion) override;
    using QMAttachment::importDataFromURL;
    // importVideoData(data, true).
    QMStatus importData(const QByteArray& data) override;
    // Stores movie bytes under their digest with `type` "mp4", then checks
    // the length (QMErrorDomain 14, the file stays, hasData unchanged) and
    // processes it. A failed write leaves hasData as it was.
    QMStatus importVideoData(const QByteArray& data, bool overrideThumbnailCreation = true);
    // Fills the attributes from the data file, starts the thumbnail when
    // `overrideThumbnailCreation`, and sets hasData (cleared in
    // create-missing-media mode, where the shared file stays).
    QMStatus processExistingData(bool overrideThumbnailCreation);
    // The file is already at dataURL(); processes it, logging a failure.
    void processFileDataFromJSONImportWithURL(const QUrl& url);
    // The last step of a video export: `type` becomes `fileType` (none
    // unsets it) and the file at `url` is imported. On failure the video is
    // deleted from its context (unless `keepOnFailure`: an entry's text
    // already names it) and `callback` gets none and the error at once; on
    // success the place details of its location are completed and
    // `callback` gets the video on the main queue.
    void processVideo(const QUrl& url, const std::optional<QString>& fileType,
        std::function<void(QMVideo* video, std::optional<QMError> error)> callback, bool keepOnFailure = false);
    // date, fileSize, duration, width and height from the data file where
    // they are missing (QMVideoAttributes.cpp).
    void importAttributesFromDataFile();

    // ---- Thumbnail (QMVideoThumbnail.cpp).

    // When the video has no thumbnail, or one whose hasThumbnailData is NO
    // (not unset), makes one from the frame at time zero bounded by
    // 500 × 500 through the shared cover generator and sets it on the
    // context's queue; `completion` (may be empty) runs exactly once
    // afterwards, also when nothing is made. Not saved here.
    void generateThumbnailIfNeeded(std::function<void()> completion = {});

    static QMVideo* existingVideoWithIdentifier(const QString& identifier, platform::ManagedObjectContext& context);
    // A video of that photo-library identifier still lacking its movie: the
    // only match, else the first one not yet saved, else the first; null for
    // none or a failed fetch (QMVideoLookup.cpp).
    static QMVideo* existingVideoNeedingDataWithLocalIdentifier(
        const QString& localIdentifier, platform::ManagedObjectContext& context);
    // Videos that belong to an entry.
    static platform::FetchRequest fetchRequestForAllUsedVideos();
};
