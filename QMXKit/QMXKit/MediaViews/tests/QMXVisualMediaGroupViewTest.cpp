// The gallery: which attachments it shows, its layout and style, drops
// split by kind and landing by halves, frames and files of its items.

#include "QMXKit/MediaViews/QMXVisualMediaGroupView.h"
#include "QMXKit/MediaViews/tests/MediaViewTestSupport.h"

#include "QMXKit/DataModel/QMXImageCacheDatasource.h"
#include "QMXKit/MediaViews/QMXVideoPlaceholderView.h"

#include "core/entities/Attachments/ImageCache/QMImageCache.h"
#include "core/entities/Attachments/tests/QMFakePlayer.h"
#include "core/foundation/Types/QMTypeIdentifiers.h"

#include "platform/dispatch/MainQueueRunner.h"
#include "platform/quicklook/QuickLookPreviews.h"
#include "platform/quicklook/tests/HeldDecoder.h"

#include "platform/ui/Alert.h"
#include "platform/ui/Sheet.h"

#include <QApplication>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// Three saved photos of known sizes, one of them upright, and a gallery with a fixed width of 600,
// so that layouts can be compared. The gallery starts empty; a test that needs items gives it
// their content first.
class QMXVisualMediaGroupViewTest : public MediaViewTest {
protected:
    QMXVisualMediaGroupViewTest()
    {
        first = photo(QStringLiteral("a.png"), QSize(400, 300), QColor(0x4a, 0x90, 0xd9));
        second = photo(QStringLiteral("b.png"), QSize(300, 400), QColor(0xe3, 0x8b, 0x4f));
        third = photo(QStringLiteral("c.png"), QSize(400, 300), QColor(0x5c, 0xb8, 0x5c));
        QMTestStore::save(context());
        gallery = std::make_unique<QMXVisualMediaGroupView>(&context());
        gallery->setPreferredMaxLayoutWidth(600);
    }

    // Owned here. A test that puts the gallery into a window on its stack must take it out again
    // before that window is destroyed, because a Qt parent deletes its children and the gallery
    // would then be deleted twice.
    std::unique_ptr<QMXVisualMediaGroupView> gallery;
    QMPhoto* first = nullptr;
    QMPhoto* second = nullptr;
    QMPhoto* third = nullptr;
};

// Reduces results to file names for comparison; one without a URL shows as "?", so it still counts
// in the list.
QStringList names(const QList<QMXPasteboardResult>& results)
{
    QStringList list;
    for (const QMXPasteboardResult& result : results)
        list << (result.url ? result.url->fileName() : QStringLiteral("?"));
    return list;
}

} // namespace

TEST_F(QMXVisualMediaGroupViewTest, shows_the_contents_attachments_in_order_and_skips_missing_moments)
{
    QMPhoto* gone = QMPhoto::insertInManagedObjectContext(&context());
    // Read before the photo is deleted, since the test needs the address of a moment that no
    // longer exists.
    const QUrl goneMoment = gone->momentURL();
    context().deleteObject(gone);
    QMTestStore::save(context());
    QList<QMEmbeddedURLRef> urls = { QMEmbeddedURL::createWithMomentURL(third->momentURL()),
        QMEmbeddedURL::createWithMomentURL(goneMoment), QMEmbeddedURL::createWithMomentURL(first->momentURL()) };
    gallery->setEmbeddedContent(QMTextEmbeddedContent::create(urls));
    // Three moments go in and two attachments come out; the missing one leaves no gap and does not
    // change the order.
    EXPECT_EQ(gallery->attachments(), (QList<QMAttachment*> { third, first }));
    EXPECT_FALSE(gallery->containsVideo());
    EXPECT_TRUE(gallery->containsAttachment(first));
    EXPECT_FALSE(gallery->containsAttachment(second));
    EXPECT_EQ(gallery->dataURLs(), (QList<QUrl> { third->dataURL(), first->dataURL() }));
}

TEST_F(QMXVisualMediaGroupViewTest, the_same_moments_keep_the_layout_and_a_width_change_asks_for_a_new_style)
{
    gallery->setEmbeddedContent(contentOf({ first, second, third }));
    gallery->layoutIfNeeded();
    EXPECT_FALSE(gallery->needUpdateVisualMediaLayout());
    // New content made from the same three photos: what counts is whether the moments are equal,
    // not whether the content is the same object.
    gallery->setEmbeddedContent(contentOf({ first, second, third }));
    EXPECT_FALSE(gallery->needUpdateVisualMediaLayout()) << "equal moments";

    // Cleared by hand, so the next checks speak of the width alone: 600 is already set and changes
    // nothing, 500 does.
    gallery->setNeedsUpdateStyle(false);
    gallery->setPreferredMaxLayoutWidth(600);
    EXPECT_FALSE(gallery->needsUpdateStyle());
    gallery->setPreferredMaxLayoutWidth(500);
    EXPECT_TRUE(gallery->needsUpdateStyle());
    EXPECT_TRUE(gallery->needUpdateVisualMediaLayout());

    QSizeF styled;
    // The handler is given an editing function and not a finished style. Applying it to an empty
    // style shows what the gallery wants changed, here the size.
    gallery->setUpdateStyleHandler([&](const QMEmbeddedContentHandler::StyleEditor& edit) {
        QMMutableTextEmbeddedContentStyle style;
        edit(style);
        styled = style.size();
    });
    gallery->updateStyle();
    // The style takes its size from the layout, so updating it must have laid the items out for
    // the new width of 500 first.
    EXPECT_EQ(styled, gallery->mediaCollectionViewLayout().collectionViewContentSize());
    EXPECT_DOUBLE_EQ(styled.width(), 500);
    EXPECT_GT(styled.height(), 0);
}

TEST_F(QMXVisualMediaGroupViewTest, a_photo_stored_without_its_size_is_measured_when_laid_out)
{
    // Two ways for a size to be missing: a width of zero and a height never set. One missing side
    // is enough to have the photo measured.
    first->setWidthValue(0);
    second->setHeight(std::nullopt);
    QMTestStore::save(context());
    gallery->setEmbeddedContent(contentOf({ first, second }));
    gallery->layoutIfNeeded();
    EXPECT_EQ(QSize(first->widthValue(), first->heightValue()), QSize(400, 300));
    EXPECT_EQ(QSize(second->widthValue(), second->heightValue()), QSize(300, 400));
    // Measuring writes to the photos, so sizes left unsaved would show here as changes in the
    // context.
    EXPECT_FALSE(context().hasChanges()) << "the measured sizes were saved";
    const QRectF frame = gallery->frameOf(first);
    // 400 by 300 is a ratio of 1.33. The small tolerance leaves room for a layout that rounds its
    // frames.
    EXPECT_NEAR(frame.width() / frame.height(), 4.0 / 3.0, 0.05);
}

TEST_F(QMXVisualMediaGroupViewTest, frames_of_items_and_of_attachments_outside_the_group)
{
    gallery->setEmbeddedContent(contentOf({ first, second }));
    gallery->layoutIfNeeded();
    const QRectF frame = gallery->frameOf(second);
    EXPECT_FALSE(frame.isEmpty());
    // Frames may have fractions while widgets sit on whole pixels, so the view takes the smallest
    // whole rectangle around its frame.
    EXPECT_EQ(gallery->itemView(1)->geometry(), frame.toAlignedRect());
    // An attachment outside the group gives an empty rectangle, which callers can test for.
    EXPECT_TRUE(gallery->frameOf(third).isEmpty());
}

TEST_F(QMXVisualMediaGroupViewTest, a_drop_lands_before_an_item_on_its_left_half_and_after_it_on_its_right)
{
    gallery->setEmbeddedContent(contentOf({ first, second, third }));
    gallery->layoutIfNeeded();
    const QRectF item = gallery->frameOf(second);
    // The second photo has index 1, so its left half gives 1, before it, and its right half gives
    // 2, after it. A point below everything gives 3, the number of items.
    EXPECT_EQ(gallery->dropIndexForLocation(QPointF(item.left() + 2, item.center().y())), 1u);
    EXPECT_EQ(gallery->dropIndexForLocation(QPointF(item.right() - 2, item.center().y())), 2u);
    EXPECT_EQ(gallery->dropIndexForLocation(QPointF(5, 10000)), 3u) << "below every item: the end";
}

TEST_F(QMXVisualMediaGroupViewTest, dropped_results_split_into_groupable_and_not_and_too_long_videos_are_told)
{
    QWidget window;
    window.resize(700, 500);
    // The gallery needs a window around it, because the alert about long videos is attached to
    // that window as a sheet.
    gallery->setParent(&window);
    window.show();
    const qint64 savedLimit = QMPrefs::shared().videoMaxLengthSeconds();
    // With a limit of 1 second, the 25-frame movie written next counts as too long and the 5-frame
    // one does not.
    QMPrefs::shared().setVideoMaxLengthSeconds(1);
    ASSERT_TRUE(avfixtures::writeMovie(path(QStringLiteral("long.mp4")), avfixtures::movie(32, 16, 25)));
    ASSERT_TRUE(avfixtures::writeMovie(path(QStringLiteral("short.mp4")), avfixtures::movie(32, 16, 5)));
    const auto file = [&](const QString& name, const QString& type) {
        return QMXPasteboardResult::withURL(QUrl::fromLocalFile(path(name)), type);
    };
    // Seven results: four can join the gallery, the PDF cannot, the long video goes into the
    // alert, and the one without a type turns up in neither list. The test writes no PDF file, so
    // the split goes by the stated type.
    const QList<QMXPasteboardResult> results = {
        file(QStringLiteral("a.png"), UTTypePNG),
        file(QStringLiteral("long.mp4"), QStringLiteral("public.mpeg-4")),
        file(QStringLiteral("b.png"), UTTypePNG),
        file(QStringLiteral("report.pdf"), UTTypePDF),
        file(QStringLiteral("short.mp4"), QStringLiteral("public.mpeg-4")),
        file(QStringLiteral("c.png"), UTTypePNG),
        QMXPasteboardResult::withURL(QUrl::fromLocalFile(path(QStringLiteral("untyped"))), std::nullopt),
    };
    QStringList groupable, nonGroupable;
    // The indexes start at 99 and the positions at -1, values a correct call does not give, so a
    // handler that never ran is noticed.
    unsigned photosIndex = 99, otherIndex = 99;
    int order = 0, photosAt = -1, otherAt = -1;
    gallery->embedAdditionalPhotosHandler = [&](const QList<QMXPasteboardResult>& got, unsigned index) {
        groupable = names(got);
        photosIndex = index;
        photosAt = order++;
    };
    gallery->embedAdditionalNonGroupableContentHandler = [&](const QList<QMXPasteboardResult>& got, unsigned index) {
        nonGroupable = names(got);
        otherIndex = index;
        otherAt = order++;
    };
    gallery->takeDroppedResults(results, 2, false, true);
    // The accepted files keep the order in which they were dropped, although other kinds lay
    // between them.
    EXPECT_EQ(groupable,
        (QStringList {
            QStringLiteral("a.png"), QStringLiteral("b.png"), QStringLiteral("short.mp4"), QStringLiteral("c.png") }));
    EXPECT_EQ(nonGroupable, QStringList { QStringLiteral("report.pdf") });
    EXPECT_EQ(photosIndex, 2u);
    EXPECT_EQ(otherIndex, 2u);
    EXPECT_LT(photosAt, otherAt) << "the photos first";
    auto* alert = dynamic_cast<platform::Alert*>(platform::SheetPresenter::attachedSheet(&window));
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->informativeText(), QStringLiteral("- long.mp4\n"));
    // Closed before the second drop, so that finding no sheet afterwards says something about that
    // drop.
    platform::SheetPresenter::endSheet(alert, platform::ModalResponseCancel);

    // Dropped on the view itself, a too long video is content of its own.
    gallery->takeDroppedResults(results, 0, false, false);
    EXPECT_TRUE(nonGroupable.contains(QStringLiteral("long.mp4")));
    EXPECT_EQ(platform::SheetPresenter::attachedSheet(&window), nullptr);
    QMPrefs::shared().setVideoMaxLengthSeconds(savedLimit);
    gallery->setParent(nullptr);
}

TEST_F(QMXVisualMediaGroupViewTest, a_drag_from_the_same_window_moves_the_moments)
{
    QList<QMEmbeddedURLRef> moved;
    unsigned at = 99;
    gallery->movePhotosHandler = [&](const QList<QMEmbeddedURLRef>& urls, unsigned index) {
        moved = urls;
        at = index;
    };
    // Carries an attachment and a type but no file, as the gallery's own item does when it is
    // dragged within the window.
    QMXPasteboardResult dragged;
    dragged.attachment = first;
    dragged.type = first->utiType();
    // The first flag marks a drag from the same window. It sends the moments to the move handler,
    // so nothing is embedded a second time.
    gallery->takeDroppedResults({ dragged }, 1, true, true);
    ASSERT_EQ(moved.size(), 1);
    EXPECT_EQ(moved[0]->identifier(), first->identifier());
    EXPECT_EQ(at, 1u);
}

TEST_F(QMXVisualMediaGroupViewTest, a_drop_on_the_gallery_of_an_entry_that_may_not_be_edited_is_refused)
{
    gallery->setEmbeddedContent(contentOf({ first, second }));
    // The gallery learns its entry from the attachments it shows, and the refusal below depends on
    // that entry.
    ASSERT_EQ(gallery->entry(), entry);
    QWidget window;
    window.resize(700, 500);
    gallery->setParent(&window);
    window.show();
    int embedded = 0;
    gallery->embedAdditionalPhotosHandler
        = [&](const QList<QMXPasteboardResult>& got, unsigned) { embedded += int(got.size()); };
    // Makes a new event for each drop. The event and its data live only as long as this call,
    // while the photos are handed over later on the main queue.
    const auto drop = [&] {
        QMimeData data;
        data.setUrls({ QUrl::fromLocalFile(path(QStringLiteral("c.png"))) });
        QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        platform::DraggingInfo info(&event, gallery.get());
        return gallery->performDragOperation(info);
    };

    EXPECT_TRUE(drop());
    platform::runMainQueueUntil([&] { return embedded > 0; }, std::chrono::seconds(5));
    EXPECT_EQ(embedded, 1) << "an editable entry takes the dropped photo";

    embedded = 0;
    ASSERT_TRUE(entry->moveToTrash());
    EXPECT_FALSE(drop());
    // The condition is never met, so this waits the full 300 ms and gives a photo embedded by
    // mistake time to arrive.
    platform::runMainQueueUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(embedded, 0) << "a trashed entry takes no photos";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the Trash allows no override: no alert";
    gallery->setParent(nullptr);
}

TEST_F(QMXVisualMediaGroupViewTest, a_dragged_item_carries_its_moment_and_its_file)
{
    const platform::PasteboardItem item = gallery->pasteboardItemForAttachment(first);
    // Both sides use the fully encoded form of the URL, so the strings can be compared character
    // by character.
    EXPECT_EQ(item.stringForType(QuillmarkMomentURL_UTI), first->momentURL().toString(QUrl::FullyEncoded));
    EXPECT_EQ(item.fileURL(), first->dataURL());
}

TEST_F(QMXVisualMediaGroupViewTest, items_follow_their_download_and_show_the_file_once_it_arrives)
{
    // A photo whose file has yet to come. It has a size, so the layout can already give it a
    // place.
    QMPhoto* pending = QMPhoto::insertInManagedObjectContext(&context());
    pending->setEntry(entry);
    pending->setWidth(400);
    pending->setHeight(300);
    QMTestStore::save(context());
    gallery->setEmbeddedContent(contentOf({ first, pending }));
    QWidget window;
    gallery->setParent(&window);
    window.resize(700, 600);
    window.show();
    gallery->layoutIfNeeded();
    EXPECT_TRUE(gallery->itemImage(1).isNull()) << "no file, no thumbnail, no image cache";

    auto download = std::make_shared<QMNSProgress>(2);
    auto item = std::make_shared<QMNSProgress>(2);
    download->addChild(item, 1);
    // Files the child progress under the photo's identifier; this is how the gallery finds the
    // progress that belongs to an item.
    download->setUserInfoProgress(pending->identifier(), item);
    gallery->setMediaDownloadProgress(download);
    item->setCompletedUnitCount(1);
    // One of two units is already done, yet the item still reads 0: changes reach it through the
    // main queue, which has not run since. Once it does, the value is 0.5.
    EXPECT_EQ(gallery->itemProgress(1), std::optional<double>(0)) << "shown from the start";
    platform::runMainQueueUntil(
        [&] { return gallery->itemProgress(1) == std::optional<double>(0.5); }, std::chrono::seconds(5));
    EXPECT_EQ(gallery->itemProgress(1), std::optional<double>(0.5));
    // No value at all, as opposed to 0, for an item that has nothing to download.
    EXPECT_EQ(gallery->itemProgress(0), std::nullopt) << "no child progress of its own";
    item->setCompletedUnitCount(2);
    platform::runMainQueueUntil([&] { return !gallery->itemProgress(1).has_value(); }, std::chrono::seconds(5));
    EXPECT_EQ(gallery->itemProgress(1), std::nullopt) << "hidden at the end";

    // The file arrives: the data observer has the item shown afresh.
    std::shared_ptr<QMImageCache> cache = QMImageCache::create(QUrl::fromLocalFile(path(QStringLiteral("Images"))));
    cache->setDatasource(std::make_shared<QMXImageCacheDatasource>());
    // The shared cache is global, so the end of the test takes it away again.
    QMImageCache::setSharedImageCache(cache);
    const QString file = path(QStringLiteral("late.png"));
    QImage picture(400, 300, QImage::Format_RGB32);
    picture.fill(Qt::magenta);
    picture.save(file);
    ASSERT_TRUE(pending->importDataFromURL(QUrl::fromLocalFile(file)).ok());
    // Has the context report the import now, which sets off the observer that shows the item
    // again.
    context().processPendingChanges();
    platform::runMainQueueUntil([&] { return !gallery->itemImage(1).isNull(); }, std::chrono::seconds(10));
    ASSERT_FALSE(gallery->itemImage(1).isNull());
    // The item may show the photo's thumbnail, a JPEG: near the colour, not
    // always to the last bit.
    const QColor shown = gallery->itemImage(1).pixelColor(200, 150);
    // The three channel differences are added up and may reach 6: a pixel of 254, 1, 254 in place
    // of 255, 0, 255 gives 3 and passes.
    EXPECT_LE(std::abs(shown.red() - 255) + std::abs(shown.green()) + std::abs(shown.blue() - 255), 6)
        << shown.name().toStdString();
    QMImageCache::setSharedImageCache(nullptr);
    gallery->setParent(nullptr);
}

TEST_F(QMXVisualMediaGroupViewTest, quick_look_starts_at_the_clicked_file)
{
    gallery->setEmbeddedContent(contentOf({ first, second, third }));
    gallery->presentQuickLookForMediaURL(second->dataURL());
    platform::QuickLookPanel* panel = platform::QuickLookPanel::shared();
    ASSERT_NE(gallery->quickLookProvider(), nullptr);
    // The preview is given the whole group, so the user can move on from the clicked file, the
    // second one, at index 1.
    EXPECT_EQ(gallery->quickLookProvider()->numberOfPreviewItems(), 3);
    EXPECT_EQ(panel->currentPreviewItemIndex(), 1);
    gallery->presentQuickLookForMediaURL(QUrl::fromLocalFile(path(QStringLiteral("elsewhere.png"))));
    EXPECT_EQ(panel->currentPreviewItemIndex(), 0) << "a file not in the group starts at the first";
    // The panel is shared by the whole process, so it is put away for the tests that follow.
    panel->orderOut();
}

// Show full size on a video: the preview opens at once and the window keeps
// answering while the movie's first frame is decoded, the frame comes once
// decoded, and a panel closed meanwhile drops it.
TEST_F(QMXVisualMediaGroupViewTest, show_full_size_on_a_video_answers_while_its_frame_is_decoded)
{
    // Must exist before the content is set, since the gallery then builds the video's player view
    // from it.
    QMFakePlayerFactory players;
    QMVideo* clip = video(QStringLiteral("clip.mp4"));
    QMTestStore::save(context());
    gallery->setEmbeddedContent(contentOf({ clip }));
    gallery->layoutIfNeeded();
    auto* item = qobject_cast<QMXVideoPlaceholderView*>(gallery->itemView(0));
    ASSERT_TRUE(item && item->videoView() && item->videoView()->expandVideoButton());
    const QColor colour(0x2a, 0x9d, 0x8f);
    // The first round lets the frame arrive; the second deletes the panel while the decoder is
    // still held.
    for (const bool closedEarly : { false, true }) {
        SCOPED_TRACE(closedEarly ? "the panel closed while decoding" : "decoded");
        quicklooktest::HeldDecoder held;
        // The decoder waits until release() is called, so the state of still decoding lasts as
        // long as the checks need it.
        platform::setQuickLookDecoders({ held.decoder(colour), {}, {} });
        int ticks = 0;
        QTimer timer;
        // The timer fires only while the main thread runs its event loop. Five ticks at 10 ms
        // each, about 50 ms in all, show that the window went on answering during the decoding.
        QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
        timer.start(10);
        item->videoView()->expandVideoButton()->click();
        platform::QuickLookPanel* panel = platform::QuickLookPanel::shared();
        ASSERT_EQ(panel->previewWidget()->objectName(), QStringLiteral("qm_quickLookPlayer"));
        auto* frame = panel->previewWidget()->findChild<QLabel*>(QStringLiteral("qm_quickLookFrame"));
        ASSERT_TRUE(frame);
        EXPECT_TRUE(QTest::qWaitFor([&] { return held.hasStarted() && ticks >= 5; }, 10000))
            << "decoding: " << held.hasStarted() << ", ticks " << ticks;
        EXPECT_FALSE(held.onMainThread);
        EXPECT_TRUE(frame->pixmap().isNull()) << "nothing decoded yet";
        if (closedEarly) {
            // The frame label goes with the panel and must not be touched after this. Only then is
            // the decoder released, so its result finds no panel.
            delete panel;
            held.release();
            ASSERT_TRUE(QTest::qWaitFor([&] { return held.hasFinished(); }, 10000));
            const int seen = ticks;
            // Counted from the end of the decoding: five more ticks give the late frame time to
            // reach the main thread and be dropped there.
            EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= seen + 5; }, 10000));
            // The late frame must not bring a new panel into being either.
            EXPECT_FALSE(platform::QuickLookPanel::sharedExists());
            continue;
        }
        held.release();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                const QImage shown = frame->pixmap().toImage();
                // The centre is checked, where a scaled picture keeps the plain colour whatever
                // happens at its edges.
                return !shown.isNull() && shown.pixelColor(shown.width() / 2, shown.height() / 2) == colour;
            },
            10000))
            << "the frame says \"" << frame->text().toStdString() << "\"";
        panel->orderOut();
    }
    // The decoders are global too; the default ones come back for later tests.
    platform::setQuickLookDecoders({});
}
