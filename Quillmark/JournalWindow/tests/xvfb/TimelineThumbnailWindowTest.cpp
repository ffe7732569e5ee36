// On an X server: a journal window's timeline draws each entry's first
// photo in its row once the image cache has made it, at the default width
// and at 1440 pixels, and the rows keep their photo inside the row, dark,
// at 2x and with a large font. Screenshots go to
// docs/screenshots/journal-window/.

#include "Quillmark/JournalWindow/JournalWindowRootViewController.h"
#include "Quillmark/JournalWindow/MainWindowController.h"
#include "Quillmark/JournalWindow/QMXJournalContentsViewController.h"
#include "Quillmark/Timeline/QMXTimeLineEntryView.h"
#include "Quillmark/Timeline/QMXTimeLineViewController.h"
#include "Quillmark/Timeline/QMXTimelineItemDelegate.h"
#include "Quillmark/Timeline/QMXTimelineModel.h"
#include "Quillmark/Windows/QMXMainWindow.h"
#include "QMXKit/Layout/QMXTextScale.h"
#include "Quillmark/tests/xvfb/JournalWindowTestSupport.h"

#include "QMXKit/DataModel/QMXImageCachePreparation.h"
#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/entities/Attachments/ImageCache/QMImageCache.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"

#include "platform/ui/WindowFrames.h"
#include "platform/ui/testing/DesktopLook.h"
#include "platform/ui/testing/Screenshots.h"
#include "platform/ui/testing/TextContrast.h"
#include "platform/ui/testing/XvfbSupport.h"

#include <QApplication>
#include <QBuffer>
#include <QPainter>
#include <QTest>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace platform::uitest;

namespace timeline_thumbnail_window_test {

using journalwindowtest::SharedStore;

// A picture mostly of one colour, so the row's pixels can be told apart.
QByteArray pictureOf(const QColor& colour)
{
    // The lighter disc covers about 2,800 of the 76,800 pixels, under 4 percent, so the picture
    // has some detail while the plain colour still dominates any thumbnail made from it.
    QImage image(320, 240, QImage::Format_RGB32);
    image.fill(colour);
    QPainter painter(&image);
    painter.setBrush(colour.lighter(140));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(250, 60), 30, 30);
    // Painting has to be finished before the image is encoded.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // JPEG does not keep colours exactly, which is one reason why pixelsNear() compares with a
    // tolerance.
    image.save(&buffer, "JPG", 92);
    return bytes;
}

// How many pixels of `area` are close to `colour`.
int pixelsNear(const QImage& image, const QRect& area, const QColor& colour)
{
    // A pixel counts when its red, green and blue differences add up to less than 60. Against
    // (220, 120, 30), a pixel of (210, 130, 45) differs by 10 + 10 + 15 = 35 and counts; the blue
    // (20, 40, 200) differs by 450 and does not. The area is in the image's own pixels and must
    // lie inside it; an empty area gives 0.
    int near = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor seen = image.pixelColor(x, y);
            near += std::abs(seen.red() - colour.red()) + std::abs(seen.green() - colour.green())
                        + std::abs(seen.blue() - colour.blue())
                    < 60
                ? 1
                : 0;
        }
    return near;
}

// Sets up entries with one, three and no photos, waits until the first two have thumbnails, then
// looks for each first photo's colour in the pixels on screen, at two window widths.
TEST(TimelineThumbnailWindow, each_row_draws_its_first_photo_once_the_cache_has_made_it)
{
    QM_REQUIRE_XVFB();
    SharedStore store;
    // The cache the program's composition installs.
    const std::shared_ptr<QMImageCache> previousCache = QMImageCache::sharedImageCache();
    // Replaces the cache for the whole process, which is why the previous one was kept and is put
    // back at the end.
    QMXPrepareSharedImageCache();
    QMManagedObjectContext& context = store.context();
    QMJournal* journal = QMJournal::defaultJournalInContext(context);
    // The colour is that of the entry's first photo; it stays unset for the row without photos,
    // and the pixel checks leave that row out.
    struct Row {
        const char* text;
        QColor colour;
        int photos;
    };
    const Row rows[] = {
        { "# Harbour at dawn\nBoats on the mud, gulls over the slipway.", QColor(220, 120, 30), 1 },
        { "# Allotment\nBeans up the canes; three photos of the beds.", QColor(40, 150, 70), 3 },
        { "# Words only\nNo pictures today.", QColor(), 0 },
    };
    QList<QMEntry*> made;
    for (int i = 0; i < 3; ++i) {
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&context);
        entry->setJournal(journal);
        // The dates are 10, 9 and 8 June, so no two entries share a day. The checks ask the model
        // for each entry's row instead of relying on this order.
        entry->setCreationDate(QDateTime(QDate(2024, 6, 10 - i), QTime(9, 0), QTimeZone::utc()), QTimeZone::utc());
        entry->setMarkdownText(QString::fromUtf8(rows[i].text));
        for (int p = 0; p < rows[i].photos; ++p) {
            QMPhoto* photo = QMPhoto::insertInManagedObjectContext(&context);
            photo->setEntry(entry);
            // Only the first photo's colour may show in the row.
            ASSERT_TRUE(photo->importPhotoData(pictureOf(p == 0 ? rows[i].colour : QColor(20, 40, 200))).ok());
            // Position 0 goes to the photo in the row's own colour, and the blue ones follow it.
            photo->setOrderInEntryValue(p);
        }
        made.append(entry);
    }
    ASSERT_TRUE(context.save().ok());

    QMXPrefs::s().setSelectedJournalIDs(std::nullopt);
    MainWindowController controller(nullptr);
    controller.applyDefaults();
    controller.setSaveDefaultsOnClose(false);
    QWidget* window = controller.window();
    controller.showWindow();
    // Resized after showWindow(), so whatever size the window opened with does not matter.
    window->resize(QMXMainWindowDefaultWidth, QMXMainWindowDefaultHeight);
    ASSERT_TRUE(showAndActivate(window));
    QMXTimeLineViewController* timeline = controller.rootViewController()->journalContents()->timeline();
    ASSERT_NE(timeline, nullptr);
    QMXTimelineItemDelegate* cells = timeline->cellDelegate();
    // Looks the row and cell up afresh on each call, since both can change while the window loads.
    // It may return null, so the wait below tests the pointer before asking for the thumbnail.
    const auto cellOf = [&](QMEntry* entry) {
        return cells->cellForIndex(timeline->model()->index(timeline->model()->rowOfEntry(entry)));
    };
    ASSERT_TRUE(waitUntil([&] {
        return cellOf(made[0]) && !cellOf(made[0])->thumbnail().isNull() && cellOf(made[1])
            && !cellOf(made[1])->thumbnail().isNull();
    })) << "the thumbnails never arrived";
    // Checked only after the other thumbnails have arrived, so an empty one here is not just a
    // matter of asking too early.
    EXPECT_TRUE(cellOf(made[2])->thumbnail().isNull());
    EXPECT_FALSE(cellOf(made[2])->media().shown);

    for (const int width : { QMXMainWindowDefaultWidth, 1440 }) {
        window->resize(width, QMXMainWindowDefaultHeight);
        // A resize on X goes through the window server, so the new width is awaited before the
        // screen is judged.
        ASSERT_TRUE(waitUntil([&] { return window->width() == width; }));
        EXPECT_TRUE(journalwindowtest::screenSettles(window->frameGeometry())) << "the window keeps changing";
        QWidget* viewport = timeline->table()->viewport();
        // The grab starts at the viewport's top left corner. Row rectangles from visualRect() are
        // in viewport coordinates too, so they can be used on this image without conversion.
        const QImage screen = grabScreenImage(QRect(viewport->mapToGlobal(QPoint(0, 0)), viewport->size()));
        ASSERT_FALSE(screen.isNull());
        // Only the two rows with photos; the third has no colour to look for.
        for (int i = 0; i < 2; ++i) {
            const QRect row
                = timeline->table()->visualRect(timeline->model()->index(timeline->model()->rowOfEntry(made[i])));
            // The media block sits at the row's right end.
            const QRect block(row.right() - QMXScaled(72), row.top() + 6, QMXScaled(60), row.height() - 12);
            // Counters over several photos sit on a dark veil (black at 0.45).
            const QColor seen = rows[i].photos > 1 ? QColor::fromRgbF(rows[i].colour.redF() * 0.55f,
                                    rows[i].colour.greenF() * 0.55f, rows[i].colour.blueF() * 0.55f)
                                                   : rows[i].colour;
            // A fifth of the block is enough, as the thumbnail need not fill it and a counter may
            // cover part of it: a block of 60 by 60 needs more than 720 matching pixels. Under the
            // veil the green (40, 150, 70) is expected as roughly (22, 83, 39).
            EXPECT_GT(pixelsNear(screen, block, seen), block.width() * block.height() / 5)
                << "row " << i << " at " << width << " does not show its first photo";
            EXPECT_LT(pixelsNear(screen, block, QColor(20, 40, 200)), block.width() * block.height() / 20)
                << "row " << i << " shows a later photo";
        }
        const Screenshot shot = screenshotOfWindow(
            window, QStringLiteral("journal-window"), QStringLiteral("timeline-thumbnails-%1").arg(width));
        EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();
    }
    // The order matters: the window closes first, then its stored frame is removed so that later
    // tests do not open with it, and the cache is put back only when the window no longer needs
    // it.
    controller.close();
    platform::WindowFrames::removeFrame(QMXMainWindowFrameDefaultsName);
    QMImageCache::setSharedImageCache(previousCache);
}

// One appearance to test. The name serves both as the screenshot's file name and, with
// underscores, as the test's name, so it must be unique. The width is given before text scaling,
// and the ratio is the number of device pixels per logical pixel.
struct Look {
    const char* name;
    int width;
    bool dark;
    double points;
    int ratio;
};

class TimelineThumbnailLook : public testing::TestWithParam<Look> {
protected:
    // Runs after the test body's locals are destroyed, the controller among them, and also when an
    // ASSERT ended the body early.
    void TearDown() override { platform::WindowFrames::removeFrame(QMXMainWindowFrameDefaultsName); }
};

// Renders a single entry with an orange photo in the given look, then checks first by geometry
// that the photo's place lies inside the row and the list, and then by colour that the photo is
// really drawn there.
TEST_P(TimelineThumbnailLook, the_photo_sits_inside_its_row_and_shows)
{
    QM_REQUIRE_XVFB();
    const Look look = GetParam();
    // Declared before the store and the window, so the look is in force when they are built and
    // ends only after they are gone.
    const DesktopLookScope desktopLook(DesktopLook { look.name, look.dark, look.points, look.ratio });
    SharedStore store;
    const std::shared_ptr<QMImageCache> previousCache = QMImageCache::sharedImageCache();
    QMXPrepareSharedImageCache();
    QMManagedObjectContext& context = store.context();
    QMEntry* entry = QMEntry::insertInManagedObjectContext(&context);
    entry->setJournal(QMJournal::defaultJournalInContext(context));
    entry->setCreationDate(QDateTime(QDate(2024, 6, 10), QTime(9, 0), QTimeZone::utc()), QTimeZone::utc());
    entry->setMarkdownText(
        QStringLiteral("# Harbour at dawn\nBoats on the mud, gulls over the slipway, the tide far out."));
    const QColor orange(220, 120, 30);
    QMPhoto* photo = QMPhoto::insertInManagedObjectContext(&context);
    photo->setEntry(entry);
    ASSERT_TRUE(photo->importPhotoData(pictureOf(orange)).ok());
    ASSERT_TRUE(context.save().ok());

    QMXPrefs::s().setSelectedJournalIDs(std::nullopt);
    MainWindowController controller(nullptr);
    controller.applyDefaults();
    controller.setSaveDefaultsOnClose(false);
    QWidget* window = controller.window();
    controller.showWindow();
    // Both sizes are scaled, so the window grows along with its contents when the font is large.
    window->resize(QMXScaled(look.width), QMXScaled(QMXMainWindowDefaultHeight));
    ASSERT_TRUE(showAndActivate(window));
    QMXTimeLineViewController* timeline = controller.rootViewController()->journalContents()->timeline();
    // Taken once and used again after the waits, which relies on the row staying where it is; this
    // test adds just one entry.
    const QModelIndex index = timeline->model()->index(timeline->model()->rowOfEntry(entry));
    ASSERT_TRUE(waitUntil([&] {
        const QMXTimeLineEntryView* cell = timeline->cellDelegate()->cellForIndex(index);
        return cell && !cell->thumbnail().isNull();
    }));
    EXPECT_TRUE(journalwindowtest::screenSettles(window->frameGeometry())) << "the window keeps changing";

    // Rendered from the widget, not grabbed from the screen, so that the 2x look gets two pixels
    // for each logical one in both directions.
    const QImage picture = renderedAt(window, look.ratio);
    const Screenshot shot = saveScreenshot(picture, QStringLiteral("journal-window"), QString::fromLatin1(look.name));
    EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();

    // The media block lies inside the row, right of the text, and shows the
    // photo.
    QWidget* viewport = timeline->table()->viewport();
    const QRect row = timeline->table()->visualRect(index);
    // A square centred in the row's height: at scale 1, a row 88 high puts it 14 below the top. In
    // a row lower than the square the offset turns negative and the first check below fails.
    const QRect block(
        row.right() - QMXScaled(72), row.top() + (row.height() - QMXScaled(60)) / 2, QMXScaled(60), QMXScaled(60));
    EXPECT_TRUE(row.contains(block)) << "the photo leaves its row";
    // A separate check, because a row can itself reach beyond the visible part of the list.
    EXPECT_TRUE(viewport->rect().contains(block)) << "the photo is cut by the list's edge";
    QImage flat = picture;
    flat.setDevicePixelRatio(1);
    const QPoint origin = viewport->mapTo(window, QPoint(0, 0));
    // Goes from viewport to window coordinates and then to device pixels: at 2x, a block of 60 at
    // (10, 20) in the window becomes one of 120 at (20, 40).
    const QRect inPicture((block.topLeft() + origin) * look.ratio, block.size() * look.ratio);
    // Drops a quarter on each side, so the photo's edges do not count. Of a 60 by 60 block, 30 by
    // 30 remain, and more than 450 of those 900 pixels must be orange.
    const QRect middle = inPicture.adjusted(
        inPicture.width() / 4, inPicture.height() / 4, -inPicture.width() / 4, -inPicture.height() / 4);
    EXPECT_GT(pixelsNear(flat, middle, orange), middle.width() * middle.height() / 2) << "the photo does not show";
    controller.close();
    QMImageCache::setSharedImageCache(previousCache);
}

// The looks cover dark colours, double resolution on a wide window, and a 16 point font; the two
// that do not test the font pass 0 points.
INSTANTIATE_TEST_SUITE_P(Looks, TimelineThumbnailLook,
    testing::Values(Look { "timeline-thumbnail-855-dark", QMXMainWindowDefaultWidth, true, 0, 1 },
        Look { "timeline-thumbnail-1440-2x", 1440, false, 0, 2 },
        Look { "timeline-thumbnail-855-large-font", QMXMainWindowDefaultWidth, false, 16, 1 }),
    [](const testing::TestParamInfo<Look>& info) {
        // GoogleTest allows only letters, digits and underscores in these names, so
        // "timeline-thumbnail-855-dark" becomes "timeline_thumbnail_855_dark".
        QString name = QString::fromLatin1(info.param.name);
        return name.replace(QLatin1Char('-'), QLatin1Char('_')).toStdString();
    });

} // namespace timeline_thumbnail_window_test
