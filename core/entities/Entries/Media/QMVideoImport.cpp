// Taking movie files and bytes in as a video's data file, within the
// length limit, and the processing every import ends with.

#include "core/entities/Attachments/Import/QMAttachmentImportTracking.h"
#include "core/entities/Attachments/QMDigestNamedFiles.h"
#include "core/entities/Attachments/Video/QMVideo.h"

#include "core/foundation/Support/QMMD5.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/foundation/Preferences/QMPrefs.h"
#include "core/foundation/Preferences/QMTempPrefs.h"
#include "core/model/Store/QMContextSaving.h"
#include "core/foundation/Scheduling/QMOnceCallback.h"

#include "platform/av/AVEngine.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/objectstore/context/ManagedObjectContext.h"
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cmath>

namespace {

QMError videoTooLongError()
{
    return QMError::withDescription(
        QMErrorDomain, QMVideoTooLongError, QStringLiteral("The video is longer than allowed."));
}

void callVideoCompletion(const std::function<void(std::optional<QMError>)>& completion, std::optional<QMError> error)
{
    if (completion)
        completion(std::move(error));
}

} // namespace

// A limit of -1 means no limit. The limit itself is allowed: with 60, a video of 60 seconds passes
// and one of 61 does not.
bool QMVideo::videoLengthPermitted(qint64 seconds)
{
    const qint64 limit = QMPrefs::shared().videoMaxLengthSeconds();
    return limit == -1 || limit >= seconds;
}

bool QMVideo::videoLengthPermittedForDuration(double seconds)
{
    // NaN and infinity are refused even when there is no limit, because converting them to an
    // integer is undefined.
    if (!std::isfinite(seconds))
        return false;
    // Part seconds are dropped in the user's favour: with a limit of 60, a length of 60.9 passes
    // and 61.0 does not.
    return videoLengthPermitted(qint64(std::trunc(seconds)));
}

bool QMVideo::videoLengthPermittedFrom(const QUrl& url)
{
    const QMResult<platform::av::MediaInfo> info = platform::av::engine().readMediaInfo(url.toLocalFile());
    // An unreadable file is let through here, so that the import step that opens it can report the
    // real cause instead of a wrong length.
    if (!info)
        return true;
    return videoLengthPermittedForDuration(info->durationSeconds);
}

// Calls the completion exactly once on every path and before returning. processVideo() depends on
// that. The length is checked first, so a video that is too long leaves this object unchanged.
void QMVideo::importDataFromURL(const QUrl& url, std::function<void(std::optional<QMError>)> completion)
{
    if (!videoLengthPermittedFrom(url)) {
        callVideoCompletion(completion, videoTooLongError());
        return;
    }
    const QString sourcePath = url.toLocalFile();
    QFile source(sourcePath);
    if (!source.open(QIODevice::ReadOnly)) {
        QMTrackAttachmentImport(QMAttachmentType::video, false);
        // A file that exists but cannot be opened is reported as access denied, otherwise as not
        // found.
        callVideoCompletion(completion, QMError::fromErrno(source.exists() ? EACCES : ENOENT, sourcePath));
        return;
    }
    const QMResult<QString> digest = qm_MD5(source);
    source.close();
    if (!digest) {
        callVideoCompletion(completion, digest.error());
        return;
    }
    // A type set earlier is kept. Otherwise the extension decides, in any letter case, so
    // "CLIP.MOV" gives mov; an extension other than these two leaves the type empty.
    if (type().isEmpty()) {
        const QString extension = QFileInfo(url.path()).suffix().toLower();
        if (extension == QLatin1String("mp4") || extension == QLatin1String("mov"))
            setType(extension);
    }
    // Asks with the new digest directly, since md5 is not set until the copy has succeeded. A
    // failed copy thus leaves the old digest in place.
    const QUrl destination = dataURLForMD5(*digest);
    if (destination.isEmpty()) {
        callVideoCompletion(completion, QMError::fromErrno(ENOENT));
        return;
    }
    bool makeThumbnail = true;
    // A file already at its digest-named place is not copied, and its thumbnail is made whoever
    // created the entry. For a copied file the thumbnail is made only without an entry or when the
    // current user created it.
    if (destination.toString() != url.toString()) {
        if (const QMResult<bool> copied = QMCopyIntoDigestNamedFile(sourcePath, destination, *digest); !copied) {
            QMLogError("%@",
                QStringLiteral("Failed to copy video from ") + sourcePath + QStringLiteral(": ")
                    + copied.error().description());
            callVideoCompletion(completion, copied.error());
            return;
        }
        QMEntry* owner = entry();
        makeThumbnail = !owner || owner->creatorIsCurrentUser();
    }
    setMd5(*digest);
    const QMStatus processed = processExistingData(makeThumbnail);
    callVideoCompletion(completion, processed ? std::nullopt : std::optional<QMError>(processed.error()));
}

QMStatus QMVideo::importData(const QByteArray& data)
{
    return importVideoData(data, true);
}

QMStatus QMVideo::importVideoData(const QByteArray& data, bool overrideThumbnailCreation)
{
    // Bytes come from downloads and exports, which are MPEG-4.
    setType(QStringLiteral("mp4"));
    // Kept as an optional so that a flag never set can be put back as unset, not as false.
    const std::optional<bool> hadData = hasData();
    if (const QMStatus stored = importDataBytes(data); !stored)
        return stored;
    // The length is read from a file, so the bytes have to be stored before they can be measured.
    // A refusal then puts the earlier flag back.
    if (!videoLengthPermittedFrom(dataURL())) {
        setHasData(hadData);
        return videoTooLongError();
    }
    return processExistingData(overrideThumbnailCreation);
}

// Passing true asks for a thumbnail if one is needed. The data file and md5 must be in place
// beforehand. Both exits report success.
QMStatus QMVideo::processExistingData(bool overrideThumbnailCreation)
{
    importAttributesFromDataFile();
    if (overrideThumbnailCreation) {
        platform::ManagedObjectContext* context = managedObjectContext();
        // The thumbnail may finish after the video or its context is gone. The weak reference
        // covers the context; without a context it is empty and the callback does nothing.
        generateThumbnailIfNeeded(
            [this, weakContext = context ? context->weakRef() : platform::ManagedObjectContext::WeakRef()] {
                const auto lock = weakContext.lock();
                if (!lock)
                    return;
                platform::ManagedObjectContext* context = lock.get();
                context->perform([this, context] {
                    // The pointer is looked up among the context's objects before it is used, so
                    // isDeleted() is not called on a video that no longer exists. Keep this order.
                    if (!context->registeredObjects().contains(this) || isDeleted())
                        return;
                    if (context->persistentStoreCoordinator()
                        && context->persistentStoreCoordinator()->persistentStores().isEmpty())
                        return;
                    saveIfPossible(*context);
                });
            });
    }
    if (QMTempPrefs::shared().createMissingMedia() && !dataURL().isEmpty()) {
        // The file may be shared with other attachments of the same bytes,
        // so it stays; only this video is marked as lacking it.
        QMLogWarn("%@", QStringLiteral("Marking video without data because we're in create missing media mode."));
        setHasDataValue(false);
        // Returns before the import is counted as a success.
        return {};
    }
    const QString id = identifier().isEmpty() ? QStringLiteral("???") : identifier();
    const QString digest = md5().isEmpty() ? QStringLiteral("???") : md5();
    QMLogInfo("%@", QStringLiteral("Imported data to video ") + id + QStringLiteral(" with md5 ") + digest);
    QMTrackAttachmentImport(QMAttachmentType::video, true);
    setHasDataValue(true);
    return {};
}

// Expects the file to be at its place already: nothing is copied, the length is not checked, and
// the URL serves the log message alone.
void QMVideo::processFileDataFromJSONImportWithURL(const QUrl& url)
{
    if (const QMStatus processed = processExistingData(true); !processed)
        QMLogError("%@",
            QStringLiteral("Could not import video data from json at dataURL ") + url.toString()
                + QStringLiteral(" due to exception ") + processed.error().description());
}

void QMVideo::processVideo(const QUrl& url, const std::optional<QString>& fileType,
    std::function<void(QMVideo* video, std::optional<QMError> error)> callback)
{
    // Without a file type this clears the type, which lets importDataFromURL() take it from the
    // extension.
    setType(fileType.value_or(QString()));
    std::optional<QMError> failure;
    // Capturing a local by reference works because the completion runs before importDataFromURL()
    // returns. If that import became asynchronous, this would write to a dead variable and the
    // test below would miss the failure.
    importDataFromURL(url, [&failure](std::optional<QMError> error) { failure = std::move(error); });
    if (failure) {
        // A failed import removes the video from its context, so the callback gets null with the
        // error. It is called directly here, while the successful path goes through the main
        // queue.
        if (platform::ManagedObjectContext* context = managedObjectContext())
            context->deleteObject(this);
        callback(nullptr, std::move(failure));
        return;
    }
    // The location step ends on the context's queue, where this video is
    // still its context's when the context is alive. When the context goes
    // first the step never ends: the callback then gets none.
    using Once = QMOnceCallback<QMVideo*, std::optional<QMError>>;
    const auto once = std::make_shared<Once>(
        [callback = std::move(callback)](QMVideo* video, std::optional<QMError> error) {
            // These fallback values and a video deleted during the location step both give a null
            // video with no error, so callers must test the video as well as the error.
            platform::DispatchQueue::main().async([callback, video, error] { callback(video, error); });
        },
        std::tuple<QMVideo*, std::optional<QMError>>(nullptr, std::nullopt));
    fetchLocationMetadata([this, once] { (*once)(isDeleted() ? nullptr : this, std::nullopt); });
}
