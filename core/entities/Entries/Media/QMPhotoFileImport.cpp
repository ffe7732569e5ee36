// Photos from files and photo-library assets, and recovering a missing
// original from its thumbnail.

#include "core/entities/Attachments/Photos/QMPhoto.h"

#include "core/entities/Attachments/Photos/QMPhotoProcessor.h"
#include "core/entities/Attachments/Photos/QMPhotoThumbnail.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/model/Store/QMContextSaving.h"
#include "core/model/SyncRecords/Stored/QMRemoteMoment.h"

#include "platform/photos/PhotoAsset.h"

#include <QFileInfo>

using platform::Expression;

// Works synchronously: on every path the completion, if there is one, has run by the time the
// method returns. That is also why `finish` may capture it by reference.
void QMPhoto::importDataFromURL(const QUrl& url, std::function<void(std::optional<QMError>)> completion)
{
    const auto finish = [&completion](std::optional<QMError> error) {
        if (completion)
            completion(std::move(error));
    };
    // The bytes come from QMPhotoProcessor, not straight from the file, and what it returns is
    // what gets imported.
    const std::optional<QByteArray> bytes = QMPhotoProcessor::entryImageDataForImageFile(url);
    if (!bytes) {
        finish(QMError::withDescription(QMPhotoProcessorErrorDomain, QMPhotoProcessorErrorNoEntryImageData,
            QStringLiteral("No entry image data could be made from the file.")));
        return;
    }
    if (const QMStatus imported = importPhotoData(*bytes); !imported) {
        finish(imported.error());
        return;
    }
    // Asked only after the import, so a date the photo holds by then is kept and the file's times
    // serve as a fallback.
    if (!date().isValid()) {
        // A picture without a capture date was taken no later than its file.
        const QFileInfo info(url.toLocalFile());
        // Not every file system records a birth time; Qt then gives an invalid date and the
        // modification time is used. With neither, as for a URL that isn't a local file, the photo
        // stays undated.
        QDateTime fileDate = info.birthTime();
        if (!fileDate.isValid())
            fileDate = info.lastModified();
        if (fileDate.isValid())
            setDate(fileDate);
    }
    finish(std::nullopt);
}

QMPhoto* QMPhoto::insertInContextWithAsset(platform::ManagedObjectContext& context, const platform::PhotoAsset& asset)
{
    QMPhoto* photo = QMPhoto::insertInManagedObjectContext(&context);
    // Turns a null identifier into an empty one, so both fields below hold a non-null string even
    // for an asset without identifier.
    const QString identifier = asset.localIdentifier.isNull() ? QString(QLatin1String("")) : asset.localIdentifier;
    photo->setSourceIdentifier(identifier);
    photo->setAppleLocalIdentifier(identifier);
    return photo;
}

// Returns at once; the work runs on the context's queue, and so does the completion. The asset and
// data are copied into the block, but the context is held by reference and must outlive it.
void QMPhoto::createPhotoAndImportPhotoData(const platform::PhotoAsset& asset, const QByteArray& photoData,
    platform::ManagedObjectContext& context, std::function<void(QMPhoto*, std::optional<QMError>)> completion)
{
    context.perform([asset, photoData, &context, completion = std::move(completion)] {
        QMPhoto* photo = insertInContextWithAsset(context, asset);
        if (const QMStatus imported = photo->importPhotoData(photoData); !imported) {
            // Takes back the photo inserted above, so a failed import leaves no photo without data
            // behind. Nothing is saved on this path.
            context.deleteObject(photo);
            if (completion)
                completion(nullptr, imported.error());
            return;
        }
        // The place's details are not looked up here: the photo is saved with
        // what its picture told.
        context.perform([photo, &context, completion] {
            saveIfPossible(context);
            if (completion)
                completion(photo, std::nullopt);
        });
    });
}

// Each check has to pass before the thumbnail becomes the original: the photo has no data, the
// thumbnail has some and is large enough, and no remote moment promises the real file.
bool QMPhoto::attemptRecoveryByAdoptingThumbnailAsOriginalIfPossible()
{
    if (hasDataValue())
        return false;
    QMPhotoThumbnail* small = thumbnail();
    if (!small || !small->hasThumbnailDataValue())
        return false;
    // The width must exceed the default dimension: a thumbnail exactly that wide is refused, one a
    // pixel wider is accepted.
    if (small->widthValue() < 0 || small->widthValue() <= DefaultThumbnailDimension)
        return false;
    if (identifier().isEmpty())
        return false;
    const QUrl thumbnailURL = small->dataURL();
    if (thumbnailURL.isEmpty())
        return false;
    platform::ManagedObjectContext* context = managedObjectContext();
    // A remote moment with a file digest means the server knows an original, which is preferred
    // over the thumbnail. Without a context this can't be asked, and the thumbnail is adopted.
    if (context) {
        platform::FetchRequest request = QMRemoteMoment::fetchRequest();
        request.predicate = Expression::keyPath(QMRemoteMomentAttributes::momentID()).equalTo(identifier())
            && Expression::keyPath(QMRemoteMomentAttributes::fileMD5()).notEqualTo(QVariant());
        if (safeCountForFetchRequest(*context, request) > 0)
            return false;
    }
    const QString entryID = entry() && !entry()->uuid().isEmpty() ? entry()->uuid() : QStringLiteral("(null)");
    QMLogInfo("%@",
        QStringLiteral("Reusing high-resolution thumbnail (size ") + QString::number(small->widthValue())
            + QStringLiteral("x") + QString::number(small->heightValue()) + QStringLiteral(") as original for ")
            + entryID + QStringLiteral("/") + identifier());
    // The thumbnail goes through the same import as any picture file, so an undated photo may take
    // its date from the thumbnail's file.
    importDataFromURL(thumbnailURL, nullptr);
    return true;
}

// Only a photo lacking both its own data and its thumbnail's is looked up. All other cases, and a
// photo without context, answer true without a fetch.
bool QMPhoto::remotePhotoExistsForPhotoMissingData()
{
    QMPhotoThumbnail* small = thumbnail();
    if (hasDataValue() || !small || small->hasThumbnailDataValue())
        return true;
    platform::ManagedObjectContext* context = managedObjectContext();
    if (!context)
        return true;
    platform::FetchRequest request = QMRemoteMoment::fetchRequest();
    // One moment must carry both digests: with a fileMD5 but no thumbnailMD5 it isn't counted, and
    // the answer is false.
    request.predicate = Expression::keyPath(QMRemoteMomentAttributes::fileMD5()).notEqualTo(QVariant())
        && Expression::keyPath(QMRemoteMomentAttributes::momentID())
               .equalTo(identifier().isNull() ? QString(QLatin1String("")) : identifier())
        && Expression::keyPath(QMRemoteMomentAttributes::thumbnailMD5()).notEqualTo(QVariant());
    const QMResult<qint64> counted = context->countForFetchRequest(request);
    if (!counted) {
        QMLogWarn("Error fetching remote moment: %@", counted.error().localizedDescription());
        return false;
    }
    return *counted > 0;
}
