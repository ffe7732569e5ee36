// Taking image bytes in as a photo's data file, with what its metadata
// tells.

#include "core/entities/Attachments/Import/QMAttachmentImportTracking.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"

#include "core/entities/Attachments/QMAttachmentFileNames.h"
#include "core/entities/Attachments/Photos/QMPhotoProcessor.h"
#include "core/entities/Attachments/Photos/QMPhotoThumbnail.h"
#include "core/foundation/Support/QMMD5.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/entities/Places/Geocoding/TimeZoneFallback.h"
#include "core/foundation/Preferences/QMTempPrefs.h"
#include "core/model/Store/QMContextSaving.h"

#include "platform/foundation/Process/CallStack.h"
#include "platform/images/ImageMetadataKeys.h"

#include <cerrno>

namespace {

// Every failed photo import is counted.
QMError photoImportError(QMErrorCode code, const QString& description)
{
    // The count is a side effect of building the error, so call this once per failure and only
    // where the error is returned. The failed file write in importPhotoData returns the writer's
    // own error instead and therefore counts itself.
    QMTrackAttachmentImport(QMAttachmentType::image, false);
    return QMError::withDescription(QMErrorDomain, code, description);
}

bool isTurnedOrientation(const QVariant& orientation)
{
    // EXIF orientations 5 to 8 are the ones that swap the axes. A missing value converts to 0 and
    // counts as not turned.
    const int value = orientation.toInt();
    return value >= 5 && value <= 8;
}

} // namespace

QMStatus QMPhoto::importData(const QByteArray& data)
{
    return importPhotoData(data);
}

// False only for a photo whose entry has a remote counterpart and was created by somebody else. A
// photo without an entry gets a thumbnail.
bool QMPhoto::shouldGenerateThumbnail()
{
    QMEntry* owner = entry();
    // An entry never synced was written on this machine, also while nobody
    // is signed in (then creatorIsCurrentUser is false): without this its
    // photos would show as grey boxes until a repair pass.
    return !owner || !owner->remoteEntry() || owner->creatorIsCurrentUser();
}

// Works in a fixed order: type and size, digest, file, place, date, other attributes, thumbnail.
// Later steps read what earlier ones set. Values the photo already has for place, date and
// thumbnail are kept, while type, dimensions, digest and file size are overwritten.
QMStatus QMPhoto::importPhotoData(const QByteArray& data, bool skipMetadata, bool async)
{
    if (data.isEmpty())
        return photoImportError(QMPhotoImportErrorNoData, QStringLiteral("No data to import."));

    const std::optional<platform::ImageSource> source = platform::ImageSource::fromData(data);
    setType(QMPhotoProcessor::imageSourceType(source ? &*source : nullptr));
    // The limit applies to GIFs alone, and one of exactly QMPhotoMaxGIFByteCount bytes still
    // passes.
    if (type() == QLatin1String("gif") && data.size() > QMPhotoMaxGIFByteCount)
        return photoImportError(QMPhotoImportErrorGIFTooLarge, QStringLiteral("The GIF is larger than 50 MB."));

    // Bytes that give no image source are not refused: they are stored with a size of 0 by 0. An
    // image source without readable properties does fail.
    if (source) {
        const std::optional<QVariantMap> properties = source->properties();
        if (!properties)
            return photoImportError(
                QMPhotoImportErrorNoImageProperties, QStringLiteral("The image has no image properties."));
        int width = properties->value(platform::imagekeys::PixelWidth).toInt();
        int height = properties->value(platform::imagekeys::PixelHeight).toInt();
        // Stores the size as displayed: 4032 by 3024 pixels with orientation 6 becomes width 3024
        // and height 4032.
        if (isTurnedOrientation(properties->value(platform::imagekeys::Orientation)))
            std::swap(width, height);
        setWidthValue(width);
        setHeightValue(height);
    } else {
        setWidthValue(0);
        setHeightValue(0);
    }

    const QString digest = qm_MD5(data);
    // The data file is named by this digest, so it has to be set before dataURL() is asked for
    // below.
    setMd5(digest);
    setFileSizeValue(data.size());

    const bool createMissingMedia = QMTempPrefs::shared().createMissingMedia();
    if (!createMissingMedia) {
        const QUrl url = dataURL();
        const QMStatus written
            = url.isEmpty() ? QMStatus(QMError::fromErrno(ENOENT)) : QMWriteDigestNamedFile(url, data);
        // Leaves before hasData is touched, so a failed write never marks the photo as having its
        // data.
        if (!written) {
            QMLogWarn("Error saving photo data: %@", written.error().description());
            QMTrackAttachmentImport(QMAttachmentType::image, false);
            return written;
        }
    } else {
        QMLogWarn("%@", QStringLiteral("Not writing data to photoURL because we're in create missing media mode."));
    }

    platform::ManagedObjectContext* context = managedObjectContext();
    // A place already set wins over the one in the image. The context is required because the new
    // location is made in it.
    if (!location() && context) {
        if (const std::optional<QMImageLocation> found = QMPhotoProcessor::locationForImageData(data))
            setLocation(locationFromImageLocation(*found, *context));
    }
    // Also fills in the zone of a place the photo had before this import, not just of one found
    // above.
    if (QMLocation* place = location(); place && place->timeZoneName().isEmpty()) {
        if (const QTimeZone zone = TimeZoneFallback::timeZoneForCoordinate(place->coordinate()); zone.isValid())
            place->setTimeZoneName(QString::fromUtf8(zone.id()));
    }

    if (!date().isValid()) {
        // The place's zone is preferred to the machine's, which is why the date is read after the
        // place and its zone are settled.
        const std::optional<QTimeZone> zone = location() ? location()->placeTimeZone() : std::nullopt;
        if (const auto taken
            = QMPhotoProcessor::photoDateForImageData(data, zone.value_or(QTimeZone::systemTimeZone())))
            setDate(*taken);
    }

    // Skips this step alone: dimensions, place and date have been taken from the image whatever
    // the flag says.
    if (!skipMetadata)
        importAttributesIfNeededFromData(data);

    if (!thumbnail() && shouldGenerateThumbnail() && context) {
        if (async) {
            // The callback can run after this photo is gone, so it carries the object ID and looks
            // the photo up again instead of capturing this.
            const platform::ManagedObjectID photoID = objectID();
            // Runs on the context's queue, so the context is alive there.
            QMPhotoThumbnail::thumbnailWithPhotoData(data, *context, [context, photoID](QMPhotoThumbnail* made) {
                if (!made)
                    return;
                auto* photo = dynamic_cast<QMPhoto*>(context->objectRegisteredForID(photoID));
                if (!photo || photo->isDeleted() || !context->persistentStoreCoordinator()
                    || context->persistentStoreCoordinator()->persistentStores().isEmpty())
                    return;
                // Logged with the call stack to find who made such a context; the thumbnail is
                // still set and saved.
                if (context->mergePolicy() == platform::MergePolicy::None)
                    QMLogError("Photo has managed object context with nil merge policy. %@",
                        platform::callStackSymbols().join(QLatin1Char('\n')));
                photo->setThumbnail(made);
                // The import has returned by now, so the callback asks for the save itself. The
                // synchronous branch below leaves saving to the caller.
                saveThrottled(*context);
            });
        } else if (QMPhotoThumbnail* made = QMPhotoThumbnail::thumbnailWithPhotoData(data, *context)) {
            setThumbnail(made);
        }
    }

    if (createMissingMedia) {
        QMLogWarn(
            "%@", QStringLiteral("Setting hasDataValue to `NO` for photo because we're in create missing media mode."));
        // Digest, file size and dimensions stay set, so the photo looks like one whose file has
        // not arrived, which fetchRequestForAllPhotosWithoutData() finds.
        setHasDataValue(false);
        setAppleLocalIdentifier(QString());
        setAppleCloudIdentifier(QString());
    } else {
        QMLogInfo("Imported data to photo %@ with md5 %@", identifier(), digest);
        setHasDataValue(true);
    }
    return {};
}
