#pragma once
// One picture or movie of the photo library.

#include <QDateTime>
#include <QSize>
#include <QString>

#include <optional>

namespace platform {

enum class PhotoMediaType { Unknown = 0, Image = 1, Video = 2, Audio = 3 };

struct PhotoAssetLocation {
    double latitude = 0;
    double longitude = 0;
    std::optional<double> altitude;
};

struct PhotoAsset {
    // Stable for the file's path within the library folder.
    QString localIdentifier;
    PhotoMediaType mediaType = PhotoMediaType::Unknown;
    // Images: the capture date of their metadata (local time), else the
    // file's time; videos: the file's creation, else modification time.
    std::optional<QDateTime> creationDate;
    std::optional<PhotoAssetLocation> location;
    // As displayed (turned orientations swapped); 0 x 0 when unknown.
    QSize pixelSize;
    QString filePath;
};

} // namespace platform
