#pragma once
// Encoding an image as file bytes. A bitmap is encoded as it is; a vector
// picture is first drawn into a bitmap of its own size. Values only; any
// thread.

#include "qmcoreentities_export.h"
#include <QByteArray>
#include <QImage>
#include <QPicture>

#include <optional>

// The encoders the platform's image writers have.
enum class QMBitmapFileType { jpeg, png, bmp };

struct QMBitmapEncodingProperties {
    // JPEG only: 0 (smallest) to 1 (best); the encoder's default when unset.
    std::optional<double> compressionFactor;
};

// The bytes of `image` in `type`; none for a null image or a failed
// encoding.
QMCOREENTITIES_TESTING_EXPORT std::optional<QByteArray> QMImageDataForType(
    const QImage& image, QMBitmapFileType type, const QMBitmapEncodingProperties& properties = {});
// The same for a vector picture, drawn into a bitmap of its bounding size
// (from the origin) on a transparent ground; none for an empty picture.
QMCOREENTITIES_TESTING_EXPORT std::optional<QByteArray> QMImageDataForType(
    const QPicture& picture, QMBitmapFileType type, const QMBitmapEncodingProperties& properties = {});

// JPEG bytes with the compression factor `quality` (0 to 1).
QMCOREENTITIES_TESTING_EXPORT std::optional<QByteArray> QMJPEGRepresentationWithCompressionQuality(
    const QImage& image, double quality);
// PNG bytes without properties.
QMCOREENTITIES_TESTING_EXPORT std::optional<QByteArray> QMPNGData(const QImage& image);
QMCOREENTITIES_TESTING_EXPORT std::optional<QByteArray> QMPNGData(const QPicture& picture);
