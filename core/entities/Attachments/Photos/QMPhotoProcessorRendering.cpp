// Orientation, fit-to-limit scaling, cropping and rasterisation.

#include "core/entities/Attachments/Photos/QMPhotoProcessor.h"

#include "platform/images/ImageMetadataKeys.h"

#include <QColorSpace>
#include <QTransform>

#include <cmath>

namespace {

// The padding that the rasteriser's one-pixel border takes off again.
constexpr double kRenderingBorderAllowance = 2;

} // namespace

QMPhotoProcessor::ScaleFactors QMPhotoProcessor::scaleFactorsForMaxDimension(QSizeF extent, double limit)
{
    const double width = extent.width();
    const double height = extent.height();
    if (width <= 0 || height <= 0)
        return std::nullopt;
    if (limit == QMPhotoProcessorNoLimit)
        return std::pair(1.0, 1.0);
    const double fx = limit / width;
    const double fy = limit / height;
    if (std::min(fx, fy) >= 1)
        return std::nullopt;
    if (fy > fx)
        return std::pair(fx, std::floor(fx * height) / height);
    if (fx > fy)
        return std::pair(std::floor(fy * width) / width, fy);
    return std::pair(fx, fy);
}

QMPhotoProcessor::ScaleFactors QMPhotoProcessor::scaleFactorsForMaxWidth(QSizeF extent, double limit)
{
    const double width = extent.width();
    const double height = extent.height();
    if (width <= 0 || height <= 0)
        return std::nullopt;
    if (limit == QMPhotoProcessorNoLimit)
        return std::pair(1.0, 1.0);
    const double fx = limit / width;
    if (fx >= 1)
        return std::nullopt;
    return std::pair(fx, std::floor(fx * height) / height);
}

QImage QMPhotoProcessor::scaledImage(const QImage& image, const ScaleFactors& factors)
{
    if (!factors || image.isNull() || (factors->first == 1 && factors->second == 1))
        return image;
    // The factors are chosen so both products are whole numbers of pixels;
    // rounding only removes floating-point noise.
    const int width = int(std::lround(image.width() * factors->first));
    const int height = int(std::lround(image.height() * factors->second));
    if (width <= 0 || height <= 0)
        return {};
    return image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage QMPhotoProcessor::croppedImage(const QImage& image, QSizeF crop)
{
    const auto clampedExtent = [](double wanted, int available) {
        return wanted >= double(available) ? available : std::max(0, int(wanted));
    };
    const int width = clampedExtent(crop.width(), image.width());
    const int height = clampedExtent(crop.height(), image.height());
    if (width == image.width() && height == image.height())
        return image;
    return image.copy(0, 0, width, height);
}

QImage QMPhotoProcessor::orientedImage(const QImage& image, const QVariantMap& metadata)
{
    const QVariant value = metadata.value(platform::imagekeys::Orientation);
    if (!value.isValid() || image.isNull())
        return image;
    // Rotations are clockwise in image coordinates (y down).
    switch (value.toInt()) {
    case 2:
        return image.mirrored(true, false);
    case 3:
        return image.transformed(QTransform().rotate(180));
    case 4:
        return image.mirrored(false, true);
    case 5:
        return image.transformed(QTransform().rotate(90)).mirrored(true, false);
    case 6:
        return image.transformed(QTransform().rotate(90));
    case 7:
        return image.transformed(QTransform().rotate(90)).mirrored(false, true);
    case 8:
        return image.transformed(QTransform().rotate(270));
    default:
        return image;
    }
}

QImage QMPhotoProcessor::rasterizedImage(const QImage& image)
{
    if (image.width() <= 2 || image.height() <= 2)
        return {};
    QImage inner = image.copy(1, 1, image.width() - 2, image.height() - 2);
    if (inner.colorSpace().isValid() && inner.colorSpace() != QColorSpace(QColorSpace::SRgb))
        inner.convertToColorSpace(QColorSpace(QColorSpace::SRgb));
    return inner.convertToFormat(inner.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
}

QImage QMPhotoProcessor::createProcessedImageFromImage(
    const QImage& image, const QVariantMap& metadata, const Alteration& alteration)
{
    if (image.isNull())
        return {};
    // Adjustment data (AdjustmentXMP) needs filters this platform lacks, so
    // edits are skipped, as when they fail to load.
    QImage current = orientedImage(image, metadata);
    if (alteration)
        alteration(current);
    return rasterizedImage(current);
}

QImage QMPhotoProcessor::createProcessedImageFromImage(
    const QImage& image, const QVariantMap& metadata, double maxDimension)
{
    const double padded
        = maxDimension == QMPhotoProcessorNoLimit ? maxDimension : maxDimension + kRenderingBorderAllowance;
    return createProcessedImageFromImage(image, metadata, [padded](QImage& current) {
        current = scaledImage(current, scaleFactorsForMaxDimension(current.size(), padded));
        current = croppedImage(current, QSizeF(padded, padded));
    });
}

QImage QMPhotoProcessor::createProcessedImageFromImageToWidth(
    const QImage& image, const QVariantMap& metadata, double maxWidth)
{
    return createProcessedImageFromImage(image, metadata, [maxWidth](QImage& current) {
        current = scaledImage(current, scaleFactorsForMaxWidth(current.size(), maxWidth));
        current = croppedImage(current, QSizeF(maxWidth, QMPhotoProcessorNoLimit));
    });
}

QImage QMPhotoProcessor::createProcessedImageFromSource(
    const platform::ImageSource& source, const std::optional<QVariantMap>& metadata, const SourceAlteration& alteration)
{
    const QImage decoded = source.decode();
    if (decoded.isNull())
        return {};
    const QVariantMap properties = metadata ? *metadata : source.properties().value_or(QVariantMap());
    return alteration ? alteration(decoded, properties) : decoded;
}

QImage QMPhotoProcessor::createProcessedImageFromSource(
    const platform::ImageSource& source, const std::optional<QVariantMap>& metadata, double maxDimension)
{
    return createProcessedImageFromSource(
        source, metadata, [maxDimension](const QImage& image, const QVariantMap& properties) {
            return createProcessedImageFromImage(image, properties, maxDimension);
        });
}

QImage QMPhotoProcessor::createProcessedImageFromSourceToWidth(
    const platform::ImageSource& source, const std::optional<QVariantMap>& metadata, double maxWidth)
{
    return createProcessedImageFromSource(
        source, metadata, [maxWidth](const QImage& image, const QVariantMap& properties) {
            return createProcessedImageFromImageToWidth(image, properties, maxWidth);
        });
}

QImage QMPhotoProcessor::createResizedImageFromSource(const platform::ImageSource& source, double maxDimension)
{
    return createProcessedImageFromSource(source, std::nullopt, maxDimension);
}

QImage QMPhotoProcessor::createResizedImageFromSourceToWidth(const platform::ImageSource& source, double maxWidth)
{
    return createProcessedImageFromSourceToWidth(source, std::nullopt, maxWidth);
}
