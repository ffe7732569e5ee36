// The inline media views as a person sees them, in a window on the
// offscreen platform: a three-photo gallery, a video, an audio recording, a
// PDF page and the "Processing Video" sheet, each checked for showing
// something and written to the editor screenshots.

#include "QMXKit/MediaViews/QMXAudioPlaceholderView.h"
#include "QMXKit/MediaViews/QMXPDFAttachmentPlaceholderView.h"
#include "QMXKit/MediaViews/QMXVideoPlaceholderView.h"
#include "QMXKit/MediaViews/QMXVideoProcessor.h"
#include "QMXKit/MediaViews/QMXVisualMediaGroupView.h"
#include "QMXKit/MediaViews/tests/MediaViewTestSupport.h"

#include "QMXKit/DataModel/QMXImageCacheDatasource.h"

#include "core/entities/Attachments/ImageCache/QMImageCache.h"
#include "core/entities/Attachments/tests/QMFakePlayer.h"

#include "platform/dispatch/MainQueueRunner.h"
#include "platform/ui/testing/Screenshots.h"

#include <QApplication>
#include <QVBoxLayout>

namespace {

// Builds each media view on a record in the test's context, puts it in one plain white window,
// waits for content that arrives later and then writes a screenshot. The usual path is to fill the
// record, size the view, call showInWindow(), let settle() wait for the picture or text, and end
// with expectScreenshot(). The sheet test goes another way, as its processor puts up a sheet over
// the window. The window is a member of this class, so it and the views parented to it are
// destroyed before anything the base fixture holds.
class QMXMediaViewsAppearanceTest : public MediaViewTest {
protected:
    QMXMediaViewsAppearanceTest()
    {
        window.setWindowTitle(QStringLiteral("Entry"));
        window.setStyleSheet(QStringLiteral("background: white;"));
    }
    void showInWindow(QWidget* view, QSize size)
    {
        // The window takes ownership, so the tests create views with new and do not delete them.
        // Parenting comes before show(): Qt shows a window's children along with it, while a child
        // added to a window already visible stays hidden until it is shown itself.
        view->setParent(&window);
        view->move(20, 20);
        // Leaves 20 pixels on each side: a 480 by 270 view gives a 520 by 310 window.
        window.resize(size + QSize(40, 40));
        window.show();
        QApplication::processEvents();
    }
    // Runs the main queue until the condition holds or 20 seconds have passed, then handles
    // pending Qt events. Running out of time is not reported here; it shows only in the checks
    // that follow the call.
    static void settle(const std::function<bool()>& done)
    {
        platform::runMainQueueUntil(done, std::chrono::seconds(20));
        QApplication::processEvents();
    }
    void expectScreenshot(const QString& name)
    {
        // Takes the whole window, margin included. A failed screenshot does not end the test body,
        // so cleanup after it still runs.
        const platform::uitest::Screenshot shot
            = platform::uitest::screenshotOfWindow(&window, QStringLiteral("editor"), name);
        EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();
    }

    QWidget window;
};

} // namespace

TEST_F(QMXMediaViewsAppearanceTest, three_photo_gallery)
{
    QMPhoto* a = photo(QStringLiteral("a.png"), QSize(800, 600), QColor(0x4a, 0x90, 0xd9));
    QMPhoto* b = photo(QStringLiteral("b.png"), QSize(600, 800), QColor(0xe3, 0x8b, 0x4f));
    QMPhoto* c = photo(QStringLiteral("c.png"), QSize(800, 600), QColor(0x5c, 0xb8, 0x5c));
    QMTestStore::save(context());
    // The shared cache belongs to the whole process, so the test installs one of its own before
    // the gallery gets any content.
    std::shared_ptr<QMImageCache> cache = QMImageCache::create(QUrl::fromLocalFile(path(QStringLiteral("Images"))));
    cache->setDatasource(std::make_shared<QMXImageCacheDatasource>());
    QMImageCache::setSharedImageCache(cache);
    auto* gallery = new QMXVisualMediaGroupView(&context());
    // Width, content and layout come before sizeHint(), because the size depends on how the three
    // photos are arranged within 600 pixels.
    gallery->setPreferredMaxLayoutWidth(600);
    gallery->setEmbeddedContent(contentOf({ a, b, c }));
    gallery->layoutIfNeeded();
    const QSize size = gallery->sizeHint();
    gallery->resize(size);
    showInWindow(gallery, size);
    // Waits for all three pictures, as one still missing would leave its place without a photo in
    // the screenshot.
    settle([&] {
        return !gallery->itemImage(0).isNull() && !gallery->itemImage(1).isNull() && !gallery->itemImage(2).isNull();
    });
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(gallery->itemImage(i).isNull()) << i;
    expectScreenshot(QStringLiteral("gallery-three-photos"));
    // Takes this test's cache out again so that later tests in the same process do not get it.
    QMImageCache::setSharedImageCache(nullptr);
}

TEST_F(QMXMediaViewsAppearanceTest, video)
{
    QMVideo* clip = video(QStringLiteral("clip.mp4"));
    QMTestStore::save(context());
    // The picture is the cover until playback; no media back end is needed.
    QMFakePlayerFactory players;
    auto* view = new QMXVideoPlaceholderView();
    view->resize(480, 270);
    view->setVideo(clip);
    showInWindow(view, QSize(480, 270));
    // Without this wait the screenshot could catch the view before its cover has arrived.
    settle([&] { return !view->coverImage().isNull(); });
    ASSERT_NE(view->videoView(), nullptr);
    expectScreenshot(QStringLiteral("video"));
}

TEST_F(QMXMediaViewsAppearanceTest, audio)
{
    const QString sound = path(QStringLiteral("memo.wav"));
    ASSERT_TRUE(avfixtures::writeSound(sound, avfixtures::tone(2.0)));
    QMAudio* memo = QMAudio::insertInManagedObjectContext(&context());
    memo->setEntry(entry);
    memo->setTitle(QStringLiteral("Morning walk"));
    memo->setTranscription(QStringLiteral("birds by the river"));
    memo->setRecordingDevice(QStringLiteral("Headset"));
    bool imported = false;
    // The callback captures a local by reference, so the test must not leave this body before it
    // has run; the settle() below waits for that.
    memo->convertAudioFileToM4AFromSourceURL(QUrl::fromLocalFile(sound), [&](std::optional<QMError> error) {
        EXPECT_FALSE(error);
        imported = true;
    });
    settle([&] { return imported; });
    auto* view = QMXAudioPlaceholderView::instantiateWithContext(&context(), 1.0);
    view->resize(520, int(QMXAudioPlaceholderView::defaultHeight));
    view->setAudio(memo);
    showInWindow(view, view->size());
    // The view shows dashes while it has no duration, so any other text ends the wait and the
    // screenshot gets the real length.
    settle([&] { return view->durationText() != QStringLiteral("--:--"); });
    EXPECT_EQ(view->viewState(), QMXAudioPlaceholderState::unselected);
    expectScreenshot(QStringLiteral("audio"));
}

TEST_F(QMXMediaViewsAppearanceTest, pdf)
{
    QMPDFAttachment* report = pdf(QStringLiteral("report.pdf"), QSizeF(612, 792));
    report->setPdfName(QStringLiteral("Quarterly report"));
    QMTestStore::save(context());
    auto* view = QMXPDFAttachmentPlaceholderView::instantiateWithContext(&context());
    view->setPreferredMaxLayoutWidth(360);
    view->setPdfAttachment(report);
    // Asked for only after the width limit and the page are set, as the size follows from them. It
    // is fractional, and toSize() rounds it the same way for the view and the window.
    const QSizeF size = view->updateSize();
    view->resize(size.toSize());
    showInWindow(view, size.toSize());
    settle([&] { return !view->pdfImage().isNull(); });
    EXPECT_FALSE(view->pdfImage().isNull());
    expectScreenshot(QStringLiteral("pdf"));
}

TEST_F(QMXMediaViewsAppearanceTest, processing_video_sheet)
{
    window.resize(560, 360);
    window.show();
    const std::shared_ptr<QMXVideoProcessor> processor = QMXVideoProcessor::displayedIn(&window);
    // The text tells that the sheet is filled in. Whether it is open is then asserted, since the
    // rest of the test works on the sheet.
    settle([&] { return processor->progressSheetController()->text() == QStringLiteral("Processing Video"); });
    ASSERT_TRUE(processor->progressSheetController()->sheetOpen());
    EXPECT_TRUE(processor->shouldDismissSelf());
    QApplication::processEvents();
    // expectScreenshot() takes the fixture's window, so the sheet, a window of its own, is taken
    // directly here.
    const platform::uitest::Screenshot shot
        = platform::uitest::screenshotOfWindow(processor->progressSheetController()->sheet(), QStringLiteral("editor"),
            QStringLiteral("processing-video-sheet"));
    EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();
    // Cancelling goes through the sheet's controller; pending events are handled before checking
    // that the processor has noticed and the sheet has closed.
    processor->progressSheetController()->cancel();
    QApplication::processEvents();
    EXPECT_TRUE(processor->didCancel());
    EXPECT_FALSE(processor->progressSheetController()->sheetOpen());
}
