#pragma once
// A stored "PhotoThumbnail" record: a small JPEG kept in the folder
// "Thumbnails" of the photo storage folder, named "<md5>.jpeg".

#include "qmcoreentities_export.h"
#include "_QMPhotoThumbnail.h"

#include "platform/foundation/QMError.h"

#include <QByteArray>
#include <QSize>
#include <QUrl>

#include <cstdint>
#include <functional>

struct QMPhotoProcessorResizeResult;

// The largest width or height a thumbnail may have.
inline constexpr std::uint64_t MaxThumbnailDimension = 640;
// The longer side of thumbnails made from photo bytes.
inline constexpr int QMPhotoThumbnailMakingDimension = 500;

class QMCOREENTITIES_EXPORT QMPhotoThumbnail : public _QMPhotoThumbnail {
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

    // A new thumbnail in `context` made from image bytes by the photo
    // processor's resize to QMPhotoThumbnailMakingDimension; null when the
    // bytes are no readable image or its file cannot be written.
    static QMPhotoThumbnail* thumbnailWithPhotoData(const QByteArray& data, platform::ManagedObjectContext& context);
    // The same, resized on the processor's queue; the thumbnail is made on
    // the context's queue and handed to `completion` there (null when the
    // resize or the write fails).
    static void thumbnailWithPhotoData(const QByteArray& data, platform::ManagedObjectContext& context,
        std::function<void(QMPhotoThumbnail*)> completion);
    // A new thumbnail filled with the resize result; null when its file
    // cannot be written.
    static QMPhotoThumbnail* thumbnailWithPhotoProcessorResult(
        const QMPhotoProcessorResizeResult& result, platform::ManagedObjectContext& context);
    // A new thumbnail of ready JPEG bytes, its size read from them (0 x 0
    // when the header tells none); null when the bytes are no image or
    // cannot be written.
    static QMPhotoThumbnail* thumbnailWithThumbnailData(
        const QByteArray& jpeg, platform::ManagedObjectContext& context);
    static QMPhotoThumbnail* thumbnailWithThumbnailData(
        const QByteArray& jpeg, QSize size, platform::ManagedObjectContext& context);
    // A thumbnail whose bytes are still to come (hasThumbnailData NO).
    static QMPhotoThumbnail* thumbnailWithPromisedMD5(
        const QString& md5, QSize size, platform::ManagedObjectContext& context);
    // Fills the thumbnail with `jpeg`, its digest and the size its header
    // tells; bytes that are no image change nothing and are refused.
    QMStatus importThumbnailData(const QByteArray& jpeg);
    // The same with the bytes of a file.
    QMStatus importThumbnailDataFromURL(const QUrl& url);

    // Writes `jpeg` to the file of `md5` (32 lower-case hexadecimal digits;
    // shared when it already holds these bytes, else replaced atomically),
    // then sets width, height, md5 and hasThumbnailData and renews the
    // change identifier of the attachment's entry unless the context makes
    // automated changes. A failed write (or a bad digest, or no context)
    // changes nothing, so hasThumbnailData keeps its value, and is logged
    // and returned.
    QMStatus importThumbnailData(const QByteArray& jpeg, const QString& md5, QSize size);

private:
    static QMPhotoThumbnail* thumbnailWithThumbnailData(
        const QByteArray& jpeg, QSize size, platform::ManagedObjectContext& context, const QString& digest);
};
