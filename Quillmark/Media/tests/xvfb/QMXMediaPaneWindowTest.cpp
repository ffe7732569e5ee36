// The media pane in a real window on an X server, over a store with photos
// and recordings: thumbnails arrive through the image cache, a real click
// on a cell opens its entry through the responder chain, and the Photos
// segment narrows the grid. Writes docs/screenshots/panes/media-grid.png and
// media-grid-photos.png.

#include "Quillmark/Media/QMXMediaCollectionView.h"
#include "Quillmark/Media/QMXMediaCollectionViewCell.h"
#include "Quillmark/Media/QMXMediaContentView.h"
#include "Quillmark/Media/QMXMediaDataSource.h"
#include "Quillmark/Media/QMXMediaKindsControl.h"
#include "Quillmark/Media/QMXMediaViewController.h"
#include "Quillmark/tests/xvfb/JournalWindowTestSupport.h"

#include "QMXKit/DataModel/QMXImageCacheDatasource.h"
#include "QMXKit/Extensions/QMXResponderActions.h"

#include "core/entities/Attachments/Audio/QMAudio.h"
#include "core/entities/Attachments/ImageCache/QMImageCache.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/services/Criteria/QMFilteredEntriesCriteria.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/services/Lists/QMFilteredEntriesResultsController.h"

#include "platform/ui/testing/Screenshots.h"
#include "platform/ui/testing/XvfbSupport.h"

#include <QPainter>
#include <QPainterPath>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace platform::uitest;

namespace {

// Stands for the journal window's root controller.
class ReadingRoot : public platform::ViewController {
public:
    // Registers the read action on the root, so a click that no controller nearer the cell handles
    // ends up here. The sender's value is read as an attachment pointer, and a sender carrying any
    // other type is ignored.
    ReadingRoot()
    {
        registerAction(QMXResponderActions::handleReadForAttachment, [this](const platform::ActionSender& sender) {
            if (const auto* attachment = sender.value<QMAttachment*>())
                read.append(*attachment);
        });
    }
    // Attachments in the order their clicks arrived. The list only points at them; the store's
    // context has to outlive it.
    QList<QMAttachment*> read;
};

// A small landscape: sky, sun and two hills in the scene's colours.
QImage landscape(int seed, QSize size)
{
    // Each pair holds the sky's colour first and the land's second.
    static const QList<std::pair<QColor, QColor>> palettes = {
        { QColor(0x8e, 0xc5, 0xfc), QColor(0x3f, 0x8f, 0x4f) },
        { QColor(0xfb, 0xc2, 0x7b), QColor(0x8c, 0x5a, 0x3c) },
        { QColor(0x6a, 0x82, 0xfb), QColor(0x2d, 0x4a, 0x7a) },
        { QColor(0xf7, 0x97, 0x9e), QColor(0x6b, 0x3a, 0x5c) },
        { QColor(0xa8, 0xe0, 0x63), QColor(0x4e, 0x7d, 0x2a) },
        { QColor(0xc9, 0xd6, 0xdf), QColor(0x52, 0x5f, 0x6b) },
    };
    // The remainder keeps any seed from 0 upwards within the six palettes: seed 7 takes the second
    // one. Neighbouring seeds therefore differ in colour, which makes the cells easy to tell apart
    // in the screenshots.
    const auto& [sky, land] = palettes.at(seed % palettes.size());
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, 0, size.height());
    gradient.setColorAt(0, sky.lighter(115));
    gradient.setColorAt(1, sky.darker(110));
    painter.fillRect(image.rect(), gradient);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 244, 200));
    // The radius. At 640 by 480 it is 80, and the centre lies 120 down and between 160 and 480
    // across, depending on the seed, so the whole sun stays inside the picture.
    const int sun = size.height() / 6;
    painter.drawEllipse(QPoint(size.width() * (2 + seed % 5) / 8, size.height() / 4), sun, sun);
    // The far hill is drawn first, higher up and lighter, and the near one then covers its lower
    // part. At a height of 480 their left edges start at 288 and 345.
    for (int hill = 0; hill < 2; ++hill) {
        QPainterPath path;
        const int base = size.height() * (hill == 0 ? 60 : 72) / 100;
        path.moveTo(0, size.height());
        path.lineTo(0, base);
        path.cubicTo(size.width() * 0.3, base - size.height() * (0.15 + 0.05 * (seed % 3)), size.width() * 0.6,
            base + size.height() * 0.1, size.width(), base - size.height() * 0.05 * hill);
        // Runs down to the lower right corner, so that filling the path closes it along the bottom
        // edge.
        path.lineTo(size.width(), size.height());
        painter.setBrush(hill == 0 ? land.lighter(125) : land);
        painter.drawPath(path);
    }
    return image;
}

// Builds a journal of 14 entries with real picture files, shows the pane over it in a window, and
// then goes through thumbnails, a click, the segment labels and the Photos segment in that order.
// The later steps use the grid as the earlier ones left it.
TEST(MediaPaneWindow, thumbnails_clicks_and_the_photos_segment)
{
    QM_REQUIRE_XVFB();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QMTestStore store;
    QMManagedObjectContext& context = store.mainContext();
    QMJournal* journal = QMJournal::insertInManagedObjectContext(&context);
    journal->setName(QStringLiteral("Travels"));
    journal->setColor(QColor(0x2f, 0x9e, 0x8f));
    const QDateTime start(QDate(2024, 5, 2), QTime(10, 0), QTimeZone::utc());
    // Counted while the store is filled and compared with the grid later. Days give one, two or
    // three photos in turn, which makes 27 over the 14 days.
    int photos = 0;
    for (int day = 0; day < 14; ++day) {
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&context);
        // Padded to two digits, so the identifiers run from T00 to T13.
        entry->setUuid(QStringLiteral("T%1").arg(day, 2, 10, QLatin1Char('0')));
        entry->setJournal(journal);
        entry->setCreationDate(start.addDays(day * 3), QTimeZone::utc());
        entry->setMarkdownText(QStringLiteral("Day %1 of the trip").arg(day + 1));
        entry->setStarredValue(day % 5 == 1);
        // Day 0 gets one photo, day 1 two, day 2 three, and day 3 starts again with one.
        for (int shot = 0; shot < 1 + day % 3; ++shot) {
            const QString file = folder.filePath(QStringLiteral("scene-%1-%2.png").arg(day).arg(shot));
            // The picture must be on disk before importDataFromURL reads it. The seed differs
            // between the shots of one day and the next.
            ASSERT_TRUE(landscape(day * 3 + shot, QSize(640, 480)).save(file));
            QMPhoto* photo = QMPhoto::insertInManagedObjectContext(&context);
            photo->setEntry(entry);
            photo->setOrderInEntryValue(shot);
            ASSERT_TRUE(photo->importDataFromURL(QUrl::fromLocalFile(file)).ok());
            ++photos;
        }
        // Days 2, 6 and 10 also get a recording, so the grid should hold 30 items before it is
        // narrowed.
        if (day % 4 == 2) {
            QMAudio* audio = QMAudio::insertInManagedObjectContext(&context);
            audio->setEntry(entry);
            // Above the highest photo order, which is 2, so the recording comes last in its entry.
            audio->setOrderInEntryValue(9);
            audio->setDurationValue(95 + day * 7);
            audio->setDate(entry->creationDate());
        }
    }
    QMTestStore::save(context);
    std::shared_ptr<QMImageCache> cache
        = QMImageCache::create(QUrl::fromLocalFile(folder.filePath(QStringLiteral("Images"))));
    cache->setDatasource(std::make_shared<QMXImageCacheDatasource>());
    // The shared cache is replaced before the pane exists, so that its cells find this one, with
    // its files in the temporary folder, from their first request on.
    QMImageCache::setSharedImageCache(cache);

    auto criteria = QMFilteredEntriesCriteria::criteriaWithContext(&context);
    criteria->setJournals(QSet<QMJournal*> { journal });
    auto filter = QMFilteredEntriesResultsController::create(&context, criteria);
    {
        // The inner scope destroys the root controller before the shared cache is taken away and
        // before the store and folder go.
        ReadingRoot root;
        QWidget* window = root.view();
        window->setWindowTitle(QStringLiteral("Photos"));
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        // With the root as parent, actions sent from a cell can climb from the pane to the handler
        // in ReadingRoot.
        QMXMediaViewController* pane = QMXMediaViewController::controllerWithFilter(filter, &root);
        layout->addWidget(pane->view());
        window->resize(640, 780);
        ASSERT_TRUE(showAndActivate(window));
        QMXMediaCollectionView* grid = pane->collectionView();
        // More items than photos means the recordings are listed too, which gives the Photos
        // segment something to remove.
        ASSERT_GT(grid->numberOfItems(), photos);
        ASSERT_TRUE(waitUntil([&] {
            for (QMXMediaCollectionViewCell* cell : grid->visibleItems()) {
                if (cell->mediaContentView()->backgroundImage().isNull())
                    return false;
            }
            // The loop above passes when no cell is in view, so an empty grid has to be refused
            // here or the wait would end too early.
            return !grid->visibleItems().isEmpty();
        })) << "every cell in view gets its picture";
        const Screenshot shot = screenshotOfWindow(window, QStringLiteral("panes"), QStringLiteral("media-grid"));
        EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();

        // A real click on the second cell opens its entry.
        const QRectF frame = grid->collectionViewLayout()->layoutAttributesForItemAtIndex(1).frame;
        // The layout's frame serves as a viewport position because the grid has not been scrolled.
        // The second cell is used so that a handler stuck on the first item would fail.
        ASSERT_TRUE(journalwindowtest::clickAt(grid->viewport()->mapToGlobal(frame.center().toPoint())));
        ASSERT_TRUE(waitUntil([&] { return !root.read.isEmpty(); })) << "the click reaches the root controller";
        // The attachment is compared with the data source's item at the same index, which ties the
        // clicked picture to the object handed over.
        EXPECT_EQ(root.read.first(), pane->mediaDataSource()->attachmentForIndexPath(1));
        EXPECT_EQ(grid->selectionIndexPaths(), QSet<int> { 1 });

        // Every kind's label fits its segment whole (they once lost their first letter).
        QMXMediaKindsControl* kinds = pane->mediaSegmentedControl();
        // The label's rectangle is in its button's coordinates, whose columns run from 0 to the
        // width less one.
        for (int segment = 0; segment < kinds->segmentCount(); ++segment) {
            QMMWhiteBackgroundSegmentedCell* cell = kinds->segmentButton(segment);
            EXPECT_GE(cell->labelRect().left(), 0) << kinds->labelForSegment(segment).toStdString();
            EXPECT_LE(cell->labelRect().right(), cell->width() - 1) << kinds->labelForSegment(segment).toStdString();
        }

        // The Photos segment leaves the recordings out.
        ASSERT_TRUE(journalwindowtest::clickOn(kinds->segmentButton(1)));
        // The list changes some time after the click, so the test waits for the count to fall from
        // 30 to 27.
        ASSERT_TRUE(waitUntil([&] { return grid->numberOfItems() == photos; })) << "only photos remain";
        EXPECT_EQ(kinds->selectedSegment(), 1);
        const Screenshot photosShot
            = screenshotOfWindow(window, QStringLiteral("panes"), QStringLiteral("media-grid-photos"));
        EXPECT_TRUE(photosShot.ok()) << photosShot.problem.toStdString();
        // The pane narrows its own list; the criteria behind the window's filter must not pick up
        // the photo condition.
        EXPECT_FALSE(criteria->hasPhoto()) << "the window's criteria stay as they were";
        window->close();
    }
    // The shared cache outlives this test within the process, and its files are about to vanish
    // with the temporary folder.
    QMImageCache::setSharedImageCache(nullptr);
}

} // namespace
