// JPEG encoding with the kept metadata subset, and resizing to JPEG.

#include "core/entities/Attachments/Photos/QMPhotoProcessor.h"

#include "core/foundation/Support/QMMD5.h"
#include "core/foundation/Logging/QMLog.h"

#include "platform/dispatch/OperationQueue.h"
#include "platform/images/ExifMetadata.h"
#include "platform/images/ImageEncoding.h"
#include "platform/images/ImageMetadataKeys.h"

namespace {

constexpr double kPhotoJPEGQuality = 0.9;

// Peers and exports read exactly these tags of the pictures we write.
const QStringList& keptExifKeys()
{
    namespace keys = platform::imagekeys;
    static const QStringList names { keys::DateTimeDigitized, keys::DateTimeOriginal, keys::ExposureProgram,
        keys::ExposureTime, keys::FNumber, keys::FocalLength, keys::LensMake, keys::LensModel, keys::ISOSpeedRatings,
        keys::ExposureBiasValue };
    return names;
}

const QStringList& keptTIFFKeys()
{
    namespace keys = platform::imagekeys;
    static const QStringList names { keys::DateTime, keys::Make, keys::Model };
    return names;
}

QVariantMap keptGroupValues(const QVariantMap& group, const QStringList& names)
{
    QVariantMap kept;
    for (const QString& name : names) {
        const auto found = group.constFind(name);
        if (found != group.constEnd() && found->isValid())
            kept.insert(name, *found);
    }
    return kept;
}

platform::OperationQueue& photoProcessingQueue()
{
    static platform::OperationQueue* queue = [] {
        auto* made = new platform::OperationQueue(QStringLiteral("QMPhotoProcessor"));
        made->setQualityOfService(platform::QualityOfService::Background);
        made->setMaxConcurrentOperationCount(1);
        return made;
    }();
    return *queue;
}

} // namespace

QVariantMap QMPhotoProcessor::JPEGMetadataSubset(const std::optional<QVariantMap>& metadata)
{
    namespace keys = platform::imagekeys;
    const QVariantMap source = metadata.value_or(QVariantMap());
    QVariantMap subset;
    if (source.contains(keys::GPS))
        subset.insert(keys::GPS, source.value(keys::GPS).toMap());
    subset.insert(keys::Exif, keptGroupValues(source.value(keys::Exif).toMap(), keptExifKeys()));
    subset.insert(keys::TIFF, keptGroupValues(source.value(keys::TIFF).toMap(), keptTIFFKeys()));
    return subset;
}

QByteArray QMPhotoProcessor::JPEGDataForImage(const QImage& image, const std::optional<QVariantMap>& metadata)
{
    const QByteArray jpeg = platform::encodeJPEG(image, kPhotoJPEGQuality);
    if (jpeg.isEmpty())
        return {};
    QMResult<QByteArray> tagged = platform::writeJPEGMetadata(jpeg, JPEGMetadataSubset(metadata));
    if (!tagged)
        return {};
    return std::move(tagged).value();
}

std::optional<QMPhotoProcessorResizeResult> QMPhotoProcessor::JPEGDataForResizedImageFromData(
    const QByteArray& data, double maxDimension, bool doMD5)
{
    if (data.isEmpty() || maxDimension == 0)
        return std::nullopt;
    const std::optional<platform::ImageSource> source = platform::ImageSource::fromData(data);
    if (!source)
        return std::nullopt;
    const QImage rendered = createResizedImageFromSource(*source, maxDimension);
    if (rendered.isNull() || rendered.width() <= 0 || rendered.height() <= 0)
        return std::nullopt;
    // No metadata: resized copies carry no camera data.
    QMPhotoProcessorResizeResult result;
    result.data = JPEGDataForImage(rendered, std::nullopt);
    if (result.data.isEmpty())
        return std::nullopt;
    if (doMD5)
        result.md5 = qm_MD5(result.data);
    result.imageSize = QSizeF(rendered.size());
    return result;
}

void QMPhotoProcessor::JPEGDataForResizedImageFromData(
    const QByteArray& data, double maxDimension, ResizeCompletion completion)
{
    if (!completion) {
        QMLogError("No completion handler provided for (%@)!", QStringLiteral("JPEGDataForResizedImageFromData"));
        Q_ASSERT_X(false, "QMPhotoProcessor", "No completion handler provided");
        return;
    }
    photoProcessingQueue().addOperation([data, maxDimension, completion = std::move(completion)] {
        completion(JPEGDataForResizedImageFromData(data, maxDimension, true));
    });
}

void QMPhotoProcessor::waitUntilAsyncProcessingDone()
{
    photoProcessingQueue().waitUntilAllOperationsAreFinished();
}
