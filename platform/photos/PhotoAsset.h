#pragma once
// One picture or movie of the photo library, and the values the library's
// queries take and give.

#include "platform_photos_export.h"
#include <QDateTime>
#include <QHash>
#include <QSize>
#include <QString>

#include <optional>

namespace platform {

// The library's own numbers: image 1, video 2, audio 3.
enum class PhotoMediaType { Unknown = 0, Image = 1, Video = 2, Audio = 3 };

// The library's answer to whether this program may read it, in its own
// numbers. The folder library is authorised while its folder can be read
// and denied otherwise.
enum class PhotoAuthorizationStatus { NotDetermined = 0, Restricted = 1, Denied = 2, Authorized = 3, Limited = 4 };

struct PhotoAssetLocation {
    double latitude = 0;
    double longitude = 0;
    std::optional<double> altitude;
};

struct PLATFORM_PHOTOS_EXPORT PhotoAsset {
    // Stable for the file's path within the library folder, on this device.
    QString localIdentifier;
    PhotoMediaType mediaType = PhotoMediaType::Unknown;
    // Images: the capture date of their metadata (local time), else the
    // file's time; videos: the file's creation, else modification time.
    std::optional<QDateTime> creationDate;
    std::optional<PhotoAssetLocation> location;
    // As displayed (turned orientations swapped); 0 x 0 when unknown.
    QSize pixelSize;
    // Pictures rated five stars (the XMP rating photo tools write).
    bool isFavorite = false;
    // Movies: their length in seconds; 0 for pictures and unreadable movies.
    double durationSeconds = 0;
    QString filePath;

    // The name of the file the asset was made from.
    QString originalFilename() const;
};

// The name of an asset that holds on every device sharing the library
// folder, unlike its local identifier.
struct PhotoCloudIdentifier {
    QString stringValue;

    bool operator==(const PhotoCloudIdentifier&) const = default;
};

inline size_t qHash(const PhotoCloudIdentifier& identifier, size_t seed = 0)
{
    return ::qHash(identifier.stringValue, seed);
}

// Which assets a fetch answers. They always come oldest first.
struct PhotoFetchOptions {
    // Created at or after this instant.
    std::optional<QDateTime> createdFrom;
    // Created strictly before this instant.
    std::optional<QDateTime> createdBefore;
    std::optional<PhotoMediaType> mediaType;
    // At most this many; 0 for all.
    int fetchLimit = 0;
};

} // namespace platform
