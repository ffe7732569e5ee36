#pragma once
// The image pipeline: turns image files and bytes into what a photo
// attachment stores, renders images scaled to a limit for thumbnails and
// caches, encodes JPEG with a fixed subset of the camera metadata, and reads
// place, capture date and camera details out of image metadata.
//
// Metadata dictionaries use the layout of platform/images/ImageMetadataKeys.h.
// Every rendering loses one pixel on each side (the rasteriser draws the
// inner rectangle), so limits are padded by 2 where the result must meet
// them exactly.
//
// Stateless apart from one background queue used by the asynchronous
// resize; everything else runs on the caller's thread, any thread.

#include "qmcoreentities_export.h"
#include "core/entities/Places/QMLocationCoordinate.h"

#include "platform/images/ImageSource.h"

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QSizeF>
#include <QString>
#include <QTimeZone>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <limits>
#include <optional>
#include <utility>

namespace platform {
struct PhotoAsset;
}

// Camera metadata keys; the values equal the names.
inline const QString QMPhotoMetadataCameraMake = QStringLiteral("QMPhotoMetadataCameraMake");
inline const QString QMPhotoMetadataCameraModel = QStringLiteral("QMPhotoMetadataCameraModel");
inline const QString QMPhotoMetadataLensMake = QStringLiteral("QMPhotoMetadataLensMake");
inline const QString QMPhotoMetadataLensModel = QStringLiteral("QMPhotoMetadataLensModel");
inline const QString QMPhotoMetadataFocalLength = QStringLiteral("QMPhotoMetadataFocalLength");
inline const QString QMPhotoMetadataFNumber = QStringLiteral("QMPhotoMetadataFNumber");
inline const QString QMPhotoMetadataExposureBiasValue = QStringLiteral("QMPhotoMetadataExposureBiasValue");
inline const QString QMPhotoMetadataISO = QStringLiteral("QMPhotoMetadataISO");

// The limit of a full-size rendering.
inline constexpr double QMPhotoProcessorNoLimit = std::numeric_limits<double>::max();

// A position read from image metadata or given by the photo library.
struct QMImageLocation {
    QMLocationCoordinate2D coordinate;
    double altitude = 0;
    double horizontalAccuracy = 0;
    // -1: no altitude.
    double verticalAccuracy = -1;
    QDateTime timestamp;
};

struct QMPhotoProcessorResizeResult {
    QByteArray data;
    // Lower-case hexadecimal MD5 of `data`; none when not asked for.
    std::optional<QString> md5;
    QSizeF imageSize;
};

class QMCOREENTITIES_EXPORT QMPhotoProcessor {
public:
    QMPhotoProcessor() = delete;

    using ResizeCompletion = std::function<void(std::optional<QMPhotoProcessorResizeResult>)>;
    using ScaleFactors = std::optional<std::pair<double, double>>;
    // Receives the image after orientation and may replace it.
    using Alteration = std::function<void(QImage&)>;
    using SourceAlteration = std::function<QImage(const QImage&, const QVariantMap&)>;

    // ---- Resize to JPEG (QMPhotoProcessorJPEG.cpp)

    // Fit-to-dimension rendering of the first image, as JPEG without
    // metadata; none for no bytes, a limit of 0, bytes that are no image or
    // an empty rendering.
    static std::optional<QMPhotoProcessorResizeResult> JPEGDataForResizedImageFromData(
        const QByteArray& data, double maxDimension, bool doMD5 = true);
    // The same with the digest, on the background queue (one job at a time,
    // in order); `completion` runs there. A missing completion is a
    // programming error: asserted, nothing queued.
    static void JPEGDataForResizedImageFromData(
        const QByteArray& data, double maxDimension, ResizeCompletion completion);
    // Blocks until the background queue is empty.
    static void waitUntilAsyncProcessingDone();
    // Quality 0.9; the GPS group whole, the Exif group reduced to the dates,
    // exposure, aperture, focal length, lens, ISO and bias, the TIFF group to
    // DateTime, Make and Model; no orientation (the pixels are turned
    // already). Empty bytes when encoding fails.
    static QByteArray JPEGDataForImage(const QImage& image, const std::optional<QVariantMap>& metadata);
    // The metadata JPEGDataForImage writes for `metadata`.
    static QVariantMap JPEGMetadataSubset(const std::optional<QVariantMap>& metadata);

    // ---- Entry image data (QMPhotoProcessorEntryData.cpp)

    // The file's own bytes for GIF, JPEG and PNG, else a full-size JPEG
    // rendering with its metadata; none for an unreadable file or no image.
    static std::optional<QByteArray> entryImageDataForImageFile(const QUrl& fileURL);
    // The same for bytes; `additionalMetadata` is merged into a rendering's
    // metadata (its entries win, nested groups merge) and ignored for bytes
    // kept as they are.
    static std::optional<QByteArray> entryImageDataForImageData(
        const QByteArray& data, const QVariantMap& additionalMetadata = {});
    static std::optional<QByteArray> entryImageDataForSource(
        const platform::ImageSource& source, const QVariantMap& additionalMetadata = {});
    // Fit-to-dimension rendering with limit 3200, JPEG with `metadata`.
    static std::optional<QByteArray> entryImageDataForImage(const QImage& image, const QVariantMap& metadata);
    // "gif", "png", else (also without a source) "jpeg".
    static QString imageSourceType(const platform::ImageSource* source);
    // GIF, JPEG or PNG: stored as they are.
    static bool shouldUseOriginalImageDataForSource(const platform::ImageSource& source);

    // ---- Photo-library assets (QMPhotoProcessorAssets.cpp)

    // The asset's creation date as Exif DateTimeOriginal and
    // DateTimeDigitized and TIFF DateTime (in the zone of its place, else
    // the system zone), and its place as the GPS group; empty for neither.
    static QVariantMap imageMetadataForAsset(const platform::PhotoAsset& asset);
    // entryImageDataForImageData with the asset's metadata as extra.
    static std::optional<QByteArray> entryImageDataForImageData(
        const QByteArray& data, const platform::PhotoAsset& asset);

    // ---- Metadata (QMPhotoProcessorMetadata.cpp)

    static std::optional<QMImageLocation> locationForImageSource(const platform::ImageSource& source);
    static std::optional<QMImageLocation> locationForImageFile(const QUrl& fileURL);
    static std::optional<QMImageLocation> locationForImageData(const QByteArray& data);
    // Exif DateTimeOriginal, else DateTimeDigitized, read in `timeZone`;
    // else in the zone of the image's location; else in the system zone.
    static std::optional<QDateTime> photoDateForImageSource(
        const platform::ImageSource& source, const std::optional<QTimeZone>& timeZone);
    static std::optional<QDateTime> photoDateForImageFile(
        const QUrl& fileURL, const std::optional<QTimeZone>& timeZone);
    static std::optional<QDateTime> photoDateForImageData(
        const QByteArray& data, const std::optional<QTimeZone>& timeZone);
    // The QMPhotoMetadata* values present in the image (always a dictionary).
    static QVariantMap metaDataForImageSource(const platform::ImageSource& source);
    static QVariantMap metaDataForImageFile(const QUrl& fileURL);
    static QVariantMap metaDataForImageData(const QByteArray& data);
    // The GPS group for writing `location` into an image; none without one.
    static std::optional<QVariantMap> gpsMetadataDictionaryFromLocation(const std::optional<QMImageLocation>& location);

    // ---- Rendering (QMPhotoProcessorRendering.cpp)

    // Fit-to-dimension / fit-to-width rendering of the first image with the
    // source's own properties; null when it cannot be decoded.
    static QImage createResizedImageFromSource(const platform::ImageSource& source, double maxDimension);
    static QImage createResizedImageFromSourceToWidth(const platform::ImageSource& source, double maxWidth);
    // Decodes the first image (the source's properties when `metadata` is
    // none) and hands both to `alteration`; null when nothing decodes.
    static QImage createProcessedImageFromSource(const platform::ImageSource& source,
        const std::optional<QVariantMap>& metadata, const SourceAlteration& alteration);
    static QImage createProcessedImageFromSource(
        const platform::ImageSource& source, const std::optional<QVariantMap>& metadata, double maxDimension);
    static QImage createProcessedImageFromSourceToWidth(
        const platform::ImageSource& source, const std::optional<QVariantMap>& metadata, double maxWidth);
    // The pipeline: orientation of `metadata` applied, then `alteration`,
    // then rasterisation. Null for a null image or an empty result.
    static QImage createProcessedImageFromImage(
        const QImage& image, const QVariantMap& metadata, const Alteration& alteration);
    static QImage createProcessedImageFromImage(const QImage& image, const QVariantMap& metadata, double maxDimension);
    static QImage createProcessedImageFromImageToWidth(
        const QImage& image, const QVariantMap& metadata, double maxWidth);
    // Scale factors (x, y) that fit `extent` within `limit` on its longer
    // side (a padded limit: callers pass L + 2); none when no scaling is
    // needed. The limiting side is scaled to `limit` exactly, the other to a
    // whole number of pixels.
    static ScaleFactors scaleFactorsForMaxDimension(QSizeF extent, double limit);
    static ScaleFactors scaleFactorsForMaxWidth(QSizeF extent, double limit);
    // `image` scaled by `factors` (unchanged without factors or for an
    // empty image).
    static QImage scaledImage(const QImage& image, const ScaleFactors& factors);
    // The part of `image` inside (0, 0, width, height) of `crop`.
    static QImage croppedImage(const QImage& image, QSizeF crop);
    // The picture as displayed for the orientation value of `metadata`
    // (2..8 as the orientation tag defines them; anything else unchanged).
    static QImage orientedImage(const QImage& image, const QVariantMap& metadata);
    // The inner rectangle without the one-pixel border, in sRGB; null when
    // nothing remains.
    static QImage rasterizedImage(const QImage& image);
};
