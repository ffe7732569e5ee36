// The calendar pane in a real window on an X server: the toolbar's switcher
// chooses it with a real click, a real click on a day makes that day the
// window's day-view day and highlights it. The entries of the two months on
// screen carry photos taken from a folder photo library; the screenshot
// goes to docs/screenshots/panes/calendar.png.

#include "Quillmark/Calendar/CalendarMonthViewCell.h"
#include "Quillmark/Calendar/CalendarTableView.h"
#include "Quillmark/Calendar/CalendarViewController.h"
#include "Quillmark/Calendar/QMXCalendarViewDataSource.h"
#include "Quillmark/JournalWindow/QMXJournalContentsViewController.h"
#include "Quillmark/Toolbar/QMXMainToolbar.h"
#include "Quillmark/tests/xvfb/JournalWindowTestSupport.h"

#include "QMXKit/DataModel/QMXImageCacheDatasource.h"
#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/entities/Attachments/ImageCache/QMImageCache.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/services/Criteria/QMFilteredEntriesCriteria.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/services/Lists/QMFilteredEntriesResultsController.h"
#include "core/services/Lists/QMFilteredEntriesSelection.h"

#include "platform/photos/PhotoLibrary.h"
#include "platform/ui/testing/Screenshots.h"
#include "platform/ui/testing/XvfbSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QLinearGradient>
#include <QMainWindow>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace platform::uitest;
using journalwindowtest::clickAt;

namespace {

// A landscape of sky, hills and a sun, in the colours of `seed`.
QImage landscape(int seed)
{
    // The image starts with undefined pixels, which is fine because the sky is painted over all of
    // it first. The same seed always gives the same picture.
    QImage image(480, 320, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 320);
    // The remainder keeps the hue within 0 to 359, the range fromHsv() accepts: seed 8 gives 200 +
    // 184 = 384, which becomes 24.
    sky.setColorAt(0, QColor::fromHsv((200 + seed * 23) % 360, 120, 235));
    sky.setColorAt(1, QColor::fromHsv((30 + seed * 41) % 360, 90, 250));
    painter.fillRect(image.rect(), sky);
    painter.setBrush(QColor(255, 236, 170));
    painter.setPen(Qt::NoPen);
    // The product is taken before the remainder: seed 7 gives 259 % 240 = 19, so the centre is at
    // x = 139. It stays between 120 and 359, so with a radius of 34 the sun is never cut off by
    // the edge.
    painter.drawEllipse(QPointF(120 + seed * 37 % 240, 90), 34, 34);
    painter.setBrush(QColor::fromHsv((100 + seed * 17) % 360, 140, 120 + seed * 9 % 60));
    // The hills are ellipses larger than the space left for them. This one reaches from y = 200 to
    // 460 in an image 320 high, so just its upper part shows.
    painter.drawEllipse(QRectF(-120, 200, 460, 260));
    painter.setBrush(QColor::fromHsv((130 + seed * 13) % 360, 160, 90));
    painter.drawEllipse(QRectF(180, 230, 460, 220));
    return image;
}

} // namespace

// Pictures, preferences and entries are all prepared before the window is made; the click on the
// switcher, the click on a day and the wait for photos then build on each other in that order.
TEST(CalendarPaneWindow, the_switcher_shows_the_calendar_and_a_clicked_day_is_the_windows_day)
{
    QM_REQUIRE_XVFB();
    // Holds the pictures, the library's index, the image cache and the store. Declared before
    // them, it is destroyed after them, so the folder isn't removed while they still use it.
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    // The photos come from a folder photo library.
    const QString folder = QDir(scratch.path()).filePath(QStringLiteral("Pictures"));
    QDir().mkpath(folder);
    // Nine pictures, IMG_100.jpg to IMG_108.jpg, each from its own seed so that no two look alike.
    for (int i = 0; i < 9; ++i)
        ASSERT_TRUE(landscape(i).save(QDir(folder).filePath(QStringLiteral("IMG_%1.jpg").arg(100 + i)), "JPG", 90));
    const platform::PhotoLibrary library(folder, QDir(scratch.path()).filePath(QStringLiteral("index.json")));
    const QList<platform::PhotoAsset> assets = library.allAssets();
    // The library must have found every picture, as the entries below take their photos from this
    // list.
    ASSERT_EQ(assets.size(), 9);

    // The shared cache and the two preferences outlive this test, so their old values are kept
    // here and put back at the end.
    const std::shared_ptr<QMImageCache> previousCache = QMImageCache::sharedImageCache();
    auto cache = QMImageCache::create(QUrl::fromLocalFile(QDir(scratch.path()).filePath(QStringLiteral("ImageCache"))));
    cache->setDatasource(std::make_shared<QMXImageCacheDatasource>());
    // Replaced before any photo is imported or shown, so the shared cache in use is the one in the
    // scratch folder.
    QMImageCache::setSharedImageCache(cache);
    const bool showedPhotos = QMXPrefs::sharedPrefs().shouldShowPhotosInCalendar();
    const QString lastPane = QMXPrefs::sharedPrefs().lastSelectedLeftPaneView();
    QMXPrefs::sharedPrefs().setShouldShowPhotosInCalendar(true);

    {
        QMTestStore store(QDir(scratch.path()).filePath(QStringLiteral("Quillmark.sqlite")));
        QMManagedObjectContext& context = store.mainContext();
        QMJournal* journal = QMJournal::insertInManagedObjectContext(&context);
        journal->setName(QStringLiteral("Journal"));
        journal->setColor(QColor(0x2E, 0x86, 0xDE));
        QMJournal* travel = QMJournal::insertInManagedObjectContext(&context);
        travel->setName(QStringLiteral("Travel"));
        travel->setColor(QColor(0xE6, 0x7E, 0x22));
        // The month before and this month: entries on about half the days,
        // photos on nine of them, two journals on some.
        const QDate today = QDate::currentDate();
        // Going back from the 1st avoids the trouble of months of different length, and QDate
        // handles the turn of the year: from January this is 1 December.
        const QDate first = QDate(today.year(), today.month(), 1).addMonths(-1);
        int photo = 0;
        // The loop ends at today, so the month before is always filled whole and this month only
        // as far as it has come.
        for (QDate day = first; day <= today; day = day.addDays(1)) {
            // Days since the first, counted from 0, so the 10th of the month before has n = 9. The
            // remainders below spread the entries the same way in every run.
            const int n = int(first.daysTo(day));
            // In the month before this picks n = 0, 2, 5, 9, 10, 12, 15, 16, 19, 20, 23, 25 and
            // 26, and also 30 when the month has 31 days.
            if (n % 7 == 2 || n % 7 == 5 || n % 5 == 0) {
                QMEntry* entry = QMEntry::insertInManagedObjectContext(&context);
                entry->setJournal(n % 3 == 0 ? travel : journal);
                entry->setCreationDate(QDateTime(day, QTime(9, 30)), QTimeZone::systemTimeZone());
                entry->setMarkdownText(QStringLiteral("A day"));
                // Of the days with an entry in the month before, n = 5, 9 and 25 get a photo. Even
                // a February of 28 days holds all three, which the count of photos at the end
                // relies on.
                if (n % 4 == 1 && photo < assets.size()) {
                    // The index moves on with each use, so no asset is taken twice, and the size
                    // check above keeps it inside the list.
                    const QMResult<QByteArray> data = library.dataForAsset(assets[photo++]);
                    ASSERT_TRUE(data.ok());
                    QMPhoto* picture = QMPhoto::insertInManagedObjectContext(&context);
                    picture->setEntry(entry);
                    ASSERT_TRUE(picture->importPhotoData(*data).ok());
                }
                // A second entry on the same day goes to the other journal. The first such day is
                // n = 10: 10 % 3 is 1, so its morning entry is in Journal and the evening one in
                // Travel.
                if (n % 6 == 4) {
                    QMEntry* second = QMEntry::insertInManagedObjectContext(&context);
                    second->setJournal(entry->journal() == travel ? journal : travel);
                    second->setCreationDate(QDateTime(day, QTime(18, 0)), QTimeZone::systemTimeZone());
                }
            }
        }
        // Saved before the filter is made, so the window starts with all the entries.
        QMTestStore::save(context);

        auto criteria = QMFilteredEntriesCriteria::criteriaWithContext(&context);
        criteria->setJournals(QSet<QMJournal*> { journal, travel });
        auto filter = QMFilteredEntriesResultsController::create(&context, criteria);
        filter->addServicePlugin(QMFilteredEntriesSelection::create());
        // Written before the host is made, so the click on the calendar segment has a pane to
        // change from.
        QMXPrefs::sharedPrefs().setLastSelectedLeftPaneView(QStringLiteral("timeline"));

        QMainWindow window;
        window.setWindowTitle(QStringLiteral("Calendar"));
        QMXJournalContentsViewController host(filter);
        window.setCentralWidget(host.view());
        QMXMainToolbar toolbar;
        toolbar.setFilter(filter);
        toolbar.setSelectionDelegate(&host);
        toolbar.install(window.addToolBar(QStringLiteral("main")));
        // Passes the host's change of mode back to the toolbar, so the switcher shows the pane
        // really in view. With the toolbar as context object, the connection ends when the toolbar
        // is destroyed.
        QObject::connect(&host, &QMXJournalContentsViewController::timelineModeChanged, &toolbar,
            [&toolbar](int mode) { toolbar.showTimelineMode(QMXTimelineMode(mode)); });
        window.resize(780, 760);
        ASSERT_TRUE(showAndActivate(&window));
        EXPECT_EQ(toolbar.offeredModes().contains(qint64(QMXTimelineMode::calendar)), true);

        QToolButton* calendarSegment = nullptr;
        for (QToolButton* button : window.findChildren<QToolButton*>()) {
            if (button->objectName() == QMXTimelineModeImageName(QMXTimelineMode::calendar))
                calendarSegment = button;
        }
        ASSERT_TRUE(calendarSegment && calendarSegment->isVisible());
        // The click is made with the real pointer, so it needs a point on the screen and not one
        // in the button.
        ASSERT_TRUE(clickAt(calendarSegment->mapToGlobal(calendarSegment->rect().center())));
        ASSERT_TRUE(waitUntil([&] { return host.activeWorkPaneTag() == WorkPaneViewController::calendar; }));
        auto* pane = qobject_cast<CalendarViewController*>(host.activeViewController());
        ASSERT_TRUE(pane);
        CalendarTableView* table = pane->tableView();
        // Both must hold before the test scrolls: an animation still running could move the table
        // again after the jump, and a view in the row after the current month's shows that the
        // table has filled its rows.
        ASSERT_TRUE(waitUntil([&] {
            return !table->isScrollAnimating() && table->viewAtRow(int(pane->dataSource()->rowForCurrentMonth()) + 1);
        }));
        // The month before fills the top of the screen.
        table->scrollToRow(int(pane->dataSource()->rowForDate(first)), false);
        // Lets work queued by the jump run before a row's view is asked for.
        QCoreApplication::processEvents();

        // The 10th of the month before (n = 9): a day that every month has, with an entry and a
        // photo.
        const QDate clickedDay = first.addDays(9);
        auto* monthCell = qobject_cast<CalendarMonthViewCell*>(
            table->viewAtRow(int(pane->dataSource()->calendarRowForDate(clickedDay))));
        ASSERT_TRUE(monthCell);
        CalendarMonthMatrix* grid = monthCell->monthMatrix();
        // The cell's frame is in the grid's own coordinates with fractions, so its centre is
        // rounded to a pixel and then mapped to the screen. The cell exists because this grid was
        // looked up by the same day.
        const QPoint inDay = grid->mapToGlobal(grid->frameOfCell(*grid->cellForDate(clickedDay)).center().toPoint());
        ASSERT_TRUE(clickAt(inDay));
        const auto selection = QMFilteredEntriesSelection::selectionForFilter(*filter);
        // The click is handled later by the event loop, and the day is unset until then, so it is
        // tested before it is read.
        ASSERT_TRUE(waitUntil([&] {
            return selection->dayViewDate() && selection->dayViewDate()->dateInLocalTimeZone().date() == clickedDay;
        })) << "the clicked day is the window's day";
        EXPECT_TRUE(grid->cellForDate(clickedDay)->isSelected);
        // The photos of the days on screen arrive, each on its own day.
        EXPECT_TRUE(waitUntil([&] {
            // Counted afresh at each poll, since the photos arrive one by one after the month is
            // already on screen. Rows differ from month to month, while a week always has 7
            // columns.
            int shown = 0;
            for (int row = 0; row < grid->numberOfRows(); ++row)
                for (int column = 0; column < 7; ++column)
                    shown += grid->cellAt(row, column)->mediaImage.isNull() ? 0 : 1;
            // Matches the three photo days of the month before, n = 5, 9 and 25.
            return shown >= 3;
        })) << "more than one photo arrives in one month";
        // Taken after the wait, so that the picture shows the photos and the highlighted day.
        const Screenshot shot = screenshotOfWindow(&window, QStringLiteral("panes"), QStringLiteral("calendar"));
        EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();
        window.close();
    }
    QMXPrefs::sharedPrefs().setShouldShowPhotosInCalendar(showedPhotos);
    QMXPrefs::sharedPrefs().setLastSelectedLeftPaneView(lastPane);
    // The old cache comes back only after the block has ended, when no window is left that could
    // ask the shared cache for a picture.
    QMImageCache::setSharedImageCache(previousCache);
}
