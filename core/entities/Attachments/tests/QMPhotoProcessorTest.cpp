// The photo pipeline's sizes, turns, kept metadata and readings.

#include "core/entities/Attachments/Photos/QMPhotoProcessor.h"

#include "core/entities/Attachments/tests/QMPhotoFixtures.h"
#include "core/foundation/Collections/QMDictionaryUtilities.h"
#include "core/foundation/Support/QMMD5.h"

#include "platform/images/ImageMetadataKeys.h"
#include "platform/photos/PhotoAsset.h"

#include "platform/testsupport/ProcessTimeZone.h"

#include <gtest/gtest.h>

#include <QMutex>
#include <QTransform>

namespace keys = platform::imagekeys;
using phototest::bandedImage;
using phototest::encodedImage;
using phototest::jpegWithMetadata;

namespace {

// Checks the processor that turns image bytes into what is stored: resized or full-size JPEGs,
// kept originals, and readings such as place, date and camera values. Inputs are made in memory by
// the fixtures, so each test knows the exact pixels and metadata it put in. Renderings lose a
// border of one pixel on each side, which explains the odd sizes expected throughout. Orientation
// is applied to the pixels and then dropped from the metadata, while JPEG, PNG and GIF bytes that
// are kept as an entry image pass through untouched. Dates without a zone are read in the zone
// given, else in that of the place, else in that of the device.
QSize jpegSize(const QByteArray& bytes)
{
    return QImage::fromData(bytes, "JPEG").size();
}

QVariantMap gpsOnly(const QVariantMap& gps)
{
    return { { keys::GPS, gps } };
}

} // namespace

TEST(QMPhotoProcessorTest, resizes_to_the_limit_less_the_border)
{
    // The limit holds after the border is cut, so scaling aims two pixels higher. 4000 x 3000 at
    // 3200 is scaled to 3202 x 2401 (2401.5 rounded down) and cut to 3200 x 2399. 600 x 641 at 500
    // has its height as the long side: 502 / 641 * 600 is 469.9, so 469, less 2 gives 467. 800 x
    // 600 is under the limit, is not enlarged, and loses just the border.
    const struct {
        QSize picture;
        double limit;
        QSize expected;
    } cases[] = {
        { QSize(4000, 3000), 3200, QSize(3200, 2399) },
        { QSize(800, 600), 3200, QSize(798, 598) },
        { QSize(4000, 3000), 500, QSize(500, 374) },
        { QSize(600, 641), 500, QSize(467, 500) },
        { QSize(1200, 800), 500, QSize(500, 332) },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(QStringLiteral("%1x%2 at %3")
                         .arg(row.picture.width())
                         .arg(row.picture.height())
                         .arg(row.limit)
                         .toStdString());
        const QByteArray input = encodedImage(bandedImage(row.picture.width(), row.picture.height()), "PNG");
        const auto result = QMPhotoProcessor::JPEGDataForResizedImageFromData(input, row.limit);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->imageSize, QSizeF(row.expected));
        // The reported size is compared with the decoded bytes as well, so a size that was only
        // calculated and never reached would show.
        EXPECT_EQ(jpegSize(result->data), row.expected);
        EXPECT_EQ(result->md5, qm_MD5(result->data));
    }
    // With false as the last argument the digest is left out, so callers that pass it must not
    // rely on md5 being there.
    const QByteArray small = encodedImage(bandedImage(20, 10), "PNG");
    EXPECT_FALSE(QMPhotoProcessor::JPEGDataForResizedImageFromData(small, 100, false)->md5);
}

TEST(QMPhotoProcessorTest, scale_factors_keep_one_side_exact_and_the_other_whole)
{
    // 3202 is the 3200 limit plus the border. The long side takes 3202 / 4000 = 0.8005 exactly;
    // the other would be 2401.5 pixels, so its factor is lowered to land on 2401 whole. The two
    // factors therefore differ slightly, which avoids a partly covered row of pixels.
    const auto factors = QMPhotoProcessor::scaleFactorsForMaxDimension(QSizeF(4000, 3000), 3202);
    ASSERT_TRUE(factors);
    EXPECT_DOUBLE_EQ(factors->first, 3202.0 / 4000);
    EXPECT_DOUBLE_EQ(factors->second, 2401.0 / 3000);
    // A picture already within the limit gives no factors at all, whereas having no limit gives a
    // pair of ones. Callers have to tell the two answers apart. A picture with an empty side gives
    // none either.
    EXPECT_FALSE(QMPhotoProcessor::scaleFactorsForMaxDimension(QSizeF(800, 600), 3202));
    EXPECT_EQ(
        QMPhotoProcessor::scaleFactorsForMaxDimension(QSizeF(800, 600), QMPhotoProcessorNoLimit), std::pair(1.0, 1.0));
    EXPECT_FALSE(QMPhotoProcessor::scaleFactorsForMaxDimension(QSizeF(0, 600), 100));

    // Fit to width: 1000 x 500 at 400 is scaled by 0.4 both ways and loses
    // the border.
    const QImage wide = bandedImage(1000, 500);
    const auto widthFactors = QMPhotoProcessor::scaleFactorsForMaxWidth(wide.size(), 400);
    ASSERT_TRUE(widthFactors);
    EXPECT_DOUBLE_EQ(widthFactors->first, 0.4);
    EXPECT_DOUBLE_EQ(widthFactors->second, 0.4);
    // Here the width asked for is the width before the border is cut: 400 x 200 becomes 398 x 198.
    // The resize by largest side differs in this, since it adds the border first and ends exactly
    // on its limit.
    EXPECT_EQ(QMPhotoProcessor::createProcessedImageFromImageToWidth(wide, {}, 400).size(), QSize(398, 198));
}

TEST(QMPhotoProcessorTest, nothing_comes_of_no_limit_no_image_or_an_empty_rendering)
{
    const QByteArray png = encodedImage(bandedImage(40, 30), "PNG");
    // A limit of 0 is not read as "no limit"; QMPhotoProcessorNoLimit stands for that. It gives no
    // result, as do bytes that don't decode and empty input.
    EXPECT_FALSE(QMPhotoProcessor::JPEGDataForResizedImageFromData(png, 0));
    EXPECT_FALSE(QMPhotoProcessor::JPEGDataForResizedImageFromData(QByteArray("no picture"), 500));
    EXPECT_FALSE(QMPhotoProcessor::JPEGDataForResizedImageFromData(QByteArray(), 500));
    // A 2-pixel-high picture has nothing left inside its border.
    EXPECT_FALSE(QMPhotoProcessor::JPEGDataForResizedImageFromData(encodedImage(bandedImage(40, 2), "PNG"), 500));
}

TEST(QMPhotoProcessorTest, orientation_six_turns_the_top_row_into_the_right_column)
{
    const QImage stored = bandedImage(40, 30);
    // Orientation 6 calls for a quarter turn clockwise. In a picture 30 high the stored pixel (x,
    // y) moves to (29 - y, x), so the top row y = 0 becomes the column x = 29, read from top to
    // bottom.
    const QImage turned = QMPhotoProcessor::orientedImage(stored, { { keys::Orientation, 6 } });
    ASSERT_EQ(turned.size(), QSize(30, 40));
    for (int y = 0; y < 40; ++y)
        EXPECT_EQ(turned.pixel(29, y), stored.pixel(y, 0)) << y;
    // Column 0 comes from the stored bottom row, so (0, 20) was (20, 29), which lies in the blue
    // band.
    EXPECT_EQ(qBlue(turned.pixel(0, 20)), 255);

    // 5 and 7 are the two diagonal mirrors: 180 degrees apart.
    const QImage five = QMPhotoProcessor::orientedImage(stored, { { keys::Orientation, 5 } });
    const QImage seven = QMPhotoProcessor::orientedImage(stored, { { keys::Orientation, 7 } });
    EXPECT_EQ(five.size(), QSize(30, 40));
    EXPECT_EQ(five.transformed(QTransform().rotate(180)), seven);
    // Shows that the picture isn't symmetric under a half turn; if it were, the check above would
    // pass even with 5 and 7 handled alike.
    EXPECT_NE(five, seven);

    // Orientation 1 and a missing orientation both mean upright, and the picture comes back pixel
    // for pixel.
    EXPECT_EQ(QMPhotoProcessor::orientedImage(stored, { { keys::Orientation, 1 } }), stored);
    EXPECT_EQ(QMPhotoProcessor::orientedImage(stored, {}), stored);
}

TEST(QMPhotoProcessorTest, a_turned_jpeg_is_rendered_upright_without_its_orientation)
{
    const QByteArray tagged = jpegWithMetadata(400, 300, { { keys::Orientation, 6 } });
    const auto result = QMPhotoProcessor::JPEGDataForResizedImageFromData(tagged, 3200);
    ASSERT_TRUE(result);
    // The turn comes before the sizes are taken: 400 x 300 becomes 300 x 400, and the border
    // leaves 298 x 398.
    EXPECT_EQ(result->imageSize, QSizeF(298, 398));
    const QImage upright = QImage::fromData(result->data);
    // JPEG is lossy, so the colours are checked against a threshold and not for an exact value.
    EXPECT_GT(qRed(upright.pixel(290, 200)), 200) << "the stored top band is now on the right";
    EXPECT_GT(qBlue(upright.pixel(10, 200)), 200);
    // The pixels are already upright. A tag left in the file would make a viewer turn them a
    // second time.
    EXPECT_FALSE(platform::readImageMetadata(result->data).contains(keys::Orientation));
}

TEST(QMPhotoProcessorTest, jpeg_keeps_exactly_the_shared_metadata_subset)
{
    // Orientation is present twice, at the top level and in the TIFF group, and both must go.
    // UserComment stands for an entry outside the subset.
    const QVariantMap everything {
        { keys::Orientation, 6 },
        { keys::Exif,
            QVariantMap { { keys::DateTimeOriginal, QStringLiteral("2020:01:02 03:04:05") },
                { keys::DateTimeDigitized, QStringLiteral("2020:01:02 03:04:06") }, { keys::ExposureProgram, 2 },
                { keys::ExposureTime, 0.01 }, { keys::FNumber, 1.8 }, { keys::FocalLength, 4.2 },
                { keys::LensMake, QStringLiteral("LM") }, { keys::LensModel, QStringLiteral("Lens") },
                { keys::ISOSpeedRatings, QVariantList { 64 } }, { keys::ExposureBiasValue, 0.5 },
                { QStringLiteral("UserComment"), QStringLiteral("dropped") } } },
        { keys::TIFF,
            QVariantMap { { keys::DateTime, QStringLiteral("2020:01:02 03:04:07") },
                { keys::Make, QStringLiteral("Maker") }, { keys::Model, QStringLiteral("Model") },
                { keys::Orientation, 6 } } },
        { keys::GPS, QVariantMap { { keys::Latitude, 10.5 }, { keys::LatitudeRef, QStringLiteral("N") } } },
    };
    const QVariantMap subset = QMPhotoProcessor::JPEGMetadataSubset(everything);
    // The expectation is the input less the dropped entries, so the test fails when a wanted key
    // gets lost as well as when an unwanted one gets through.
    QVariantMap expectedExif = everything.value(keys::Exif).toMap();
    expectedExif.remove(QStringLiteral("UserComment"));
    QVariantMap expectedTIFF = everything.value(keys::TIFF).toMap();
    expectedTIFF.remove(keys::Orientation);
    EXPECT_EQ(subset,
        (QVariantMap {
            { keys::Exif, expectedExif }, { keys::TIFF, expectedTIFF }, { keys::GPS, everything.value(keys::GPS) } }));

    // And that is what the written file carries.
    const QByteArray jpeg = QMPhotoProcessor::JPEGDataForImage(bandedImage(30, 20), everything);
    const QVariantMap written = platform::readImageMetadata(jpeg);
    EXPECT_FALSE(written.contains(keys::Orientation));
    // Only the keys are compared, because EXIF stores many numbers as fractions and a value may
    // come back in a slightly different form.
    EXPECT_EQ(written.value(keys::Exif).toMap().keys(), expectedExif.keys());
    EXPECT_EQ(written.value(keys::TIFF).toMap().keys(), expectedTIFF.keys());
    EXPECT_EQ(written.value(keys::GPS).toMap().keys(), everything.value(keys::GPS).toMap().keys());

    // Without metadata the groups are empty and there is no place.
    EXPECT_EQ(QMPhotoProcessor::JPEGMetadataSubset(std::nullopt),
        (QVariantMap { { keys::Exif, QVariantMap() }, { keys::TIFF, QVariantMap() } }));
    // The source here does carry metadata, and the resized copy has none: resizing from data
    // doesn't take it over. Whoever needs place or date has to read them from the original bytes.
    const auto resized = QMPhotoProcessor::JPEGDataForResizedImageFromData(jpeg, 500);
    ASSERT_TRUE(resized);
    EXPECT_TRUE(platform::readImageMetadata(resized->data).isEmpty());
}

TEST(QMPhotoProcessorTest, gif_jpeg_and_png_are_kept_byte_for_byte)
{
    const QByteArray jpeg = jpegWithMetadata(50, 40, { { keys::Orientation, 6 } });
    const QByteArray png = encodedImage(bandedImage(50, 40), "PNG");
    const QByteArray gif = phototest::gifOfLength(100);
    for (const QByteArray& bytes : { jpeg, png, gif }) {
        // The extra metadata names another orientation and must have no effect, since writing it
        // would mean changing the bytes. The JPEG's own orientation tag survives for the same
        // reason, so a kept picture may still need turning when it is shown.
        const auto kept = QMPhotoProcessor::entryImageDataForImageData(bytes, { { keys::Orientation, 3 } });
        ASSERT_TRUE(kept);
        EXPECT_EQ(*kept, bytes);
    }
    // Bytes that can't be decoded and a file that can't be read both give an empty result.
    EXPECT_FALSE(QMPhotoProcessor::entryImageDataForImageData(QByteArray("no picture")));
    EXPECT_FALSE(
        QMPhotoProcessor::entryImageDataForImageFile(QUrl::fromLocalFile(QStringLiteral("/no/such/file.jpg"))));
}

TEST(QMPhotoProcessorTest, other_formats_become_a_full_size_jpeg_with_merged_metadata)
{
    // BMP is not among the formats kept as they are, so it is rendered. No limit applies, and 120
    // x 80 loses only the border, giving 118 x 78. The extra metadata can be merged in here
    // because a new file is written anyway.
    const QByteArray bmp = encodedImage(bandedImage(120, 80), "BMP");
    const QVariantMap extra { { keys::Exif, QVariantMap { { keys::LensModel, QStringLiteral("Added") } } } };
    const auto rendered = QMPhotoProcessor::entryImageDataForImageData(bmp, extra);
    ASSERT_TRUE(rendered);
    EXPECT_EQ(platform::imageFormatOfData(*rendered), platform::ImageFormat::JPEG);
    EXPECT_EQ(jpegSize(*rendered), QSize(118, 78));
    EXPECT_EQ(platform::readImageMetadata(*rendered).value(keys::Exif).toMap().value(keys::LensModel).toString(),
        QStringLiteral("Added"));
}

TEST(QMPhotoProcessorTest, heic_is_rendered_full_size_less_the_border)
{
    const QByteArray heic = phototest::heicOfSize(4032, 3024);
    // Whether a HEIC picture can be made depends on the local codec library. An empty fixture
    // skips the test, so that a missing encoder isn't reported as an error of the processor.
    if (heic.isEmpty())
        GTEST_SKIP() << "libheif was built without an HEVC encoder, so no HEIC fixture can be made";
    const auto rendered = QMPhotoProcessor::entryImageDataForImageData(heic);
    ASSERT_TRUE(rendered);
    EXPECT_EQ(jpegSize(*rendered), QSize(4030, 3022));
    const auto source = platform::ImageSource::fromData(heic);
    // The answer is the type the picture will be stored as, not the one it came in: HEIC is
    // rendered, so it counts as a JPEG.
    EXPECT_EQ(QMPhotoProcessor::imageSourceType(&*source), QStringLiteral("jpeg"));
}

// The merge the processor applies to a rendering's metadata.
TEST(QMPhotoProcessorTest, merging_metadata_lets_the_extra_entries_win_and_merges_groups)
{
    // FNumber is in both maps and ends as 4.0 from the extra one. LensMake is only in the base and
    // survives because the Exif groups are merged entry by entry; a plain replacement of the
    // top-level value would lose it.
    const QVariantMap base { { keys::Orientation, 1 },
        { keys::Exif, QVariantMap { { keys::FNumber, 2.0 }, { keys::LensMake, QStringLiteral("A") } } } };
    const QVariantMap extra { { keys::Orientation, 6 }, { keys::Exif, QVariantMap { { keys::FNumber, 4.0 } } } };
    EXPECT_EQ(dictionaryByRecursivelyMergingEntriesFromDictionary(base, extra),
        (QVariantMap { { keys::Orientation, 6 },
            { keys::Exif, QVariantMap { { keys::FNumber, 4.0 }, { keys::LensMake, QStringLiteral("A") } } } }));
}

TEST(QMPhotoProcessorTest, file_type_of_a_source)
{
    const auto gif = platform::ImageSource::fromData(phototest::gifOfLength(50));
    const auto png = platform::ImageSource::fromData(encodedImage(bandedImage(4, 4), "PNG"));
    const auto bmp = platform::ImageSource::fromData(encodedImage(bandedImage(4, 4), "BMP"));
    EXPECT_EQ(QMPhotoProcessor::imageSourceType(&*gif), QStringLiteral("gif"));
    EXPECT_EQ(QMPhotoProcessor::imageSourceType(&*png), QStringLiteral("png"));
    // A BMP and a missing source both answer "jpeg", the first because it gets rendered, the
    // second as the fallback. This must agree with shouldUseOriginalImageDataForSource(), which
    // refuses the BMP below.
    EXPECT_EQ(QMPhotoProcessor::imageSourceType(&*bmp), QStringLiteral("jpeg"));
    EXPECT_EQ(QMPhotoProcessor::imageSourceType(nullptr), QStringLiteral("jpeg"));
    EXPECT_FALSE(QMPhotoProcessor::shouldUseOriginalImageDataForSource(*bmp));
}

TEST(QMPhotoProcessorTest, location_follows_the_references_and_refuses_zero)
{
    // EXIF stores unsigned magnitudes, and the reference beside each gives the sign: S and W make
    // a coordinate negative, and an altitude reference of 1 means below sea level, so 12 becomes
    // -12. In the fourth row a latitude of 0 makes the whole location invalid, though its
    // longitude is fine.
    const struct {
        QVariantMap gps;
        std::optional<QMLocationCoordinate2D> expected;
        std::optional<double> altitude;
    } cases[] = {
        { { { keys::Latitude, 48.85 }, { keys::LatitudeRef, QStringLiteral("S") }, { keys::Longitude, 2.35 },
              { keys::LongitudeRef, QStringLiteral("E") } },
            QMLocationCoordinate2D { -48.85, 2.35 }, std::nullopt },
        { { { keys::Latitude, 48.85 }, { keys::LatitudeRef, QStringLiteral("N") }, { keys::Longitude, 2.35 },
              { keys::LongitudeRef, QStringLiteral("W") }, { keys::Altitude, 12.0 }, { keys::AltitudeRef, 1 } },
            QMLocationCoordinate2D { 48.85, -2.35 }, -12.0 },
        // No latitude reference counts as southern.
        { { { keys::Latitude, 10.0 }, { keys::Longitude, 20.0 }, { keys::LongitudeRef, QStringLiteral("E") } },
            QMLocationCoordinate2D { -10.0, 20.0 }, std::nullopt },
        { { { keys::Latitude, 0.0 }, { keys::LatitudeRef, QStringLiteral("N") }, { keys::Longitude, 20.0 },
              { keys::LongitudeRef, QStringLiteral("E") } },
            std::nullopt, std::nullopt },
        { {}, std::nullopt, std::nullopt },
    };
    for (const auto& row : cases) {
        // An empty row writes no GPS group at all, which tests the missing group and not an empty
        // one.
        const QByteArray jpeg = jpegWithMetadata(20, 20, row.gps.isEmpty() ? QVariantMap() : gpsOnly(row.gps));
        const std::optional<QMImageLocation> location = QMPhotoProcessor::locationForImageData(jpeg);
        // Stops the test when the two disagree, because the lines below dereference the expected
        // value once a location is there.
        ASSERT_EQ(location.has_value(), row.expected.has_value());
        if (!location)
            continue;
        EXPECT_NEAR(location->coordinate.latitude, row.expected->latitude, 1e-6);
        EXPECT_NEAR(location->coordinate.longitude, row.expected->longitude, 1e-6);
        // The vertical accuracy tells whether the altitude means anything: 0 when one was read, -1
        // when there was none. A reader has to look at it before using the altitude.
        EXPECT_EQ(location->verticalAccuracy, row.altitude ? 0 : -1);
        if (row.altitude) {
            EXPECT_DOUBLE_EQ(location->altitude, *row.altitude);
        }
    }
}

TEST(QMPhotoProcessorTest, capture_date_in_the_given_zone_else_the_place_zone)
{
    const QTimeZone plusTwo(2 * 3600);
    // Only the digitized date is present, so it has to serve as the capture date. The text holds
    // no zone, and the zone passed in decides which instant it means.
    const QByteArray dated = jpegWithMetadata(
        20, 20, { { keys::Exif, QVariantMap { { keys::DateTimeDigitized, QStringLiteral("2021:06:07 08:09:10") } } } });
    EXPECT_EQ(QMPhotoProcessor::photoDateForImageData(dated, plusTwo),
        QDateTime(QDate(2021, 6, 7), QTime(8, 9, 10), plusTwo));

    // Original wins over digitized; a place at 45 degrees east reads at +3.
    const QByteArray placed = jpegWithMetadata(20, 20,
        { { keys::Exif,
              QVariantMap { { keys::DateTimeOriginal, QStringLiteral("2021:06:07 12:00:00") },
                  { keys::DateTimeDigitized, QStringLiteral("2000:01:01 00:00:00") } } },
            { keys::GPS,
                QVariantMap { { keys::Latitude, 10.0 }, { keys::LatitudeRef, QStringLiteral("N") },
                    { keys::Longitude, 45.0 }, { keys::LongitudeRef, QStringLiteral("E") } } } });
    // QDateTime compares instants, not readings: 12:00 at +3 is the same moment as 9:00 UTC. Had
    // the digitized date been used, the year would be 2000.
    EXPECT_EQ(QMPhotoProcessor::photoDateForImageData(placed, std::nullopt),
        QDateTime(QDate(2021, 6, 7), QTime(9, 0), QTimeZone::utc()));

    const QByteArray undated = jpegWithMetadata(20, 20, {});
    // Without a date in the metadata the result is empty, with or without a zone; no other date is
    // put in its place.
    EXPECT_FALSE(QMPhotoProcessor::photoDateForImageData(undated, plusTwo));
    EXPECT_FALSE(QMPhotoProcessor::photoDateForImageData(undated, std::nullopt));
}

TEST(QMPhotoProcessorTest, capture_date_of_a_photo_at_sea_reads_in_the_device_zone)
{
    // Mid-Atlantic has no zone of its own; the reading stays the device's
    // local time instead of turning into GMT.
    const testsupport::ScopedProcessTimeZone tokyo("Asia/Tokyo");
    const QByteArray atSea = jpegWithMetadata(20, 20,
        { { keys::Exif, QVariantMap { { keys::DateTimeOriginal, QStringLiteral("2021:06:07 12:00:00") } } },
            { keys::GPS,
                QVariantMap { { keys::Latitude, 30.0 }, { keys::LatitudeRef, QStringLiteral("N") },
                    { keys::Longitude, 40.0 }, { keys::LongitudeRef, QStringLiteral("W") } } } });
    // 12:00 in Tokyo, nine hours ahead, is 3:00 UTC. A fallback to GMT would give 12:00 UTC, so
    // the process zone is set to one that keeps the two answers apart.
    EXPECT_EQ(QMPhotoProcessor::photoDateForImageData(atSea, std::nullopt),
        QDateTime(QDate(2021, 6, 7), QTime(3, 0), QTimeZone::utc()));
}

TEST(QMPhotoProcessorTest, camera_metadata_under_the_photo_keys)
{
    const QByteArray jpeg = jpegWithMetadata(20, 20,
        { { keys::TIFF,
              QVariantMap { { keys::Make, QStringLiteral("Maker") }, { keys::Model, QStringLiteral("M1") } } },
            { keys::Exif,
                QVariantMap { { keys::FNumber, 2.8 }, { keys::ISOSpeedRatings, QVariantList { 400 } },
                    { keys::ExposureBiasValue, -1.0 }, { keys::FocalLength, 26.0 },
                    { keys::LensMake, QStringLiteral("LM") } } } });
    // The entries of the TIFF and Exif groups come out side by side in one flat map under the
    // photo's own keys.
    const QVariantMap metadata = QMPhotoProcessor::metaDataForImageData(jpeg);
    EXPECT_EQ(metadata.value(QMPhotoMetadataCameraMake).toString(), QStringLiteral("Maker"));
    EXPECT_EQ(metadata.value(QMPhotoMetadataCameraModel).toString(), QStringLiteral("M1"));
    EXPECT_EQ(metadata.value(QMPhotoMetadataLensMake).toString(), QStringLiteral("LM"));
    // A value the picture doesn't have leaves no key behind, so contains() is a fair test for it.
    EXPECT_FALSE(metadata.contains(QMPhotoMetadataLensModel));
    EXPECT_DOUBLE_EQ(metadata.value(QMPhotoMetadataFNumber).toDouble(), 2.8);
    EXPECT_DOUBLE_EQ(metadata.value(QMPhotoMetadataFocalLength).toDouble(), 26.0);
    EXPECT_DOUBLE_EQ(metadata.value(QMPhotoMetadataExposureBiasValue).toDouble(), -1.0);
    // The ISO value stays a list, as EXIF has it, while the other numbers come out single. A
    // caller has to take the element out itself.
    EXPECT_EQ(metadata.value(QMPhotoMetadataISO).toList(), (QVariantList { 400LL }));
    EXPECT_TRUE(QMPhotoProcessor::metaDataForImageData(QByteArray("none")).isEmpty());
    // Pins the text of the key, so that renaming the constant's value can't go unnoticed by code
    // that uses the literal string.
    EXPECT_EQ(QMPhotoMetadataISO, QStringLiteral("QMPhotoMetadataISO"));
}

TEST(QMPhotoProcessorTest, gps_dictionary_of_a_location)
{
    EXPECT_FALSE(QMPhotoProcessor::gpsMetadataDictionaryFromLocation(std::nullopt));
    QMImageLocation location;
    // The reverse of reading a location: the sign moves into the reference, so -33.5 becomes 33.5
    // with S, and -70.25 becomes 70.25 with W.
    location.coordinate = { -33.5, -70.25 };
    location.altitude = 500;
    // A negative accuracy marks the altitude as unknown, so the 500 is not written. With 3 below,
    // the same 500 does appear.
    location.verticalAccuracy = -1;
    EXPECT_EQ(QMPhotoProcessor::gpsMetadataDictionaryFromLocation(location),
        (QVariantMap { { keys::Latitude, 33.5 }, { keys::Longitude, 70.25 }, { keys::LatitudeRef, QStringLiteral("S") },
            { keys::LongitudeRef, QStringLiteral("W") } }));
    location.verticalAccuracy = 3;
    EXPECT_EQ(QMPhotoProcessor::gpsMetadataDictionaryFromLocation(location)->value(keys::Altitude).toDouble(), 500);
}

TEST(QMPhotoProcessorTest, asset_metadata_dates_in_the_place_zone)
{
    platform::PhotoAsset asset;
    asset.creationDate = QDateTime(QDate(2022, 3, 4), QTime(10, 0), QTimeZone::utc());
    // A longitude of 45 degrees east puts the place at +3, so 10:00 UTC is written as 13:00. EXIF
    // text holds no zone, and photoDateForImageData() reads it in the zone of the place, so
    // writing in that same zone keeps the instant.
    asset.location = platform::PhotoAssetLocation { 10, 45, std::nullopt };
    const QVariantMap metadata = QMPhotoProcessor::imageMetadataForAsset(asset);
    EXPECT_EQ(metadata.value(keys::Exif).toMap().value(keys::DateTimeOriginal).toString(),
        QStringLiteral("2022:03:04 13:00:00"));
    EXPECT_EQ(metadata.value(keys::Exif).toMap().value(keys::DateTimeDigitized).toString(),
        QStringLiteral("2022:03:04 13:00:00"));
    EXPECT_EQ(
        metadata.value(keys::TIFF).toMap().value(keys::DateTime).toString(), QStringLiteral("2022:03:04 13:00:00"));
    EXPECT_EQ(metadata.value(keys::GPS).toMap().value(keys::LongitudeRef).toString(), QStringLiteral("E"));
    // An asset without date and place gives an empty map, without the empty groups that
    // JPEGMetadataSubset() leaves.
    EXPECT_TRUE(QMPhotoProcessor::imageMetadataForAsset(platform::PhotoAsset()).isEmpty());
}

TEST(QMPhotoProcessorTest, asynchronous_resizes_run_in_order_and_can_be_awaited)
{
    const QByteArray png = encodedImage(bandedImage(300, 200), "PNG");
    QList<int> order;
    QMutex lock;
    for (int i = 0; i < 4; ++i) {
        // Each job gets its own limit, 100 to 103, all below the picture's width of 300. The long
        // side lands exactly on the limit, so the width less 100 tells which job a result belongs
        // to.
        QMPhotoProcessor::JPEGDataForResizedImageFromData(
            png, 100 + i, [&](std::optional<QMPhotoProcessorResizeResult> result) {
                // The callbacks may run on another thread than the test, so the list they share is
                // guarded.
                QMutexLocker locked(&lock);
                EXPECT_TRUE(result && result->md5);
                order.append(int(result->imageSize.width()) - 100);
            });
    }
    // Must come before the list is read and before the function ends, because the callbacks hold
    // references to order and lock on this stack.
    QMPhotoProcessor::waitUntilAsyncProcessingDone();
    EXPECT_EQ(order, (QList<int> { 0, 1, 2, 3 }));
}
