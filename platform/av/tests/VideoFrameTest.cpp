// The video frames: turned as a player shows them, taken at the time asked, scaled only down, and
// files without pictures.
#include "platform/av/VideoFrame.h"
#include "platform/av/AVError.h"
#include "platform/av/tests/AVFixtures.h"

#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QDir>

namespace {

// All tests here draw from one scratch folder made at the first call, so a path is unique only by
// its file name.
QString videoFrameFixturePath(const QString& name)
{
    static const QString directory = testsupport::makeScratchDirectory(QStringLiteral("video-frame"));
    return QDir(directory).filePath(name);
}

// Reduces a pixel to one brightness value so that the tests need not compare colours. The point
// must lie inside the image.
int grayAt(const QImage& image, int x, int y)
{
    return qGray(image.pixel(x, y));
}

} // namespace

TEST(VideoFrameTest, turns_the_picture_as_a_player_shows_it)
{
    // The white half is the top of the coded picture; after turning it lies
    // on the side named here.
    const struct {
        const char* container;
        int rotation;
        // Size and points are given for the turned picture, not the stored one.
        QSize size;
        // The points lie two pixels from an edge, far from the border between the halves. A
        // quarter turn clockwise takes (x, y) of the 32 high picture to (31 - y, x), so the white
        // point (32, 2) lands at (29, 32), near the right edge.
        QPoint white;
        QPoint dark;
    } cases[] = {
        { "mp4", 0, { 64, 32 }, { 32, 2 }, { 32, 29 } },
        { "mp4", 90, { 32, 64 }, { 29, 32 }, { 2, 32 } },
        { "mp4", 180, { 64, 32 }, { 32, 29 }, { 32, 2 } },
        { "mp4", 270, { 32, 64 }, { 2, 32 }, { 29, 32 } },
        { "matroska", 90, { 32, 64 }, { 29, 32 }, { 2, 32 } },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(testing::Message() << row.container << " " << row.rotation);
        const QString path
            = videoFrameFixturePath(QStringLiteral("turn-%1.%2").arg(row.rotation).arg(QLatin1String(row.container)));
        ASSERT_TRUE(avfixtures::writeMovie(path, avfixtures::movie(64, 32, 3, row.rotation, row.container)));
        const QMResult<QImage> image = platform::av::copyVideoFrame(path, 0);
        ASSERT_TRUE(image.ok()) << image.error().description().toStdString();
        EXPECT_EQ(image->size(), row.size);
        // White and dark are tested with margins, not exact values, because coding and colour
        // conversion may shift the levels slightly.
        EXPECT_GT(grayAt(*image, row.white.x(), row.white.y()), 200);
        EXPECT_NEAR(grayAt(*image, row.dark.x(), row.dark.y()), avfixtures::movieFrameGray(0), 12);
    }
}

TEST(VideoFrameTest, takes_the_frame_at_the_time_asked)
{
    const QString path = videoFrameFixturePath(QStringLiteral("frames.mp4"));
    ASSERT_TRUE(avfixtures::writeMovie(path, avfixtures::movie(32, 32, 20)));
    // At ten pictures a second, 0.7 s falls on picture 7 and 1.9 s on picture 19, the last of
    // twenty. A time far past the end, such as 30 s, must give that last picture and no error.
    const struct {
        double seconds;
        int frame;
    } cases[] = { { 0, 0 }, { 0.7, 7 }, { 1.2, 12 }, { 1.9, 19 }, { 30, 19 } };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.seconds);
        const QMResult<QImage> image = platform::av::copyVideoFrame(path, row.seconds);
        ASSERT_TRUE(image.ok()) << image.error().description().toStdString();
        // The point is in the lower part of the picture, outside the white half. Its grey depends
        // on the picture's number, which is how the test tells which one was returned.
        EXPECT_NEAR(grayAt(*image, 16, 28), avfixtures::movieFrameGray(row.frame), 12);
    }
}

TEST(VideoFrameTest, scales_down_into_the_largest_size_and_never_up)
{
    const QString path = videoFrameFixturePath(QStringLiteral("wide.mp4"));
    ASSERT_TRUE(avfixtures::writeMovie(path, avfixtures::movie(640, 320, 1)));
    // The tighter side decides the scale. For a box of 200 by 200 the width does: 200 / 640 brings
    // the height from 320 to 100. For 1000 by 50 the height does: 50 / 320 brings the width to
    // 100. A larger box, or none, leaves 640 by 320.
    const struct {
        std::optional<QSize> maxSize;
        QSize expected;
    } cases[] = {
        { std::nullopt, { 640, 320 } },
        { QSize(200, 200), { 200, 100 } },
        { QSize(1000, 50), { 100, 50 } },
        { QSize(2000, 2000), { 640, 320 } },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.expected.width());
        const QMResult<QImage> image = platform::av::copyVideoFrame(path, 0, row.maxSize);
        ASSERT_TRUE(image.ok()) << image.error().description().toStdString();
        EXPECT_EQ(image->size(), row.expected);
    }
}

TEST(VideoFrameTest, reports_files_without_pictures)
{
    const QString sound = videoFrameFixturePath(QStringLiteral("tone.wav"));
    ASSERT_TRUE(avfixtures::writeSound(sound, avfixtures::tone(0.2)));
    // The sound file can be opened but has no pictures, while the missing one cannot be opened at
    // all; callers can tell the two apart by the code.
    const struct {
        QString path;
        int code;
    } cases[] = {
        { sound, platform::av::AVErrorNoVideoTrack },
        { videoFrameFixturePath(QStringLiteral("missing.mp4")), platform::av::AVErrorUnreadable },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.path.toStdString());
        const QMResult<QImage> image = platform::av::copyVideoFrame(row.path, 0);
        // The error may be read only after the result is known to have failed.
        ASSERT_FALSE(image.ok());
        EXPECT_EQ(image.error().domain(), platform::av::AVErrorDomain);
        EXPECT_EQ(image.error().code(), row.code);
    }
}
