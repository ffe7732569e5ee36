// The photo strip's data source: a media list of its own over the media
// pane's filter, told of changes, its one item kind "photo", and neither
// the strip nor the pane kept alive by it.

#include "MediaPaneFixture.h"

#include "Quillmark/Media/QMXMediaViewController.h"
#include "Quillmark/Media/QMXPhotoScrubberDataSource.h"

#include "core/entities/Attachments/ImageCache/QMImageCache.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"

#include "platform/dispatch/MainQueueRunner.h"

#include <QPointer>

namespace {

using QMXPhotoScrubberDataSourceTest = MediaPaneFixture;

TEST_F(QMXPhotoScrubberDataSourceTest, serves_the_panes_media_and_follows_its_changes)
{
    QPointer<QMXMediaViewController> pane = QMXMediaViewController::controllerWithFilter(filter);
    QPointer<QWidget> strip = new QWidget;
    QMXPhotoScrubberDataSource source(strip, pane);
    ASSERT_TRUE(source.photoResults());
    EXPECT_EQ(source.photoResults()->filter(), filter) << "a list of its own over the pane's filter";
    // What the window's filter lets through (the Trash's media stay out).
    const qsizetype listed = QMMediaResultsController::create(filter)->numberOfAttachments();
    ASSERT_GT(listed, 0);
    EXPECT_EQ(source.numberOfItems(), listed);
    EXPECT_EQ(source.imageCache(), QMImageCache::sharedImageCache());
    std::unique_ptr<QWidget> item(source.makeItemForIdentifier(QStringLiteral("photo"), nullptr));
    EXPECT_TRUE(qobject_cast<QMXPhotoScrubberItemView*>(item.get()));
    EXPECT_EQ(source.makeItemForIdentifier(QStringLiteral("video"), nullptr), nullptr);

    int changes = 0;
    source.mediaChanged = [&changes] { ++changes; };
    QMPhoto* added = QMPhoto::insertInManagedObjectContext(&context());
    // An entry of Work, which the pane's filter lists; a QHash's first entry
    // is any of the four, Home's among them.
    added->setEntry(entries.value(QStringLiteral("MAR05")));
    save();
    // The list refetches on the main queue after the save's merge, which under
    // load takes more rounds than one drain.
    EXPECT_TRUE(
        platform::runMainQueueUntil([&] { return source.numberOfItems() == listed + 1; }, std::chrono::seconds(20)))
        << "the new photo never reached the source: " << source.numberOfItems();
    EXPECT_GE(changes, 1) << "the media list's change did not reach the source";

    // The strip and the pane go their own ways.
    delete strip.data();
    delete pane.data();
    EXPECT_EQ(source.scrubber(), nullptr);
    EXPECT_EQ(source.photoController(), nullptr);
    EXPECT_EQ(source.numberOfItems(), listed + 1);
}

} // namespace
