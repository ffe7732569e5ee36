// The loaded table is the library's own, and it works on real files.

#include "platform/av/AVEngine.h"
#include "platform/av/AVError.h"
#include "platform/av/tests/AVFixtures.h"

#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QDir>

TEST(AVEngineLoaderTest, loads_the_library_table_on_first_use_and_reads_files_through_it)
{
    const platform::av::Engine& loaded = platform::av::engine();
    ASSERT_EQ(&loaded, qm_platform_av_engine()) << "the same table, not the stand-in for a missing library";
    EXPECT_EQ(&platform::av::engine(), &loaded) << "loaded once";

    const QString directory = testsupport::makeScratchDirectory(QStringLiteral("av-engine"));
    const QString wav = QDir(directory).filePath(QStringLiteral("tone.wav"));
    ASSERT_TRUE(avfixtures::writeSound(wav, avfixtures::tone(0.5, 44100, 2)));
    const QMResult<platform::av::MediaInfo> info = loaded.readMediaInfo(wav);
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->hasAudio);
    EXPECT_EQ(info->channels, 2);

    const QString m4a = QDir(directory).filePath(QStringLiteral("tone.m4a"));
    ASSERT_TRUE(loaded.convertAudioToAAC(wav, m4a, {}));
    // The source has two channels, so a count of one shows that the default settings mix down to
    // mono and that the file was really converted.
    EXPECT_EQ(loaded.readMediaInfo(m4a)->channels, 1);

    // A sound file opens without trouble but has no picture, so the call gets past opening and
    // fails for the missing track. Domain and code are checked to show that errors come through
    // the table intact.
    const QMResult<QImage> frame = loaded.copyVideoFrame(wav, 0, std::nullopt);
    ASSERT_FALSE(frame);
    EXPECT_TRUE(frame.error().is(platform::av::AVErrorDomain, platform::av::AVErrorNoVideoTrack));
}
