// Image sources: formats by signature, stored pixels and orientation, GIF headers, truncated bytes,
// files, HEIC, and JPEG and PNG encoding.
#include "platform/images/ExifMetadata.h"
#include "platform/images/ImageEncoding.h"
#include "platform/images/ImageMetadataKeys.h"
#include "platform/images/ImageSource.h"
#include "platform/images/tests/HeicFixtures.h"

#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>

namespace keys = platform::imagekeys;

namespace {

// A picture whose top quarter is red and the rest blue, so turns show
// (a band, not a row: JPEG blurs colour across a few pixels).
QImage markedPicture(int width, int height)
{
    // The band is height / 4 rows in integer division: a height of 30 gives 7 red rows, 0 to 6,
    // and a height of 4 gives one. Below 4 there is no band at all.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::blue);
    for (int y = 0; y < height / 4; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(255, 0, 0));
    return image;
}

// `format` is a Qt format name such as "JPEG", and the bytes never touch the disk.
QByteArray encodedAs(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// The smallest well-formed GIF: one white pixel.
QByteArray onePixelGIF()
{
    // Unsigned, because values above 127 would be a narrowing error in a braced list of signed
    // char.
    static const unsigned char bytes[] = { 'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0,
        0, 0x21, 0xF9, 4, 1, 0, 0, 0, 0, 0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 1, 0, 0x3B };
    // The length is passed explicitly, since the data contains zero bytes that would end a C
    // string.
    return QByteArray(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

} // namespace

TEST(ImageSourceTest, recognises_formats_by_their_signature_only)
{
    const QImage picture = markedPicture(6, 4);
    // The TIFF and WebP rows hold little more than a signature, which must be enough. Their
    // lengths are spelled out because the literals contain zero bytes: without the 16, the WebP
    // row would shrink to "RIFF". Two bytes of a JPEG start are too few and count as unknown.
    const struct {
        QByteArray bytes;
        platform::ImageFormat format;
    } cases[] = {
        { encodedAs(picture, "JPEG"), platform::ImageFormat::JPEG },
        { encodedAs(picture, "PNG"), platform::ImageFormat::PNG },
        { onePixelGIF(), platform::ImageFormat::GIF },
        { encodedAs(picture, "BMP"), platform::ImageFormat::BMP },
        { QByteArray("II*\0", 4) + QByteArray(16, '\0'), platform::ImageFormat::TIFF },
        { QByteArray("RIFF\0\0\0\0WEBPVP8 ", 16), platform::ImageFormat::WebP },
        { QByteArray("not an image at all"), platform::ImageFormat::Unknown },
        { QByteArray("\xFF\xD8", 2), platform::ImageFormat::Unknown },
        { QByteArray(), platform::ImageFormat::Unknown },
    };
    for (const auto& row : cases) {
        // Names the failing row by its first 12 bytes in hex, as the loop would otherwise not tell
        // which one it was.
        SCOPED_TRACE(row.bytes.left(12).toHex().toStdString());
        EXPECT_EQ(platform::imageFormatOfData(row.bytes), row.format);
        // A source exists exactly when the format is known, even if the bytes hold no complete
        // picture.
        EXPECT_EQ(platform::ImageSource::fromData(row.bytes).has_value(), row.format != platform::ImageFormat::Unknown);
    }
}

TEST(ImageSourceTest, reports_size_and_stored_pixels_without_applying_orientation)
{
    // Orientation 6 asks a viewer to turn the picture a quarter clockwise. Had it been applied, 40
    // x 30 would come out as 30 x 40.
    QVariantMap metadata { { keys::Orientation, 6 } };
    const QByteArray tagged = platform::writeJPEGMetadata(encodedAs(markedPicture(40, 30), "JPEG"), metadata).value();
    const auto source = platform::ImageSource::fromData(tagged);
    ASSERT_TRUE(source);
    const QVariantMap properties = source->properties().value();
    EXPECT_EQ(properties.value(keys::PixelWidth).toInt(), 40);
    EXPECT_EQ(properties.value(keys::PixelHeight).toInt(), 30);
    EXPECT_EQ(properties.value(keys::Orientation).toInt(), 6);
    const QImage pixels = source->decode();
    ASSERT_EQ(pixels.size(), QSize(40, 30));
    // Rows 0 to 6 are red, so (20, 2) lies inside the band and (2, 20) well below it. The loose
    // limits leave room for JPEG loss.
    EXPECT_GT(qRed(pixels.pixel(20, 2)), 200) << "the stored top band stays on top";
    EXPECT_LT(qRed(pixels.pixel(2, 20)), 60);
}

TEST(ImageSourceTest, gif_size_comes_from_its_header_and_truncated_bytes_have_no_properties)
{
    const auto gif = platform::ImageSource::fromData(onePixelGIF());
    ASSERT_TRUE(gif);
    EXPECT_EQ(gif->pixelSize(), QSize(1, 1));
    EXPECT_FALSE(gif->properties()->contains(keys::Exif));

    // Just the eight-byte PNG signature: enough to be recognised, with no header behind it to give
    // a size. Callers must therefore check properties and pixels even when they got a source.
    const auto broken = platform::ImageSource::fromData(QByteArray("\x89PNG\r\n\x1A\n", 8));
    ASSERT_TRUE(broken);
    EXPECT_FALSE(broken->properties().has_value());
    EXPECT_TRUE(broken->decode().isNull());
}

TEST(ImageSourceTest, reads_a_file_and_refuses_a_missing_one)
{
    const QString path = QDir(testsupport::makeScratchDirectory(QStringLiteral("image-source")))
                             .filePath(QStringLiteral("picture.png"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(encodedAs(markedPicture(9, 7), "PNG"));
    // Closing flushes QFile's buffer; without it the source could read an incomplete file.
    file.close();
    const auto source = platform::ImageSource::fromFile(path);
    ASSERT_TRUE(source);
    EXPECT_EQ(source->format(), platform::ImageFormat::PNG);
    EXPECT_EQ(source->decode().size(), QSize(9, 7));
    EXPECT_FALSE(platform::ImageSource::fromFile(path + QStringLiteral(".missing")));
}

TEST(ImageSourceTest, heic_is_decoded_with_its_size)
{
    const QByteArray heic = heicfixtures::heicOfSize(64, 48);
    if (heic.isEmpty())
        GTEST_SKIP() << "libheif was built without an HEVC encoder, so no HEIC fixture can be made";
    const auto source = platform::ImageSource::fromData(heic);
    ASSERT_TRUE(source);
    EXPECT_EQ(source->format(), platform::ImageFormat::HEIF);
    EXPECT_EQ(source->pixelSize(), QSize(64, 48));
    const QImage pixels = source->decode();
    ASSERT_EQ(pixels.size(), QSize(64, 48));
    // HEVC is lossy here, so the test compares channels instead of exact values; the fixture fills
    // red with 40 and blue with 200.
    EXPECT_GT(qBlue(pixels.pixel(10, 10)), qRed(pixels.pixel(10, 10)));
}

TEST(ImageEncodingTest, jpeg_quality_and_png_round_trip)
{
    QImage noisy(120, 90, QImage::Format_RGB32);
    // Busy detail makes the quality setting show clearly in the size, where a flat picture might
    // compress to nearly the same. Pixel (1, 2), for example, gets red 59, green 2 and blue 107.
    for (int y = 0; y < noisy.height(); ++y)
        for (int x = 0; x < noisy.width(); ++x)
            noisy.setPixel(x, y, qRgb((x * 37 + y * 11) % 256, (x * y) % 256, (x + y * 53) % 256));
    const QByteArray low = platform::encodeJPEG(noisy, 0.1);
    const QByteArray high = platform::encodeJPEG(noisy, 1.0);
    ASSERT_FALSE(low.isEmpty());
    EXPECT_EQ(platform::imageFormatOfData(low), platform::ImageFormat::JPEG);
    EXPECT_LT(low.size(), high.size());
    // A null image yields empty bytes, not a file without content.
    EXPECT_TRUE(platform::encodeJPEG(QImage(), 0.5).isEmpty());

    const QByteArray png = platform::encodePNG(noisy);
    // The reader may pick another pixel format, and QImage's comparison takes the format into
    // account, hence the conversion first.
    EXPECT_EQ(QImage::fromData(png).convertToFormat(QImage::Format_RGB32), noisy) << "PNG is lossless";
}
