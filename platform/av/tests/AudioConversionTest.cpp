// The audio conversion: mono 32 kHz AAC in an MPEG-4 audio file, and failures leaving no file.
#include "platform/av/AudioConversion.h"
#include "platform/av/AVError.h"
#include "platform/av/MediaInfo.h"
#include "platform/av/tests/AVFixtures.h"

#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

// The static directory is made at the first call and kept, so the tests here share one scratch
// folder. Fixture names must therefore differ wherever two tests would otherwise write to the same
// path.
QString audioConversionFixturePath(const QString& name)
{
    static const QString directory = testsupport::makeScratchDirectory(QStringLiteral("audio-conversion"));
    return QDir(directory).filePath(name);
}

} // namespace

TEST(AudioConversionTest, makes_mono_32kHz_AAC_in_an_MPEG4_audio_file)
{
    // None of the sources matches the target already: two must be mixed down to one channel and
    // lowered to 32 kHz, and the third is mono but must be raised from 16 kHz.
    const struct {
        const char* name;
        avfixtures::SoundRecipe source;
    } cases[] = {
        { "stereo.wav", avfixtures::tone(2.0, 44100, 2) },
        { "six.wav", avfixtures::tone(0.5, 48000, 6) },
        { "mono.m4a", avfixtures::tone(1.0, 16000, 1, "ipod") },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const QString source = audioConversionFixturePath(QString::fromLatin1(row.name));
        ASSERT_TRUE(avfixtures::writeSound(source, row.source));
        // The suffix goes after the whole source name, so mono.m4a becomes mono.m4a.converted.m4a
        // and a source that is itself an .m4a is not overwritten.
        const QString converted = source + QStringLiteral(".converted.m4a");
        const QMStatus status = platform::av::convertAudioToAAC(source, converted);
        ASSERT_TRUE(status.ok()) << status.error().description().toStdString();

        QFile file(converted);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // An MPEG-4 file opens with a box: four bytes of size, the type "ftyp", then the major
        // brand. Taking eight bytes from offset 4 skips the size, which may vary, and compares
        // type and brand together.
        const QByteArray head = file.read(12);
        EXPECT_EQ(head.mid(4, 8), QByteArray("ftypM4A ")) << "an MPEG-4 audio file";

        const QMResult<platform::av::MediaInfo> info = platform::av::readMediaInfo(converted);
        ASSERT_TRUE(info.ok()) << info.error().description().toStdString();
        EXPECT_EQ(info->audioCodecName, QStringLiteral("aac"));
        EXPECT_EQ(info->sampleRate, 32000);
        EXPECT_EQ(info->channels, 1);
        EXPECT_FALSE(info->hasVideo);
        // AAC holds whole frames; one of 1024 samples lasts 32 ms at 32 kHz, so the length can
        // differ a little from the source.
        EXPECT_NEAR(info->durationSeconds, row.source.seconds, 0.1);
    }
}

TEST(AudioConversionTest, fails_without_leaving_a_file)
{
    // The movie is readable but has no sound, so the conversion must get past opening it and fail
    // on the missing track.
    const QString movie = audioConversionFixturePath(QStringLiteral("silent.mp4"));
    ASSERT_TRUE(avfixtures::writeMovie(movie, avfixtures::movie(64, 32, 3)));
    const QString tone = audioConversionFixturePath(QStringLiteral("tone.wav"));
    ASSERT_TRUE(avfixtures::writeSound(tone, avfixtures::tone(0.2)));
    // Each row has its own destination, so a file left by one failure cannot be mistaken for that
    // of another. The folder "nowhere" is not made here, which is what makes the last row fail on
    // writing.
    const struct {
        const char* name;
        QString source;
        QString destination;
        int code;
    } cases[] = {
        { "no audio track", movie, audioConversionFixturePath(QStringLiteral("a.m4a")),
            platform::av::AVErrorNoAudioTrack },
        { "missing source", audioConversionFixturePath(QStringLiteral("missing.wav")),
            audioConversionFixturePath(QStringLiteral("b.m4a")), platform::av::AVErrorUnreadable },
        { "destination folder missing", tone, audioConversionFixturePath(QStringLiteral("nowhere/c.m4a")),
            platform::av::AVErrorWriteFailed },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const QMStatus status = platform::av::convertAudioToAAC(row.source, row.destination);
        // This must stop the test on an unexpected success, because the lines below read the
        // error.
        ASSERT_FALSE(status.ok());
        EXPECT_EQ(status.error().domain(), platform::av::AVErrorDomain);
        EXPECT_EQ(status.error().code(), row.code);
        EXPECT_FALSE(QFile::exists(row.destination));
    }
}
