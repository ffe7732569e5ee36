// The media info: sound files, movies' picture size, rotation and place, and refused missing or
// non-media files.
#include "platform/av/MediaInfo.h"
#include "platform/av/AVError.h"
#include "platform/av/tests/AVFixtures.h"

#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

// One scratch folder serves all tests of this file, since the static is set at the first call
// only. Tests that need separate files must give them separate names.
QString mediaInfoFixturePath(const QString& name)
{
    static const QString directory = testsupport::makeScratchDirectory(QStringLiteral("media-info"));
    return QDir(directory).filePath(name);
}

} // namespace

TEST(MediaInfoTest, reads_sound_files)
{
    const QString wav = mediaInfoFixturePath(QStringLiteral("tone.wav"));
    ASSERT_TRUE(avfixtures::writeSound(wav, avfixtures::tone(1.5, 44100, 2)));
    const QString m4a = mediaInfoFixturePath(QStringLiteral("tone.m4a"));
    // The tagged file covers the optional fields, while the plain WAV shows that a file without
    // tags yields no title and no creation time rather than empty ones.
    avfixtures::SoundRecipe tagged = avfixtures::tone(2.0, 22050, 1, "ipod");
    tagged.metadata = { { "title", "Morning notes" }, { "creation_time", "2021-03-04T05:06:07Z" } };
    ASSERT_TRUE(avfixtures::writeSound(m4a, tagged));
    const struct {
        QString path;
        double seconds;
        int sampleRate;
        int channels;
        const char* codec;
        std::optional<QString> title;
        bool hasCreationTime;
    } cases[] = {
        { wav, 1.5, 44100, 2, "pcm_s16le", std::nullopt, false },
        { m4a, 2.0, 22050, 1, "aac", QStringLiteral("Morning notes"), true },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.path.toStdString());
        const QMResult<platform::av::MediaInfo> info = platform::av::readMediaInfo(row.path);
        // A failed result has no info to look into, so the test stops here before the pointer-like
        // accesses below.
        ASSERT_TRUE(info.ok()) << info.error().description().toStdString();
        EXPECT_TRUE(info->hasAudio);
        EXPECT_FALSE(info->hasVideo);
        EXPECT_EQ(info->trackCount, 1);
        // The tolerance leaves room for whole AAC frames: 1024 samples at 22050 Hz last about 46
        // ms, which is just under 0.06 s.
        EXPECT_NEAR(info->durationSeconds, row.seconds, 0.06);
        EXPECT_EQ(info->sampleRate, row.sampleRate);
        EXPECT_EQ(info->channels, row.channels);
        EXPECT_EQ(info->audioCodecName, QString::fromLatin1(row.codec));
        EXPECT_EQ(info->title, row.title);
        EXPECT_EQ(info->creationTime.has_value(), row.hasCreationTime);
        // Only the leading date and time are compared, so fractions of a second or a zone mark may
        // follow them. The check also keeps the optional from being read in the WAV row, where it
        // is empty.
        if (row.hasCreationTime) {
            EXPECT_TRUE(info->creationTime->startsWith(QStringLiteral("2021-03-04T05:06:07")));
        }
    }
}

TEST(MediaInfoTest, reads_picture_size_and_rotation_of_movies)
{
    // The display matrix of MPEG-4 files and the "rotate" tag of others.
    const struct {
        const char* container;
        int rotation;
    } cases[] = {
        { "mp4", 0 },
        { "mp4", 90 },
        { "mp4", 180 },
        { "mp4", 270 },
        { "matroska", 90 },
        { "matroska", 270 },
    };
    for (const auto& row : cases) {
        const int rotation = row.rotation;
        SCOPED_TRACE(testing::Message() << row.container << " " << rotation);
        // Rotation and container both go into the name, because neither is unique alone: the 90
        // degree rows become turned-90.mp4 and turned-90.matroska.
        const QString path
            = mediaInfoFixturePath(QStringLiteral("turned-%1.%2").arg(rotation).arg(QLatin1String(row.container)));
        ASSERT_TRUE(avfixtures::writeMovie(path, avfixtures::movie(64, 32, 25, rotation, row.container)));
        const QMResult<platform::av::MediaInfo> info = platform::av::readMediaInfo(path);
        ASSERT_TRUE(info.ok()) << info.error().description().toStdString();
        EXPECT_TRUE(info->hasVideo);
        EXPECT_FALSE(info->hasAudio);
        EXPECT_EQ(info->trackCount, 1);
        // The fixture writes 25 pictures, so 2.5 s means ten pictures a second.
        EXPECT_NEAR(info->durationSeconds, 2.5, 0.01);
        // The stored size stays 64 by 32 whatever the rotation; turning is reported separately and
        // applied only by displaySize().
        EXPECT_EQ(info->videoSize, QSize(64, 32));
        EXPECT_EQ(info->rotationDegrees, rotation);
        // The remainder by 180 is 90 for quarter turns (90 and 270), which swaps width and height,
        // and 0 for 0 and 180, which keeps them.
        EXPECT_EQ(info->displaySize(), rotation % 180 ? QSize(32, 64) : QSize(64, 32));
        // An empty codec name is how a file without sound shows itself here, next to hasAudio
        // being false.
        EXPECT_TRUE(info->audioCodecName.isEmpty());
    }
}

TEST(MediaInfoTest, reads_the_place_a_movie_states)
{
    // The places are ISO 6709 text: signed latitude, signed longitude, then an optional altitude
    // and a slash. In both rows latitude takes 8 characters and longitude 9, so the first 17 hold
    // exactly the part that is compared below. A new row needs the same widths for that comparison
    // to hold.
    const struct {
        const char* container;
        std::optional<std::string> location;
    } cases[] = {
        { "mp4", std::string("+48.8584+002.2945+035.000/") },
        { "mov", std::string("-33.8568+151.2153/") },
        { "mp4", std::nullopt },
    };
    // The container occurs twice, so the running number keeps the files apart: placed-0.mp4 and
    // placed-2.mp4.
    int index = 0;
    for (const auto& row : cases) {
        SCOPED_TRACE(testing::Message() << row.container << " " << row.location.value_or("(none)"));
        // The metadata stays as the recipe gives it when the row has no place, so the last row
        // checks that none is reported.
        avfixtures::MovieRecipe recipe = avfixtures::movie(32, 16, 5, 0, row.container);
        if (row.location)
            recipe.metadata = { { "location", *row.location } };
        const QString path
            = mediaInfoFixturePath(QStringLiteral("placed-%1.%2").arg(index++).arg(QLatin1String(row.container)));
        ASSERT_TRUE(avfixtures::writeMovie(path, recipe));
        const QMResult<platform::av::MediaInfo> info = platform::av::readMediaInfo(path);
        ASSERT_TRUE(info.ok()) << info.error().description().toStdString();
        // The muxer may rewrite the altitude; latitude and longitude stay as
        // written.
        if (row.location)
            EXPECT_EQ(info->location.value_or(QString()).left(17), QString::fromStdString(row.location->substr(0, 17)));
        else
            EXPECT_FALSE(info->location.has_value());
    }
}

TEST(MediaInfoTest, refuses_missing_and_non_media_files)
{
    // The name ends in .wav although the content is plain text, so the refusal has to come from
    // the content and not from the extension.
    const QString text = mediaInfoFixturePath(QStringLiteral("notes.wav"));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("this is no sound at all, only a few words of text");
    // Closing flushes QFile's buffer, without which the reader could find an empty file instead of
    // the text.
    file.close();
    // A file that exists but is no media and a file that does not exist must give the same error
    // code.
    for (const QString& path : { text, mediaInfoFixturePath(QStringLiteral("missing.mp4")) }) {
        SCOPED_TRACE(path.toStdString());
        const QMResult<platform::av::MediaInfo> info = platform::av::readMediaInfo(path);
        ASSERT_FALSE(info.ok());
        EXPECT_EQ(info.error().domain(), platform::av::AVErrorDomain);
        EXPECT_EQ(info.error().code(), platform::av::AVErrorUnreadable);
    }
}
