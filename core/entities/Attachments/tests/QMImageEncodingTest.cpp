// Images as file bytes, and the image metadata of a library asset without
// a place.

#include "core/entities/Attachments/Photos/QMImageEncoding.h"
#include "core/entities/Attachments/Photos/QMPhotoProcessor.h"

#include "platform/images/ImageMetadataKeys.h"
#include "platform/photos/PhotoAsset.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QRandomGenerator>

namespace {

// Encodes images and decodes the bytes again to compare sizes and pixels, then checks the metadata
// built for an asset that has a date but no location. The noise comes from a fixed seed, so every
// run gets the same pixels. Noise compresses badly, which makes the JPEG quality show clearly in
// the byte count.
QImage noisyImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, random.generate() | 0xFF000000u);
    return image;
}

} // namespace

TEST(QMImageEncodingTest, a_bitmap_encodes_as_each_type_and_decodes_to_its_pixels)
{
    QImage image(8, 6, QImage::Format_ARGB32);
    image.fill(QColor(10, 200, 30));
    // Both formats are lossless here, so the decoded colour can be compared exactly; JPEG would
    // shift it.
    for (const QMBitmapFileType type : { QMBitmapFileType::png, QMBitmapFileType::bmp }) {
        const std::optional<QByteArray> bytes = QMImageDataForType(image, type);
        ASSERT_TRUE(bytes) << int(type);
        const QImage decoded = QImage::fromData(*bytes);
        EXPECT_EQ(decoded.size(), image.size());
        EXPECT_EQ(decoded.pixelColor(3, 3), QColor(10, 200, 30));
    }
    EXPECT_FALSE(QMImageDataForType(QImage(), QMBitmapFileType::png));
}

TEST(QMImageEncodingTest, JPEG_quality_is_the_compression_factor)
{
    const QImage image = noisyImage(64, 64);
    const QByteArray small = QMJPEGRepresentationWithCompressionQuality(image, 0.1).value();
    const QByteArray best = QMJPEGRepresentationWithCompressionQuality(image, 1).value();
    // Quality 0.1 must give less than half the bytes of quality 1, a margin wide enough not to
    // depend on encoder details.
    EXPECT_LT(small.size() * 2, best.size());
    EXPECT_EQ(QImage::fromData(small, "JPEG").size(), QSize(64, 64));
}

TEST(QMImageEncodingTest, a_vector_picture_encodes_through_a_bitmap_of_its_size)
{
    QPicture picture;
    QPainter painter(&picture);
    painter.fillRect(QRect(0, 0, 20, 10), Qt::red);
    // Ends the recording; the picture must not be encoded while the painter is still active on it.
    painter.end();
    const std::optional<QByteArray> png = QMPNGData(picture);
    ASSERT_TRUE(png);
    const QImage decoded = QImage::fromData(*png, "PNG");
    // A lower bound only, since the bitmap may come out slightly larger than the 20 x 10 drawing.
    EXPECT_GE(decoded.width(), 20);
    EXPECT_GE(decoded.height(), 10);
    EXPECT_EQ(decoded.pixelColor(5, 5), QColor(Qt::red));
    EXPECT_FALSE(QMPNGData(QPicture())) << "an empty picture has no bitmap";
}

TEST(QMImageEncodingTest, an_asset_without_a_place_gets_its_dates_in_the_current_zone)
{
    platform::PhotoAsset asset;
    asset.creationDate = QDateTime(QDate(2022, 3, 4), QTime(10, 0), QTimeZone::utc());
    // The expected text is worked out in the machine's own zone, so the test holds anywhere: two
    // hours east of UTC, 10:00 becomes 2022:03:04 12:00:00.
    const QString local = asset.creationDate->toLocalTime().toString(QStringLiteral("yyyy:MM:dd HH:mm:ss"));
    const QVariantMap metadata = QMPhotoProcessor::imageMetadataForAsset(asset);
    namespace keys = platform::imagekeys;
    EXPECT_EQ(metadata.value(keys::Exif).toMap().value(keys::DateTimeOriginal).toString(), local);
    EXPECT_EQ(metadata.value(keys::TIFF).toMap().value(keys::DateTime).toString(), local);
    EXPECT_FALSE(metadata.contains(keys::GPS));
}
