// Camera values of a photo from its picture's metadata.

#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "platform/foundation/Archives/VariantNumbers.h"

#include "core/entities/Attachments/Photos/QMPhotoProcessor.h"
#include "core/entities/Places/Records/QMLocation.h"

namespace {

// Picture metadata is turned into photo attributes, with applyPhotoMetadata as the common last
// step for bytes and files. A camera field is written only when its key holds the expected type,
// so a missing key keeps the stored value while a present one replaces it. Date and location
// follow another rule: they are filled from a file only when the photo has none.
std::optional<QString> photoMetadataText(const QVariantMap& metadata, const QString& key)
{
    const QVariant value = metadata.value(key);
    // A missing key gives an invalid variant and fails this test too. Numbers are refused rather
    // than converted, but an empty string counts as text and is stored.
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

} // namespace

QMLocation* QMPhoto::locationFromImageLocation(const QMImageLocation& fix, platform::ManagedObjectContext& context)
{
    QMLocation* location = QMLocation::insertInManagedObjectContext(&context);
    location->setLatitudeValue(fix.coordinate.latitude);
    location->setLongitudeValue(fix.coordinate.longitude);
    // Exactly -1 marks a fix without altitude; the record's altitude then stays unset instead of
    // taking the struct's default of 0.
    if (fix.verticalAccuracy != -1)
        location->setAltitudeValue(fix.altitude);
    return location;
}

void QMPhoto::applyPhotoMetadata(const QVariantMap& metadata)
{
    if (const auto text = photoMetadataText(metadata, QMPhotoMetadataCameraMake))
        setCameraMake(*text);
    if (const auto text = photoMetadataText(metadata, QMPhotoMetadataCameraModel))
        setCameraModel(*text);
    if (const auto text = photoMetadataText(metadata, QMPhotoMetadataLensMake))
        setLensMake(*text);
    if (const auto text = photoMetadataText(metadata, QMPhotoMetadataLensModel))
        setLensModel(*text);
    if (const QVariant bias = metadata.value(QMPhotoMetadataExposureBiasValue); platform::variantHoldsNumber(bias))
        setExposureBiasValueValue(bias.toFloat());
    // The text form of the number, as peers show it ("2.8", "4.25").
    if (const QVariant focal = metadata.value(QMPhotoMetadataFocalLength); platform::variantHoldsNumber(focal))
        setFocalLength(QString::number(focal.toDouble()));
    // QString::number keeps six significant digits, so 1.7799999 is stored as "1.78".
    if (const QVariant aperture = metadata.value(QMPhotoMetadataFNumber); platform::variantHoldsNumber(aperture))
        setFnumber(QString::number(aperture.toDouble()));
    // ISO is expected as a list and only its first rating is kept: (400, 800) stores 400. An empty
    // list clears the stored value, while a value that is no list leaves it alone.
    if (const QVariant iso = metadata.value(QMPhotoMetadataISO); iso.typeId() == QMetaType::QVariantList) {
        const QVariantList ratings = iso.toList();
        if (ratings.isEmpty())
            setIso(std::nullopt);
        else if (platform::variantHoldsNumber(ratings.first()))
            setIsoValue(ratings.first().toInt());
    }
}

void QMPhoto::importAttributesIfNeededFromData(const QByteArray& data)
{
    applyPhotoMetadata(QMPhotoProcessor::metaDataForImageData(data));
}

void QMPhoto::importAttributesIfNeededFromImageFile(const QUrl& fileURL)
{
    if (!date().isValid()) {
        // Without a given time zone the processor reads the date in the zone of the image's
        // location, or else in the system zone.
        if (const auto taken = QMPhotoProcessor::photoDateForImageFile(fileURL, std::nullopt))
            setDate(*taken);
    }
    if (!location()) {
        platform::ManagedObjectContext* context = managedObjectContext();
        const std::optional<QMImageLocation> found = QMPhotoProcessor::locationForImageFile(fileURL);
        // The location record has to be inserted into the photo's own context, so a photo without
        // one gets no location.
        if (found && context)
            setLocation(locationFromImageLocation(*found, *context));
    }
    applyPhotoMetadata(QMPhotoProcessor::metaDataForImageFile(fileURL));
}
