// Attachments for photo-library assets.

#include "core/entities/Attachments/Records/QMAttachment.h"

#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Attachments/Video/QMVideo.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/entities/Places/Geocoding/TimeZoneFallback.h"
#include "core/model/Store/QMContextSaving.h"
#include "core/foundation/Types/QMLoggedMediaSource.h"

#include "platform/photos/PhotoAsset.h"

namespace {

// Fills what the attachment lacks from the asset; the pixel size always
// follows the asset.
void importAttributesFromPhotoAsset(
    QMAttachment& attachment, const platform::PhotoAsset& asset, platform::ManagedObjectContext& context)
{
    // An asset date goes in only where the attachment has no valid date of its own, so a date set
    // earlier, for instance during insertion, is kept.
    if (!attachment.date().isValid() && asset.creationDate)
        attachment.setDate(*asset.creationDate);
    // Width and height are each compared first, so an attachment that already matches the asset is
    // not written to.
    if (attachment.widthValue() != asset.pixelSize.width())
        attachment.setWidthValue(asset.pixelSize.width());
    if (attachment.heightValue() != asset.pixelSize.height())
        attachment.setHeightValue(asset.pixelSize.height());
    // An existing location is never replaced. A new place is inserted into the context passed in,
    // which must therefore be the attachment's own.
    if (!attachment.location() && asset.location) {
        QMLocation* place = QMLocation::insertInManagedObjectContext(&context);
        place->setLatitudeValue(asset.location->latitude);
        place->setLongitudeValue(asset.location->longitude);
        if (asset.location->altitude)
            place->setAltitudeValue(*asset.location->altitude);
        // Looked up after latitude and longitude are set, since the zone comes from the place's
        // coordinate. Where no valid zone is found, the name stays unset.
        if (const QTimeZone zone = TimeZoneFallback::timeZoneForCoordinate(place->coordinate()); zone.isValid())
            place->setTimeZoneName(QString::fromUtf8(zone.id()));
        attachment.setLocation(place);
    }
}

} // namespace

QMAttachment* QMAttachment::createVisualMediaAttachmentIfPossible(
    const platform::PhotoAsset& asset, platform::ManagedObjectContext& context)
{
    QMAttachment* attachment = nullptr;
    switch (asset.mediaType) {
    case platform::PhotoMediaType::Image:
        attachment = QMPhoto::insertInContextWithAsset(context, asset);
        break;
    case platform::PhotoMediaType::Video: {
        QMVideo* video = QMVideo::insertInManagedObjectContext(&context);
        // A null identifier is stored as an empty but non-null string.
        video->setAppleLocalIdentifier(
            asset.localIdentifier.isNull() ? QString(QLatin1String("")) : asset.localIdentifier);
        attachment = video;
        break;
    }
    // Other media types leave before anything is inserted or saved, so the context is unchanged
    // and callers must expect null.
    default:
        return nullptr;
    }
    importAttributesFromPhotoAsset(*attachment, asset, context);
    attachment->setMediaSource(QMLoggedMediaSource::photoLibrary());
    // Saving comes last, so the date, size, place and media source are already set on the
    // attachment when the context is saved.
    saveIfPossible(context);
    return attachment;
}
