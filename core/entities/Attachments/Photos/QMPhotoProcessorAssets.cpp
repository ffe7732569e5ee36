// Image metadata of photo-library assets.

#include "core/entities/Attachments/Photos/QMPhotoProcessor.h"

#include "core/entities/Places/Geocoding/TimeZoneFallback.h"
#include "core/foundation/Dates/QMDateFormatter.h"

#include "platform/images/ImageMetadataKeys.h"
#include "platform/photos/PhotoAsset.h"

namespace {

std::optional<QMImageLocation> imageLocationOfAsset(const platform::PhotoAsset& asset)
{
    if (!asset.location)
        return std::nullopt;
    QMImageLocation location;
    location.coordinate = { asset.location->latitude, asset.location->longitude };
    location.altitude = asset.location->altitude.value_or(0);
    location.verticalAccuracy = asset.location->altitude ? 0 : -1;
    return location;
}

} // namespace

QVariantMap QMPhotoProcessor::imageMetadataForAsset(const platform::PhotoAsset& asset)
{
    namespace keys = platform::imagekeys;
    QVariantMap metadata;
    const std::optional<QMImageLocation> location = imageLocationOfAsset(asset);
    if (asset.creationDate && asset.creationDate->isValid()) {
        QMDateFormatter formatter = EXIFDateFormatter();
        // A place without a zone (at sea) keeps the device's zone, not GMT.
        if (const QTimeZone zone
            = location ? TimeZoneFallback::timeZoneForCoordinate(location->coordinate) : QTimeZone();
            zone.isValid())
            formatter.setTimeZone(zone);
        const QString text = formatter.stringFromDate(*asset.creationDate);
        metadata.insert(
            keys::Exif, QVariantMap { { keys::DateTimeOriginal, text }, { keys::DateTimeDigitized, text } });
        metadata.insert(keys::TIFF, QVariantMap { { keys::DateTime, text } });
    }
    if (const std::optional<QVariantMap> gps = gpsMetadataDictionaryFromLocation(location))
        metadata.insert(keys::GPS, *gps);
    return metadata;
}

std::optional<QByteArray> QMPhotoProcessor::entryImageDataForImageData(
    const QByteArray& data, const platform::PhotoAsset& asset)
{
    return entryImageDataForImageData(data, imageMetadataForAsset(asset));
}
