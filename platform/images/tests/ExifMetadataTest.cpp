// Camera metadata: written tags read back, writing replaces the file's tags, and bytes that are no
// JPEG are refused.
#include "platform/images/ExifMetadata.h"
#include "platform/images/ImageMetadataKeys.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

namespace keys = platform::imagekeys;

namespace {

// Writes camera metadata into JPEG bytes and reads it back as nested maps, checking values,
// replacement and refusal. The tests build their input anew from the two helpers here, a small
// untagged JPEG and a full set of tags, so they share no state and can run in any order.
// Everything stays in memory.
QByteArray plainJPEG()
{
    QImage image(16, 12, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

// Covers the kinds of value that have to survive the trip: text, integers, a list, fractions, a
// negative fraction and coordinates. Orientation sits at the top level, while the other tags sit
// in the Exif, TIFF and GPS groups.
QVariantMap cameraMetadata()
{
    return QVariantMap {
        { keys::Orientation, 3 },
        { keys::Exif,
            QVariantMap { { keys::DateTimeOriginal, QStringLiteral("2024:05:06 07:08:09") },
                { keys::DateTimeDigitized, QStringLiteral("2024:05:06 07:08:10") }, { keys::ExposureProgram, 2 },
                { keys::ExposureTime, 0.008 }, { keys::FNumber, 2.8 }, { keys::FocalLength, 4.25 },
                { keys::LensMake, QStringLiteral("Lensmaker") }, { keys::LensModel, QStringLiteral("Wide 4.25mm") },
                { keys::ISOSpeedRatings, QVariantList { 100, 200 } }, { keys::ExposureBiasValue, -0.7 } } },
        { keys::TIFF,
            QVariantMap { { keys::DateTime, QStringLiteral("2024:05:07 01:02:03") },
                { keys::Make, QStringLiteral("Cameramaker") }, { keys::Model, QStringLiteral("Model 9") } } },
        { keys::GPS,
            QVariantMap { { keys::Latitude, 48.858222 }, { keys::LatitudeRef, QStringLiteral("S") },
                { keys::Longitude, 2.2945 }, { keys::LongitudeRef, QStringLiteral("W") }, { keys::Altitude, 35.5 },
                { keys::AltitudeRef, 1 } } },
    };
}

} // namespace

TEST(ExifMetadataTest, written_tags_read_back_with_their_values)
{
    const QByteArray jpeg = platform::writeJPEGMetadata(plainJPEG(), cameraMetadata()).value();
    const QVariantMap read = platform::readImageMetadata(jpeg);
    EXPECT_EQ(read.value(keys::Orientation).toInt(), 3);

    const QVariantMap exif = read.value(keys::Exif).toMap();
    EXPECT_EQ(exif.value(keys::DateTimeOriginal).toString(), QStringLiteral("2024:05:06 07:08:09"));
    EXPECT_EQ(exif.value(keys::DateTimeDigitized).toString(), QStringLiteral("2024:05:06 07:08:10"));
    EXPECT_EQ(exif.value(keys::ExposureProgram).toInt(), 2);
    // Exif stores fractions as pairs of integers, and EXPECT_DOUBLE_EQ tolerates only a few units
    // in the last place. The written pair must therefore divide back to practically the same
    // double, as 1/125 does for 0.008 and 14/5 for 2.8.
    EXPECT_DOUBLE_EQ(exif.value(keys::ExposureTime).toDouble(), 0.008);
    EXPECT_DOUBLE_EQ(exif.value(keys::FNumber).toDouble(), 2.8);
    EXPECT_DOUBLE_EQ(exif.value(keys::FocalLength).toDouble(), 4.25);
    EXPECT_EQ(exif.value(keys::LensMake).toString(), QStringLiteral("Lensmaker"));
    EXPECT_EQ(exif.value(keys::LensModel).toString(), QStringLiteral("Wide 4.25mm"));
    // Both speeds must return, in order; keeping just the first would fail.
    EXPECT_EQ(exif.value(keys::ISOSpeedRatings).toList(), (QVariantList { 100LL, 200LL }));
    // The only negative number in the set, so a sign lost in an unsigned field shows here.
    EXPECT_DOUBLE_EQ(exif.value(keys::ExposureBiasValue).toDouble(), -0.7);

    const QVariantMap tiff = read.value(keys::TIFF).toMap();
    EXPECT_EQ(tiff.value(keys::DateTime).toString(), QStringLiteral("2024:05:07 01:02:03"));
    EXPECT_EQ(tiff.value(keys::Make).toString(), QStringLiteral("Cameramaker"));
    EXPECT_EQ(tiff.value(keys::Model).toString(), QStringLiteral("Model 9"));

    const QVariantMap gps = read.value(keys::GPS).toMap();
    // Exif keeps coordinates as degrees, minutes and seconds, so a small rounding error is
    // allowed: 48.858222 is 48 degrees, 51 minutes and 29.5992 seconds.
    EXPECT_NEAR(gps.value(keys::Latitude).toDouble(), 48.858222, 1e-6);
    // The hemisphere travels in the reference alone: the latitude stays positive even for south,
    // and likewise the longitude for west.
    EXPECT_EQ(gps.value(keys::LatitudeRef).toString(), QStringLiteral("S"));
    EXPECT_NEAR(gps.value(keys::Longitude).toDouble(), 2.2945, 1e-6);
    EXPECT_EQ(gps.value(keys::LongitudeRef).toString(), QStringLiteral("W"));
    EXPECT_DOUBLE_EQ(gps.value(keys::Altitude).toDouble(), 35.5);
    // Reference 1 means below sea level, and again the altitude itself stays positive.
    EXPECT_EQ(gps.value(keys::AltitudeRef).toInt(), 1);

    // The pixels are untouched.
    EXPECT_EQ(QImage::fromData(jpeg).size(), QSize(16, 12));
}

TEST(ExifMetadataTest, writing_replaces_what_the_file_had)
{
    const QByteArray tagged = platform::writeJPEGMetadata(plainJPEG(), cameraMetadata()).value();
    const QVariantMap onlyMake { { keys::TIFF, QVariantMap { { keys::Make, QStringLiteral("Other") } } } };
    const QVariantMap read = platform::readImageMetadata(platform::writeJPEGMetadata(tagged, onlyMake).value());
    // Comparing the whole map makes any leftover fail, be it the old orientation, the model or an
    // entire Exif or GPS group.
    EXPECT_EQ(read, (QVariantMap { { keys::TIFF, QVariantMap { { keys::Make, QStringLiteral("Other") } } } }));
    // An untagged picture reads as empty, which shows that the tags seen above come from the
    // writer and not from Qt's JPEG encoder.
    EXPECT_TRUE(platform::readImageMetadata(plainJPEG()).isEmpty());
}

TEST(ExifMetadataTest, refuses_bytes_that_are_no_jpeg)
{
    EXPECT_FALSE(platform::writeJPEGMetadata(QByteArray("plain text"), cameraMetadata()).ok());
    EXPECT_TRUE(platform::readImageMetadata(QByteArray("plain text")).isEmpty());
    // These are the first three bytes of a little-endian TIFF header, which is eight bytes long,
    // so the block ends before any tag.
    EXPECT_TRUE(platform::readExifBlock(QByteArray("II*")).isEmpty());
}
