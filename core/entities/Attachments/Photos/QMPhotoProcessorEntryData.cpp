// The bytes a photo attachment stores for a picture.

#include "core/entities/Attachments/Photos/QMPhotoProcessor.h"

#include "core/foundation/Collections/QMDictionaryUtilities.h"

#include <QFile>

namespace {

// The limit of an entry picture made from decoded pixels.
constexpr double kEntryImageMaxDimension = 3200;

} // namespace

QString QMPhotoProcessor::imageSourceType(const platform::ImageSource* source)
{
    if (source && source->format() == platform::ImageFormat::GIF)
        return QStringLiteral("gif");
    if (source && source->format() == platform::ImageFormat::PNG)
        return QStringLiteral("png");
    return QStringLiteral("jpeg");
}

bool QMPhotoProcessor::shouldUseOriginalImageDataForSource(const platform::ImageSource& source)
{
    const platform::ImageFormat format = source.format();
    return format == platform::ImageFormat::GIF || format == platform::ImageFormat::JPEG
        || format == platform::ImageFormat::PNG;
}

std::optional<QByteArray> QMPhotoProcessor::entryImageDataForSource(
    const platform::ImageSource& source, const QVariantMap& additionalMetadata)
{
    const QVariantMap metadata = dictionaryByRecursivelyMergingEntriesFromDictionary(
        source.properties().value_or(QVariantMap()), additionalMetadata);
    const QImage rendered = createProcessedImageFromSource(source, metadata, QMPhotoProcessorNoLimit);
    if (rendered.isNull())
        return std::nullopt;
    const QByteArray jpeg = JPEGDataForImage(rendered, metadata);
    if (jpeg.isEmpty())
        return std::nullopt;
    return jpeg;
}

std::optional<QByteArray> QMPhotoProcessor::entryImageDataForImageData(
    const QByteArray& data, const QVariantMap& additionalMetadata)
{
    const std::optional<platform::ImageSource> source = platform::ImageSource::fromData(data);
    if (!source)
        return std::nullopt;
    if (shouldUseOriginalImageDataForSource(*source))
        return data;
    return entryImageDataForSource(*source, additionalMetadata);
}

std::optional<QByteArray> QMPhotoProcessor::entryImageDataForImageFile(const QUrl& fileURL)
{
    QFile file(fileURL.toLocalFile());
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return entryImageDataForImageData(bytes);
}

std::optional<QByteArray> QMPhotoProcessor::entryImageDataForImage(const QImage& image, const QVariantMap& metadata)
{
    const QImage rendered = createProcessedImageFromImage(image, metadata, kEntryImageMaxDimension);
    if (rendered.isNull())
        return std::nullopt;
    const QByteArray jpeg = JPEGDataForImage(rendered, metadata);
    if (jpeg.isEmpty())
        return std::nullopt;
    return jpeg;
}
