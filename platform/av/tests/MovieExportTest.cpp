// The movie export: pass-through or fitted pictures keeping length and rotation, failures leaving
// no file, and the loaded engine.
#include "platform/av/AVEngine.h"
#include "platform/av/AVError.h"
#include "platform/av/MovieExport.h"
#include "platform/av/tests/AVFixtures.h"

#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

// The static folder is made once, so the tests here write side by side and rely on different file
// names.
QString movieExportPath(const QString& name)
{
    static const QString directory = testsupport::makeScratchDirectory(QStringLiteral("movie-export"));
    return QDir(directory).filePath(name);
}

// Asks FFmpeg to recognise the file by opening it and returns the demuxer's name, or an empty
// string when it cannot be opened. An empty result makes the caller's check for "mov" fail.
QString containerOf(const QString& path)
{
    // The pointer must start as null, which tells avformat_open_input to allocate the context. On
    // failure that call frees what it made, so the early return has nothing to close.
    AVFormatContext* raw = nullptr;
    // The encoded name is kept in a variable so that the pointer handed to FFmpeg stays valid
    // during the call.
    const QByteArray encoded = QFile::encodeName(path);
    if (avformat_open_input(&raw, encoded.constData(), nullptr, nullptr) < 0)
        return {};
    // The name is copied before closing, since closing frees the context and sets the pointer to
    // null.
    const QString name = QString::fromUtf8(raw->iformat->name);
    avformat_close_input(&raw);
    return name;
}

} // namespace

TEST(MovieExportTest, passes_through_or_fits_the_picture_keeping_length_and_rotation)
{
    const QString source = movieExportPath(QStringLiteral("source.mp4"));
    ASSERT_TRUE(avfixtures::writeMovie(source, avfixtures::movie(64, 32, 20, 90)));
    // Sizes are those of the stored picture, before turning. Fitting 64 by 32 into 32 by 32 halves
    // both sides to 32 by 16, while the box of 640 by 480 is larger than the picture and must not
    // enlarge it.
    const struct {
        const char* name;
        platform::av::MovieContainer container;
        std::optional<QSize> fitInside;
        QSize expectedSize;
    } cases[] = {
        { "copy.mov", platform::av::MovieContainer::QuickTime, std::nullopt, { 64, 32 } },
        { "copy.mp4", platform::av::MovieContainer::MPEG4, std::nullopt, { 64, 32 } },
        { "fitted.mov", platform::av::MovieContainer::QuickTime, QSize(32, 32), { 32, 16 } },
        { "roomy.mp4", platform::av::MovieContainer::MPEG4, QSize(640, 480), { 64, 32 } },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const QString destination = movieExportPath(QString::fromLatin1(row.name));
        const QMStatus status = platform::av::exportMovie(source, destination, { row.container, row.fitInside });
        ASSERT_TRUE(status.ok()) << status.error().description().toStdString();
        const QMResult<platform::av::MediaInfo> info = platform::av::readMediaInfo(destination);
        ASSERT_TRUE(info.ok());
        EXPECT_EQ(info->videoSize, row.expectedSize);
        EXPECT_EQ(info->rotationDegrees, 90);
        // Twenty pictures at ten a second make 2.0 s; the tolerance allows a deviation of one and
        // a half pictures.
        EXPECT_NEAR(info->durationSeconds, 2.0, 0.15);
        // FFmpeg reads QuickTime and MPEG-4 with one demuxer whose name lists both, so the same
        // check fits all rows.
        EXPECT_TRUE(containerOf(destination).contains(QStringLiteral("mov")));
    }
}

TEST(MovieExportTest, a_failed_export_leaves_no_file)
{
    const QString sound = movieExportPath(QStringLiteral("tone.wav"));
    ASSERT_TRUE(avfixtures::writeSound(sound, avfixtures::tone(0.2)));
    const QString destination = movieExportPath(QStringLiteral("never.mov"));
    // A file is put at the destination beforehand, so the first failure must also remove what was
    // there, not merely avoid writing something new.
    QFile stale(destination);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("stale");
    stale.close();

    // The source opens but holds only sound, so the error must be about the missing video track.
    const QMStatus noVideo = platform::av::exportMovie(sound, destination, { {}, QSize(100, 100) });
    ASSERT_FALSE(noVideo.ok());
    EXPECT_TRUE(noVideo.error().is(platform::av::AVErrorDomain, platform::av::AVErrorNoVideoTrack));
    EXPECT_FALSE(QFile::exists(destination));

    // The stale file is gone by now, so this second failure checks that an unreadable source
    // creates nothing at the destination.
    const QMStatus missing = platform::av::exportMovie(movieExportPath(QStringLiteral("gone.mp4")), destination, {});
    ASSERT_FALSE(missing.ok());
    EXPECT_TRUE(missing.error().is(platform::av::AVErrorDomain, platform::av::AVErrorUnreadable));
    EXPECT_FALSE(QFile::exists(destination));
}

TEST(MovieExportTest, the_loaded_engine_exports_too)
{
    const QString source = movieExportPath(QStringLiteral("engine.mp4"));
    ASSERT_TRUE(avfixtures::writeMovie(source, avfixtures::movie(32, 16, 5)));
    const QString destination = movieExportPath(QStringLiteral("engine.mov"));
    // The call goes through the object returned by engine() instead of the free function used
    // above, with default options.
    ASSERT_TRUE(platform::av::engine().exportMovie(source, destination, {}).ok());
    EXPECT_TRUE(QFile::exists(destination));
}
