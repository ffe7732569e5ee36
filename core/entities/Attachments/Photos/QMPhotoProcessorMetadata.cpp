// Place, capture date and camera details read from image metadata.

#include "core/entities/Attachments/Photos/QMPhotoProcessor.h"

#include "core/entities/Places/Geocoding/TimeZoneFallback.h"
#include "core/foundation/Dates/QMDateFormatter.h"
#include "core/foundation/Scheduling/QMClock.h"

#include "platform/images/ImageMetadataKeys.h"

#include <cmath>

namespace {

namespace imagekeys = platform::imagekeys;

QVariantMap firstImageProperties(const platform::ImageSource& source)
{
    return source.properties().value_or(QVariantMap());
}

struct CameraMetadataSource {
    const QString* group;
    const QString* tag;
    const QString* key;
};

const CameraMetadataSource kCameraMetadataSources[] = {
    { &imagekeys::TIFF, &imagekeys::Make, &QMPhotoMetadataCameraMake },
    { &imagekeys::TIFF, &imagekeys::Model, &QMPhotoMetadataCameraModel },
    { &imagekeys::Exif, &imagekeys::LensMake, &QMPhotoMetadataLensMake },
    { &imagekeys::Exif, &imagekeys::LensModel, &QMPhotoMetadataLensModel },
    { &imagekeys::Exif, &imagekeys::FocalLength, &QMPhotoMetadataFocalLength },
    { &imagekeys::Exif, &imagekeys::FNumber, &QMPhotoMetadataFNumber },
    { &imagekeys::Exif, &imagekeys::ExposureBiasValue, &QMPhotoMetadataExposureBiasValue },
    { &imagekeys::Exif, &imagekeys::ISOSpeedRatings, &QMPhotoMetadataISO },
};

template <typename Answer>
Answer answerForImageFile(
    const QUrl& fileURL, Answer fallback, const std::function<Answer(const platform::ImageSource&)>& answer)
{
    const std::optional<platform::ImageSource> source = platform::ImageSource::fromFile(fileURL.toLocalFile());
    return source ? answer(*source) : fallback;
}

template <typename Answer>
Answer answerForImageData(
    const QByteArray& data, Answer fallback, const std::function<Answer(const platform::ImageSource&)>& answer)
{
    const std::optional<platform::ImageSource> source = platform::ImageSource::fromData(data);
    return source ? answer(*source) : fallback;
}

} // namespace

std::optional<QMImageLocation> QMPhotoProcessor::locationForImageSource(const platform::ImageSource& source)
{
    const QVariantMap gps = firstImageProperties(source).value(imagekeys::GPS).toMap();
    double latitude = gps.value(imagekeys::Latitude).toDouble();
    double longitude = gps.value(imagekeys::Longitude).toDouble();
    // A missing reference counts as south or west.
    if (gps.value(imagekeys::LatitudeRef).toString() != QLatin1String("N"))
        latitude = -latitude;
    if (gps.value(imagekeys::LongitudeRef).toString() != QLatin1String("E"))
        longitude = -longitude;
    if (latitude == 0 || longitude == 0)
        return std::nullopt;
    QMImageLocation location;
    location.coordinate = { latitude, longitude };
    const QVariant altitude = gps.value(imagekeys::Altitude);
    location.altitude = altitude.toDouble();
    if (gps.value(imagekeys::AltitudeRef).toInt() != 0)
        location.altitude = -location.altitude;
    location.horizontalAccuracy = 0;
    location.verticalAccuracy = altitude.isValid() ? 0 : -1;
    location.timestamp = QMClock::currentDateUtc();
    return location;
}

std::optional<QMImageLocation> QMPhotoProcessor::locationForImageFile(const QUrl& fileURL)
{
    return answerForImageFile<std::optional<QMImageLocation>>(fileURL, std::nullopt, &locationForImageSource);
}

std::optional<QMImageLocation> QMPhotoProcessor::locationForImageData(const QByteArray& data)
{
    return answerForImageData<std::optional<QMImageLocation>>(data, std::nullopt, &locationForImageSource);
}

std::optional<QDateTime> QMPhotoProcessor::photoDateForImageSource(
    const platform::ImageSource& source, const std::optional<QTimeZone>& timeZone)
{
    const QVariantMap exif = firstImageProperties(source).value(imagekeys::Exif).toMap();
    QString text = exif.value(imagekeys::DateTimeOriginal).toString();
    if (text.isEmpty())
        text = exif.value(imagekeys::DateTimeDigitized).toString();
    if (text.isEmpty())
        return std::nullopt;
    QMDateFormatter formatter = EXIFDateFormatter();
    if (timeZone)
        formatter.setTimeZone(*timeZone);
    else if (const std::optional<QMImageLocation> location = locationForImageSource(source)) {
        // A place without a zone (at sea) keeps the device's zone, not GMT.
        if (const QTimeZone zone = TimeZoneFallback::timeZoneForCoordinate(location->coordinate); zone.isValid())
            formatter.setTimeZone(zone);
    }
    return formatter.dateFromString(text);
}

std::optional<QDateTime> QMPhotoProcessor::photoDateForImageFile(
    const QUrl& fileURL, const std::optional<QTimeZone>& timeZone)
{
    return answerForImageFile<std::optional<QDateTime>>(fileURL, std::nullopt,
        [&](const platform::ImageSource& source) { return photoDateForImageSource(source, timeZone); });
}

std::optional<QDateTime> QMPhotoProcessor::photoDateForImageData(
    const QByteArray& data, const std::optional<QTimeZone>& timeZone)
{
    return answerForImageData<std::optional<QDateTime>>(data, std::nullopt,
        [&](const platform::ImageSource& source) { return photoDateForImageSource(source, timeZone); });
}

QVariantMap QMPhotoProcessor::metaDataForImageSource(const platform::ImageSource& source)
{
    const QVariantMap properties = firstImageProperties(source);
    QVariantMap metadata;
    for (const CameraMetadataSource& row : kCameraMetadataSources) {
        const QVariant value = properties.value(*row.group).toMap().value(*row.tag);
        if (value.isValid())
            metadata.insert(*row.key, value);
    }
    return metadata;
}

QVariantMap QMPhotoProcessor::metaDataForImageFile(const QUrl& fileURL)
{
    return answerForImageFile<QVariantMap>(fileURL, {}, &metaDataForImageSource);
}

QVariantMap QMPhotoProcessor::metaDataForImageData(const QByteArray& data)
{
    return answerForImageData<QVariantMap>(data, {}, &metaDataForImageSource);
}

std::optional<QVariantMap> QMPhotoProcessor::gpsMetadataDictionaryFromLocation(
    const std::optional<QMImageLocation>& location)
{
    if (!location)
        return std::nullopt;
    const double latitude = location->coordinate.latitude;
    const double longitude = location->coordinate.longitude;
    QVariantMap gps { { imagekeys::Latitude, std::fabs(latitude) }, { imagekeys::Longitude, std::fabs(longitude) },
        { imagekeys::LatitudeRef, latitude < 0 ? QStringLiteral("S") : QStringLiteral("N") },
        { imagekeys::LongitudeRef, longitude < 0 ? QStringLiteral("W") : QStringLiteral("E") } };
    if (location->verticalAccuracy != -1)
        gps.insert(imagekeys::Altitude, location->altitude);
    return gps;
}
