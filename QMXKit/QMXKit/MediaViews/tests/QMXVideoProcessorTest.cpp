// The kit's video processor: its own sheet and the caller's, Cancel, and
// the video it makes in a context.

#include "QMXKit/MediaViews/QMXVideoProcessor.h"
#include "QMXKit/MediaViews/tests/MediaViewTestSupport.h"

#include "platform/dispatch/MainQueueRunner.h"

#include <QApplication>

namespace {

// Puts the length limit back when a test ends.
struct QMPrefsSavedLimit {
    // Read when the object is made, so it must be declared before the test changes the limit.
    qint64 limit = QMPrefs::shared().videoMaxLengthSeconds();
    ~QMPrefsSavedLimit() { QMPrefs::shared().setVideoMaxLengthSeconds(limit); }
};

class QMXVideoProcessorTest : public MediaViewTest {
protected:
    QUrl movie(const QString& name, int frames = 5)
    {
        // EXPECT and not ASSERT, because a gtest ASSERT returns without a value and this function
        // has to return a URL.
        EXPECT_TRUE(avfixtures::writeMovie(path(name), avfixtures::movie(32, 16, frames)));
        return QUrl::fromLocalFile(path(name));
    }
    // Takes the flag by reference because the completion sets it while the main queue runs; a copy
    // would stay false. The result is false if 60 seconds pass first, so callers assert it before
    // they read what the completion stored.
    static bool finish(const bool& done)
    {
        return platform::runMainQueueUntil([&] { return done; }, std::chrono::seconds(60));
    }
};

} // namespace

TEST_F(QMXVideoProcessorTest, without_a_window_there_is_no_sheet_and_the_video_still_comes)
{
    const std::shared_ptr<QMXVideoProcessor> processor = QMXVideoProcessor::displayedIn(nullptr);
    EXPECT_FALSE(processor->shouldDismissSelf());
    EXPECT_EQ(processor->progressSheetController(), nullptr);
    bool done = false;
    QMVideo* made = nullptr;
    processor->processVideoAsset(
        movie(QStringLiteral("a.mov")), context(), std::nullopt, std::nullopt, [&](QMVideo* video) {
            made = video;
            done = true;
        });
    ASSERT_TRUE(finish(done));
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->hasDataValue());
    // Identifiers passed as nullopt read back as empty strings.
    EXPECT_TRUE(made->appleLocalIdentifier().isEmpty());
    EXPECT_TRUE(made->mediaSource().isEmpty());
}

TEST_F(QMXVideoProcessorTest, a_callers_sheet_is_labelled_and_left_open)
{
    QWidget window;
    window.resize(400, 300);
    window.show();
    auto sheet = std::make_shared<QMXWaitForPromiseDragSheetController>();
    sheet->presentOverWindow(&window);
    const std::shared_ptr<QMXVideoProcessor> processor = QMXVideoProcessor::make();
    // Set before the request, so the processor finds the caller's sheet when it starts and writes
    // its label there.
    processor->setProgressSheetController(sheet);
    QMVideo* video = QMVideo::insertInManagedObjectContext(&context());
    bool done = false;
    processor->requestVideoDataAndThumbnailData(video, movie(QStringLiteral("b.mp4")), [&](QMVideo*) { done = true; });
    ASSERT_TRUE(finish(done));
    EXPECT_EQ(sheet->text(), QStringLiteral("Processing Video"));
    EXPECT_TRUE(sheet->sheetOpen()) << "the caller closes it";
    EXPECT_FALSE(processor->shouldDismissSelf());
    // The processor leaves this sheet open, so the test closes it while the window under it still
    // exists.
    sheet->dismissSheet();
}

TEST_F(QMXVideoProcessorTest, an_own_sheet_closes_itself_and_cancel_is_told_while_the_video_still_comes)
{
    QWidget window;
    window.resize(400, 300);
    window.show();
    const std::shared_ptr<QMXVideoProcessor> processor = QMXVideoProcessor::displayedIn(&window);
    ASSERT_TRUE(processor->progressSheetController()->sheetOpen());
    bool done = false;
    QMVideo* made = nullptr;
    processor->processVideoAsset(movie(QStringLiteral("c.mov")), context(), QStringLiteral("LOCAL-1"),
        QStringLiteral("video-recorder"), [&](QMVideo* video) {
            made = video;
            done = true;
        });
    // Cancelled before the main queue has been waited on, while the completion is still to come.
    // The events processed next let the sheet close, and the later wait shows that the completion
    // arrives all the same.
    processor->progressSheetController()->cancel();
    QApplication::processEvents();
    EXPECT_TRUE(processor->didCancel());
    EXPECT_FALSE(processor->progressSheetController()->sheetOpen());
    ASSERT_TRUE(finish(done));
    ASSERT_NE(made, nullptr) << "the processing ran on";
    EXPECT_EQ(made->appleLocalIdentifier(), QStringLiteral("LOCAL-1"));
    EXPECT_EQ(made->mediaSource(), QStringLiteral("video-recorder"));
}

TEST_F(QMXVideoProcessorTest, a_failed_import_gives_none_and_leaves_no_video)
{
    const std::shared_ptr<QMXVideoProcessor> processor = QMXVideoProcessor::make();
    // Declared before the limit is changed, and as a local, so the old limit also comes back when
    // an ASSERT leaves the test early.
    const QMPrefsSavedLimit saved;
    QMPrefs::shared().setVideoMaxLengthSeconds(0);
    bool done = false;
    // Two levels of nothing: an empty optional means the completion never stored a result, while
    // one holding nullptr means it ran and was given no video. The check below wants the second.
    std::optional<QMVideo*> made;
    processor->processVideoAsset(
        movie(QStringLiteral("long.mov"), 15), context(), std::nullopt, std::nullopt, [&](QMVideo* video) {
            made = video;
            done = true;
        });
    ASSERT_TRUE(finish(done));
    EXPECT_EQ(made, std::optional<QMVideo*>(nullptr));
    platform::FetchRequest videos;
    videos.entityName = QStringLiteral("Video");
    // A failed fetch gives -1, so an error cannot pass for the expected count of 0. The count
    // covers the whole context, so a half-made video left behind would show too.
    EXPECT_EQ(context().countForFetchRequest(videos).valueOr(-1), 0);
}
