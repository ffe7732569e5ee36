// The video processor: which export preset a movie gets, and a request from
// the movie to the imported video with its thumbnail.

#include "core/entities/Attachments/Video/QMVideo.h"
#include "core/entities/Attachments/Video/QMVideoProcessor.h"
#include "core/entities/Attachments/tests/QMMediaTestSupport.h"
#include "core/foundation/Files/QMTemporaryPaths.h"

#include "platform/av/tests/AVFixtures.h"

#include <QFileInfo>

namespace {

// Drives the processor with small generated media files, first asking for the export preset alone
// and then running whole requests. The fixture writes the sources, runs the main queue until a
// request completes, and counts temporary files so a test can compare before and after. Since the
// length limit and export preset live in shared preferences, the constructor saves both and the
// destructor puts them back. A test can therefore change them freely without affecting the next
// one.
class QMVideoProcessorTest : public QMMediaTestBase {
protected:
    QMVideoProcessorTest()
        : QMMediaTestBase(QStringLiteral("video-processor"))
    {
        savedLimit = QMPrefs::shared().videoMaxLengthSeconds();
        savedPreset = QMPrefs::shared().videoExportPreset();
    }
    ~QMVideoProcessorTest() override
    {
        QMPrefs::shared().setVideoMaxLengthSeconds(savedLimit);
        QMPrefs::shared().setVideoExportPreset(savedPreset);
    }

    QUrl movie(const QString& name, int width, int height, int frames = 5)
    {
        const QString path = sourcePath(name);
        // EXPECT rather than ASSERT, because a gtest ASSERT returns without a value and so cannot
        // be used in a function that returns one.
        EXPECT_TRUE(avfixtures::writeMovie(path, avfixtures::movie(width, height, frames)));
        return QUrl::fromLocalFile(path);
    }
    int temporaryFileCount()
    {
        const std::optional<QList<QUrl>> files = existingQuillmarkTempFiles();
        // -1 stands for a listing that could not be had, which keeps it distinct from a count of
        // zero.
        return files ? int(files->size()) : -1;
    }
    // Runs a request to its end; the completion's video.
    QMVideo* process(QMVideo* video, const QUrl& movie, int* completions = nullptr)
    {
        // The processor and the locals captured by reference below live only as long as this call,
        // so the queue is run here until the completion has arrived.
        QMVideoProcessor processor;
        bool done = false;
        QMVideo* result = nullptr;
        int calls = 0;
        processor.requestVideoDataAndThumbnailData(video, movie, [&](QMVideo* made) {
            result = made;
            done = true;
            ++calls;
        });
        // A null result alone could mean a failed request or one that never completed; this check
        // tells them apart.
        EXPECT_TRUE(waitFor([&] { return done; }));
        // A second completion queued after the first would show here.
        platform::runMainQueueUntil([] { return false; }, std::chrono::milliseconds(100));
        if (completions)
            *completions = calls;
        return result;
    }

    qint64 savedLimit = -1;
    QString savedPreset;
};

} // namespace

TEST_F(QMVideoProcessorTest, a_movie_larger_than_the_preset_is_scaled_and_others_pass_through)
{
    const QUrl wide = movie(QStringLiteral("wide.mp4"), 700, 100);
    const QUrl exact = movie(QStringLiteral("exact.mp4"), 640, 480);
    const QUrl portrait = movie(QStringLiteral("portrait.mp4"), 480, 640);
    const QString sound = sourcePath(QStringLiteral("sound.wav"));
    ASSERT_TRUE(avfixtures::writeSound(sound, avfixtures::tone(0.2)));
    // A movie counts as larger when either side exceeds the preset's. With 640x480, the 700x100
    // movie is too wide and the 480x640 one too tall, since the sides are not swapped for
    // portrait; 640x480 itself fits and passes through. HighestQuality names no size, so a movie
    // passes through, while the sound file keeps the preference as it is.
    const struct {
        const char* preference;
        QUrl movie;
        QString expected;
    } cases[] = {
        { "640x480", wide, QStringLiteral("640x480") },
        { "640x480", exact, QMVideoExportPresets::passthrough },
        { "640x480", portrait, QStringLiteral("640x480") },
        { "AVAssetExportPreset640x480", exact, QMVideoExportPresets::passthrough },
        { "AVAssetExportPreset640x480", wide, QStringLiteral("AVAssetExportPreset640x480") },
        { "HighestQuality", wide, QMVideoExportPresets::passthrough },
        { "HighestQuality", QUrl::fromLocalFile(sound), QStringLiteral("HighestQuality") },
        { "", wide, QMVideoExportPresets::passthrough },
        { "", QUrl::fromLocalFile(sourcePath(QStringLiteral("gone.mp4"))), QMVideoExportPresets::preset1920x1080 },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.preference);
        QMPrefs::shared().setVideoExportPreset(QString::fromLatin1(row.preference));
        // The file name is added to the failure text because several rows share a preference.
        EXPECT_EQ(QMVideoProcessor::exportPreset(row.movie), row.expected) << row.movie.fileName().toStdString();
    }
    // The size is found behind a codec prefix too; a name without one gives no size rather than a
    // zero one.
    EXPECT_EQ(QMVideoExportPresets::presetDimensions(QStringLiteral("HEVC3840x2160")), QSize(3840, 2160));
    EXPECT_EQ(QMVideoExportPresets::presetDimensions(QStringLiteral("HighestQuality")), std::nullopt);
}

TEST_F(QMVideoProcessorTest, a_request_stores_the_export_with_its_type_and_leaves_no_temporary_file)
{
    QMPrefs::shared().setVideoExportPreset(QStringLiteral("640x480"));
    // Compared with the count at the end, so files already there do not matter.
    const int temporaryBefore = temporaryFileCount();
    // The stored type is lower case whatever the source's suffix, and m4v is stored as mov. Only
    // the 800 wide movie exceeds the preset, so its stored width drops to 640.
    const struct {
        const char* name;
        int width;
        QString type;
        int storedWidth;
    } cases[] = {
        { "CLIP.MP4", 64, QStringLiteral("mp4"), 64 },
        { "clip.m4v", 64, QStringLiteral("mov"), 64 },
        { "big.mov", 800, QStringLiteral("mov"), 640 },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        QMVideo* video = QMVideo::insertInManagedObjectContext(&context());
        video->setEntry(newEntry());
        int completions = 0;
        QMVideo* processed = process(video, movie(QString::fromLatin1(row.name), row.width, 32), &completions);
        EXPECT_EQ(completions, 1);
        // Stops the test on a mismatch, since the checks below read a video that a failed request
        // may have removed.
        ASSERT_EQ(processed, video);
        EXPECT_EQ(video->type(), row.type);
        EXPECT_TRUE(video->hasDataValue());
        EXPECT_EQ(QFileInfo(video->dataURL().toLocalFile()).suffix(), row.type);
        EXPECT_EQ(video->widthValue(), row.storedWidth);
        EXPECT_TRUE(waitFor([&] { return video->thumbnail() != nullptr; })) << "the import makes the thumbnail";
    }
    EXPECT_EQ(temporaryFileCount(), temporaryBefore);
}

TEST_F(QMVideoProcessorTest, a_movie_over_the_length_limit_ends_with_none_and_no_video)
{
    QMPrefs::shared().setVideoMaxLengthSeconds(0);
    QMVideo* video = QMVideo::insertInManagedObjectContext(&context());
    const int temporaryBefore = temporaryFileCount();
    EXPECT_EQ(process(video, movie(QStringLiteral("long.mov"), 32, 16, 15)), nullptr);
    // The order matters: isDeleted() is called only if the context still lists the pointer, as the
    // object may be gone by now. Either outcome, unregistered or marked deleted, passes.
    EXPECT_FALSE(context().registeredObjects().contains(video) && !video->isDeleted());
    EXPECT_EQ(temporaryFileCount(), temporaryBefore);
}

TEST_F(QMVideoProcessorTest, a_missing_movie_ends_with_none)
{
    QMVideo* video = QMVideo::insertInManagedObjectContext(&context());
    // The path is only named, no file is written there; the completion must still be called, or
    // the wait in process() fails.
    EXPECT_EQ(process(video, QUrl::fromLocalFile(sourcePath(QStringLiteral("never.mov")))), nullptr);
}
