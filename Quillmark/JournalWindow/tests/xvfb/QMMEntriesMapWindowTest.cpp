// The entries map pane in a real journal window on an X server, over tiles
// from a tile server on 127.0.0.1: the located entries stand as clustered
// pins (a grey cluster where two journals meet), resting the pointer on a
// cluster opens its popover, and the region filter set with a real click
// on the map's button leaves only the region's entries in the timeline.
// Writes docs/screenshots/panes/map.png (clusters and the hover popover).

#include "Quillmark/JournalWindow/JournalWindowRootViewController.h"
#include "Quillmark/JournalWindow/MainWindowController.h"
#include "Quillmark/JournalWindow/QMXJournalContentsViewController.h"
#include "Quillmark/Map/QMMEntriesMapViewController.h"
#include "Quillmark/Timeline/QMXTimeLineViewController.h"
#include "Quillmark/Timeline/QMXTimelineModel.h"
#include "Quillmark/tests/xvfb/JournalWindowTestSupport.h"

#include "QMXKit/Map/QMXClusteredAnnotationView.h"
#include "QMXKit/Map/tests/FakeTileServer.h"
#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/services/Criteria/QMFilteredEntriesCriteria.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/services/Lists/QMFilteredEntriesResultsController.h"
#include "core/entities/Places/Records/QMLocation.h"

#include "platform/ui/Popover.h"
#include "platform/ui/testing/Screenshots.h"
#include "platform/ui/testing/XvfbSupport.h"

#include <QPushButton>
#include <QTest>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace platform::uitest;

namespace {

using journalwindowtest::clickOn;
using journalwindowtest::SharedStore;
using journalwindowtest::xdotool;

// A place to put entries at. The strings are unowned pointers to UTF-8 literals, read with
// fromUtf8() so that "Zürich" keeps its umlaut; name fills both the place name and the locality,
// and context fills the country.
struct MapPlace {
    const char* name;
    const char* context;
    double latitude;
    double longitude;
};

// Inserts an entry and its location into the same context and links them, but does not save; the
// caller saves once for all entries. The day is the day of May 2024, so it has to stay within 1 to
// 31, and it also decides how far the pin is shifted from the place.
QMEntry* makeMapEntry(
    QMManagedObjectContext& context, QMJournal* journal, const MapPlace& place, int day, const QString& text)
{
    QMEntry* entry = QMEntry::insertInManagedObjectContext(&context);
    entry->setJournal(journal);
    entry->setCreationDate(QDateTime(QDate(2024, 5, day), QTime(10, 30), QTimeZone::utc()), QTimeZone::utc());
    entry->setMarkdownText(text);
    QMLocation* location = QMLocation::insertInManagedObjectContext(&context);
    // Spread a little around the place, so a cluster is several places.
    location->setLatitudeValue(place.latitude + 0.004 * (day % 3));
    // The two remainders differ in period, so neighbouring days get different points: day 1 in
    // Zürich lands at 47.3809, 8.5467 and day 2 at 47.3849, 8.5517. The shift is at most 0.008
    // degrees of latitude and 0.015 of longitude, small enough to stay one cluster at the scale
    // used below.
    location->setLongitudeValue(place.longitude + 0.005 * (day % 4));
    location->setPlaceName(QString::fromUtf8(place.name));
    location->setLocalityName(QString::fromUtf8(place.name));
    location->setCountry(QString::fromUtf8(place.context));
    entry->setLocation(location);
    return entry;
}

// Collects the entries in row order and passes over rows for which the model gives no entry.
QList<QMEntry*> mapListedEntries(QMXTimeLineViewController& timeline)
{
    QList<QMEntry*> listed;
    for (int row = 0; row < timeline.model()->rowCount(); ++row) {
        if (QMEntry* entry = timeline.model()->entryAtRow(row))
            listed.append(entry);
    }
    return listed;
}

// With --sync, xdotool returns only after the pointer has moved, so the caller can start waiting
// for the hover at once. The point is in screen coordinates, not the map's.
bool moveMapMouse(const QPoint& global)
{
    return xdotool({ QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(global.x()),
        QString::number(global.y()) });
}

} // namespace

// Ten entries at three places, from two journals, are followed through the window: first as pins
// and clusters on the map, then through the hover popover, and last through the region filter,
// which is set on the map and checked in the timeline. The steps build on each other: the hover
// needs the Zürich cluster found before it, and the filter button takes its region from the camera
// set just before the click.
TEST(EntriesMapWindow, clusters_hover_popover_and_the_region_filter_narrowing_the_timeline)
{
    QM_REQUIRE_XVFB();
    maptest::FakeTileServer tiles;
    tiles.labelled = true;
    // Set before the window is built, so that the map asks the local server from its first tile
    // on.
    QMXPrefs::s().setMapTileURLTemplate(tiles.urlTemplate());
    SharedStore store;
    QMManagedObjectContext& context = store.context();
    QMJournal* travel = QMJournal::insertInManagedObjectContext(&context);
    travel->setName(QStringLiteral("Travel"));
    travel->setColorHexValue(0x3366CC);
    QMJournal* home = QMJournal::insertInManagedObjectContext(&context);
    home->setName(QStringLiteral("Home"));
    home->setColorHexValue(0xCC6633);
    const MapPlace zurich { "Zürich", "Switzerland", 47.3769, 8.5417 };
    const MapPlace vienna { "Wien", "Austria", 48.2082, 16.3738 };
    const MapPlace paris { "Paris", "France", 48.8566, 2.3522 };
    QList<QMEntry*> viennaEntries;
    // One counter runs through all the places: days 1 to 5 are Zürich (three Travel, two Home), 6
    // to 9 Wien and 10 Paris. Each entry so has a date of its own.
    int day = 1;
    for (int i = 0; i < 3; ++i)
        makeMapEntry(context, travel, zurich, day++, QStringLiteral("Walk along the lake, day %1").arg(i + 1));
    for (int i = 0; i < 2; ++i)
        makeMapEntry(context, home, zurich, day++, QStringLiteral("Back home in Zürich %1").arg(i + 1));
    for (int i = 0; i < 4; ++i)
        viennaEntries.append(
            makeMapEntry(context, travel, vienna, day++, QStringLiteral("Coffee house notes %1").arg(i + 1)));
    makeMapEntry(context, home, paris, day++, QStringLiteral("A rainy afternoon at the Louvre"));
    ASSERT_TRUE(context.save().ok());

    QMXPrefs::s().setSelectedJournalIDs(QVariantList());
    MainWindowController controller(nullptr);
    controller.applyDefaults();
    controller.window()->resize(1180, 720);
    controller.showWindow();
    ASSERT_TRUE(showAndActivate(controller.window()));
    // Whole on the screen, so the picture has all of it.
    controller.window()->move(10, 10);
    JournalWindowRootViewController* root = controller.rootViewController();
    // A wider list column gives the map room.
    root->splitView()->setSizes({ 190, 640, 350 });
    QMXJournalContentsViewController* contents = root->journalContents();
    ASSERT_TRUE(contents->hasPaneForTag(WorkPaneViewController::map));
    contents->changeWorkPaneToMaps();
    // The active controller is the map only after the switch above; with another pane in front the
    // cast gives null and the test stops here.
    auto* pane = qobject_cast<QMMEntriesMapViewController*>(contents->activeViewController());
    ASSERT_TRUE(pane);
    QMMMapView* map = pane->mapView();
    ASSERT_TRUE(map);
    // This counts entries, not the pins drawn: 5 in Zürich, 4 in Wien and 1 in Paris make 10,
    // however they are clustered.
    ASSERT_TRUE(waitUntil([&] { return map->annotationCount() == 10; })) << "every located entry is a pin";
    // Europe from Paris to Vienna.
    map->setRegion(MKCoordinateRegion { { 48.2, 9.4 }, { 5.5, 17.5 } }, false);
    // The region is a centre and a span: 48.2 ± 2.75 degrees of latitude and 9.4 ± 8.75 of
    // longitude, so 0.65 to 18.15 east, which takes in Paris at 2.35 and Wien at 16.37.
    ASSERT_TRUE(waitUntil([&] { return map->visibleAnnotationViews().size() == 3; }))
        << "Zürich, Wien and Paris, each a pin or cluster";

    // The clusters are told apart by their entry counts, 5, 4 and 1, so the order in which the map
    // returns its views does not matter.
    QMXClusteredAnnotationView* zurichCluster = nullptr;
    for (QMMAnnotationView* view : map->visibleAnnotationViews()) {
        auto* pin = qobject_cast<QMXClusteredAnnotationView*>(view);
        ASSERT_TRUE(pin);
        if (pin->entryCount() == 5)
            zurichCluster = pin;
        if (pin->entryCount() == 4) {
            EXPECT_EQ(pin->effectiveColor(), QColor(0x33, 0x66, 0xCC)) << "Wien is Travel's alone";
        }
    }
    ASSERT_TRUE(zurichCluster);
    EXPECT_EQ(zurichCluster->effectiveColor(), QColor(0x8E, 0x8E, 0x93)) << "two journals in Zürich: grey";
    ASSERT_TRUE(waitUntil([&] { return tiles.totalRequests() > 0; })) << "tiles come from the tile server";

    // Resting on the cluster opens its popover after a second.
    ASSERT_TRUE(moveMapMouse(zurichCluster->mapToGlobal(zurichCluster->rect().center())));
    // There is no popover object until the hover opens one, so the pointer is tested before
    // isShown().
    ASSERT_TRUE(waitUntil([&] {
        return pane->currentAnnotationPopover() && pane->currentAnnotationPopover()->isShown();
    })) << "the hover popover shows";
    EXPECT_TRUE(journalwindowtest::screenSettles()) << "the window keeps changing";
    platform::Popover* popover = pane->currentAnnotationPopover();
    ASSERT_TRUE(popover);
    // The popover is a window of its own and can reach past the journal window's frame, so the
    // picture covers both rectangles.
    const QRect area = controller.window()->frameGeometry().united(popover->popoverWindow()->frameGeometry());
    const Screenshot shot = saveScreenshot(grabScreenImage(area), QStringLiteral("panes"), QStringLiteral("map"));
    EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();

    // Away from the pins, the popover closes.
    ASSERT_TRUE(moveMapMouse(map->mapToGlobal(QPoint(20, map->height() - 20))));
    // Closing is seen by the pane giving up its popover, not by a hidden one remaining.
    ASSERT_TRUE(waitUntil([&] { return !pane->currentAnnotationPopover(); }));

    // Around Wien only, then the button: the timeline keeps Wien's entries.
    map->setCamera(QMMMapCamera { { 48.2082, 16.3738 }, 40000 }, false);
    QPushButton* button = pane->applyRegionFilterButton();
    // The button is not there at all times; it has to be visible before a real click can hit it.
    ASSERT_TRUE(waitUntil([&] { return button->isVisible(); }));
    ASSERT_TRUE(clickOn(button));
    ASSERT_TRUE(waitUntil([&] { return root->filterController()->criteria()->hasRegionSet(); }))
        << "the click sets the region filter";
    // Once the region is applied, the button goes away again.
    EXPECT_FALSE(button->isVisible());
    contents->changeWorkPaneToTimeline();
    QMXTimeLineViewController* timeline = contents->timeline();
    ASSERT_TRUE(timeline);
    // The list follows the filter with a delay, hence the wait. Comparing sets leaves the row
    // order out of it: exactly the four Wien entries of the ten have to remain.
    ASSERT_TRUE(waitUntil([&] {
        const QList<QMEntry*> listed = mapListedEntries(*timeline);
        return QSet<QMEntry*>(listed.begin(), listed.end())
            == QSet<QMEntry*>(viennaEntries.begin(), viennaEntries.end());
    })) << "the timeline lists only the entries of the region";
    controller.window()->close();
    // The tile server ends with this test, so its address must not stay in the shared preferences.
    QMXPrefs::s().setMapTileURLTemplate(QString());
}
