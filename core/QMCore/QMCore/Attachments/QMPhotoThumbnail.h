#pragma once
// A stored "PhotoThumbnail" record: a small JPEG kept in the folder
// "Thumbnails" of the photo storage folder, named "<md5>.jpeg".

#include "_QMPhotoThumbnail.h"

#include "platform/foundation/QMError.h"

#include <QByteArray>
#include <QSize>
#include <QUrl>

#include <cstdint>

// The largest width or height a thumbnail may have.
inline constexpr std::uint64_t MaxThumbnailDimension = 640;
// The longer side of thumbnails made from photo bytes.
inline constexpr int QMPhotoThumbnailMakingDimension = 500;

class QMPhotoThumbnail : public _QMPhotoThumbnail {
public:
    // Width or height above MaxThumbnailDimension.
    bool isOversized();

    // "<photo folder>/Thumbnails", created when missing (errors ignored);
    // resolved once per context and cached under "thumbnailStorageURL".
    static QUrl thumbnailStorageDirectoryForContext(platform::ManagedObjectContext& context);
    // "<md5>.jpeg".
    static QString thumbnailFileNameForMD5(const QString& md5);
    static QUrl thumbnailURLForMD5(const QString& md5, platform::ManagedObjectContext& context);

    // The thumbnail file; empty while md5 is unset or empty.
    QUrl dataURL();
    // The bytes of the thumbnail file; empty when unreadable.
    QByteArray thumbnailData();

    // A new thumbnail in `context` made from image bytes scaled (aspect kept)
    // so the longer side is at most QMPhotoThumbnailMakingDimension, encoded
    // as JPEG; null when the bytes are no readable image or its file cannot
    // be written.
    static QMPhotoThumbnail* thumbnailWithPhotoData(const QByteArray& data, platform::ManagedObjectContext& context);

    // Writes `jpeg` to the file of `md5` (32 lower-case hexadecimal digits;
    // shared when it already holds these bytes, else replaced atomically),
    // then sets width, height, md5 and hasThumbnailData and renews the
    // change identifier of the attachment's entry unless the context makes
    // automated changes. A failed write (or a bad digest, or no context)
    // changes nothing, so hasThumbnailData keeps its value, and is logged
    // and returned.
    QMStatus importThumbnailData(const QByteArray& jpeg, const QString& md5, QSize size);
};
