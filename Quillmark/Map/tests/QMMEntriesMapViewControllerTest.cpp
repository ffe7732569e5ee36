// The entries map pane over a small store: pins follow the filter and an
// empty pin list clears them; the region filter is set from the visible map
// (selecting its entries, hiding the button) and cleared by moving the map
// or clicking empty map, but not by a pin clicked meanwhile or by new
// content insets; clusters take their journal's colour or grey; hovering a
// pin opens the popover after a second; the menu names the clicked place;
// a new entry gets the clicked place; "Open in Maps" is a geo: link.

#include "Quillmark/Map/QMMClusteredEntriesPopoverViewController.h"
#include "Quillmark/Map/QMMEntriesMapViewController.h"
#include "Quillmark/Map/QMMEntryAndPhotoCell.h"
#include "Quillmark/Map/QMMEntryPinAnnotation.h"

#include "QMXKit/Extensions/QMXResponderActions.h"
#include "QMXKit/Map/QMXClusteredAnnotationView.h"

#include "core/foundation/Appearance/QMColor.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/services/Criteria/QMFilteredEntriesCriteria.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/services/Lists/QMFilteredEntriesResultsController.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/entities/Places/Geocoding/QMLocationGeocoder.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/ui/Popover.h"
#include "platform/ui/Responder.h"
#include "platform/ui/TouchBar.h"
#include "platform/ui/testing/FakeUiClock.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimeZone>
#include <QWidgetAction>

#include <gtest/gtest.h>

namespace {

namespace A = QMXResponderActions;
using platform::uitest::FakeUiClock;

// What the pane sends up its chain, as the journal window would get it.
class MapRecordingHost : public QWidget, public platform::Responder {
public:
    // Registers a handler for three of the pane's actions. The pane's view is made a child of this
    // widget in makePane(), so what it sends up the chain ends in these lists.
    MapRecordingHost()
    {
        registerAction(A::handleReadWithoutDismissalForEntries,
            [this](const platform::ActionSender& sender) { selections.append(QMXEntriesOfSender(sender)); });
        registerAction(A::handleReadForEntry,
            [this](const platform::ActionSender& sender) { read.append(QMXEntriesOfSender(sender)); });
        registerAction(A::handleNewEntryForLocation, [this](const platform::ActionSender& sender) {
            // A sender that carries no location adds nothing, so a test that counts the list also
            // checks that a location came along.
            if (const auto* location = sender.value<QMLocation*>())
                newEntryLocations.append(*location);
        });
    }
    // One inner list per action received, so its size counts the sends. `read` is flat: the
    // entries of successive actions run together there.
    QList<QList<QMEntry*>> selections;
    QList<QMEntry*> read;
    QList<QMLocation*> newEntryLocations;
};

// Stands in for the geocoding service and calls the completion before reverseGeocode() returns.
// Set `answer` to succeed, or leave it empty to fail.
class MapFakeGeocoder : public QMReverseGeocodingService {
public:
    void reverseGeocode(const QMLocationCoordinate2D& coordinate, Completion completion) override
    {
        // Recorded before the outcome is chosen, so failed requests are counted too.
        asked.append(coordinate);
        if (!answer) {
            completion({},
                QMError::fromRecord(
                    QStringLiteral("test"), 1, { { QMLocalizedDescriptionKey, QStringLiteral("offline") } }));
            return;
        }
        QMPlacemark placemark = *answer;
        // The answer takes the coordinate asked for, so a test fills in just the names it cares
        // about.
        placemark.coordinate = coordinate;
        completion({ placemark }, std::nullopt);
    }
    std::optional<QMPlacemark> answer;
    QList<QMLocationCoordinate2D> asked;
};

// Runs the work that is already waiting. One piece of work may queue another on the dispatch queue
// or as a Qt event, so the three sources are emptied in turn, three times over. It does not wait
// for work on other threads; tests poll with qWaitFor for that.
void settleMap()
{
    for (int i = 0; i < 3; ++i) {
        platform::DispatchQueue::drainMainQueue();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// Four entries in two journals, of which three have a place. SetUp() fills and saves the store,
// and makePane() then builds the pane, so a test can still change the store in between.
class QMMEntriesMapViewControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        geocoder = std::make_shared<MapFakeGeocoder>();
        // The shared service is global to the process, so the fake goes in before a pane exists
        // and TearDown() takes it out again.
        QMReverseGeocodingService::setShared(geocoder);
        work = makeJournal(QStringLiteral("Work"), 0x3366CC);
        home = makeJournal(QStringLiteral("Home"), 0xCC6633);
        zurich = makeEntry(work, QStringLiteral("Zurich"), QMLocationCoordinate2D { 47.3769, 8.5417 }, 1);
        // 0.0001 degrees of latitude is about 11 metres, so this pin falls together with Zurich's
        // and the two form a cluster.
        zurichToo = makeEntry(home, QStringLiteral("Zurich too"), QMLocationCoordinate2D { 47.3770, 8.5419 }, 2);
        vienna = makeEntry(work, QStringLiteral("Vienna"), QMLocationCoordinate2D { 48.2082, 16.3738 }, 3);
        // The newest entry has no place. That makes three pins for four entries, and leaves the
        // default view without a newest place to centre on.
        nowhere = makeEntry(home, QStringLiteral("Nowhere"), std::nullopt, 4);
        // The entries are saved before the results controller is created over the same context.
        QMTestStore::save(context());
        master = QMFilteredEntriesResultsController::create(&context());
    }
    void TearDown() override
    {
        // The pane goes first, while the host that its view sits in and the results controller it
        // was made with still exist. settleMap() then runs what is still queued with the fake
        // geocoder in place, and the shared service is reset last.
        delete pane;
        pane = nullptr;
        host.reset();
        master.reset();
        settleMap();
        QMReverseGeocodingService::setShared(nullptr);
    }
    QMManagedObjectContext& context() { return store.mainContext(); }
    QMJournal* makeJournal(const QString& name, qint32 color)
    {
        QMJournal* journal = QMJournal::insertInManagedObjectContext(&context());
        journal->setName(name);
        journal->setColorHexValue(color);
        return journal;
    }
    // `day` is the day in March 2024 and so sets the order of the entries by date. Without a place
    // the entry gets no location object at all.
    QMEntry* makeEntry(QMJournal* journal, const QString& text, std::optional<QMLocationCoordinate2D> place, int day)
    {
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&context());
        entry->setJournal(journal);
        entry->setCreationDate(QDateTime(QDate(2024, 3, day), QTime(12, 0), QTimeZone::utc()), QTimeZone::utc());
        entry->setMarkdownText(text);
        if (place) {
            QMLocation* location = QMLocation::insertInManagedObjectContext(&context());
            location->setLatitudeValue(place->latitude);
            location->setLongitudeValue(place->longitude);
            // The place name is made from the text, so "Vienna" has "Vienna Place", which the
            // popover test looks for.
            location->setPlaceName(text + QStringLiteral(" Place"));
            entry->setLocation(location);
        }
        return entry;
    }
    // The pane in a host widget that records what it sends, 600 x 400.
    QMMEntriesMapViewController& makePane()
    {
        // Assigning a new host destroys the former one, so a test that calls makePane() twice
        // deletes the old pane first.
        host = std::make_unique<MapRecordingHost>();
        host->resize(600, 400);
        // The fixture holds the pane by raw pointer and deletes it in TearDown().
        pane = QMMEntriesMapViewController::controllerWithFilter(master);
        // Hover delays run on the fake clock from here on, so tests move time by hand instead of
        // sleeping.
        pane->setUiClock(&clock);
        pane->view()->setParent(host.get());
        pane->view()->resize(600, 400);
        host->show();
        // The provider's first pins arrive on their own time and frame the
        // map; let them come before a test moves the map or sets pins.
        (void)QTest::qWaitFor(
            [&] {
                // Settling inside the condition drains the main queue on each poll. The result of
                // the wait is dropped: after five seconds without pins the test goes on and its
                // own checks decide.
                settleMap();
                return pane->mapView()->annotationCount() > 0;
            },
            5000);
        settleMap();
        return *pane;
    }
    // Builds the provider's row by hand, so a test can choose the colour freely. The entry must
    // have a location, which rules out `nowhere`.
    static QMEntryAnnotation annotation(QMEntry* entry, const QColor& color)
    {
        QMEntryAnnotation a;
        a.entryID = entry->objectID();
        a.latitude = entry->location()->coordinate().latitude;
        a.longitude = entry->location()->coordinate().longitude;
        a.color = color;
        return a;
    }
    // Returns the view when the map shows exactly one, whether a single pin or a cluster, and null
    // for none or several. A null result therefore also means that two pins did not cluster.
    QMXClusteredAnnotationView* onlyShownPin()
    {
        const QList<QMMAnnotationView*> views = pane->mapView()->visibleAnnotationViews();
        return views.size() == 1 ? qobject_cast<QMXClusteredAnnotationView*>(views.first()) : nullptr;
    }

    // Members are destroyed in reverse order, so the store, declared first, outlives the results
    // controller and the host.
    QMTestStore store;
    FakeUiClock clock;
    std::shared_ptr<MapFakeGeocoder> geocoder;
    // The journals and entries belong to the store's context; the fixture just points at them.
    QMJournal* work = nullptr;
    QMJournal* home = nullptr;
    QMEntry* zurich = nullptr;
    QMEntry* zurichToo = nullptr;
    QMEntry* vienna = nullptr;
    QMEntry* nowhere = nullptr;
    std::shared_ptr<QMFilteredEntriesResultsController> master;
    std::unique_ptr<MapRecordingHost> host;
    QMMEntriesMapViewController* pane = nullptr;
};

TEST_F(QMMEntriesMapViewControllerTest, pins_are_the_located_entries_and_follow_the_store)
{
    QMMEntriesMapViewController& map = makePane();
    // Three, not four: the entry without a place gets no pin. The rows arrive later than the pane,
    // hence the wait.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            settleMap();
            return map.mapView()->annotationCount() == 3;
        },
        5000));
    EXPECT_EQ(map.tag(), quint64(WorkPaneViewController::map));

    // A deleted entry's pin goes with the next delivery.
    context().deleteObject(vienna);
    // The deletion is saved before the reload, and the new count is waited for because the pins
    // are delivered later.
    QMTestStore::save(context());
    map.reloadData();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            settleMap();
            return map.mapView()->annotationCount() == 2;
        },
        5000));
}

TEST_F(QMMEntriesMapViewControllerTest, an_empty_pin_list_clears_the_old_pins)
{
    QMMEntriesMapViewController& map = makePane();
    // loadAnnotations() replaces the pins at once, so the counts are checked without settling.
    map.loadAnnotations({ annotation(zurich, Qt::red), annotation(vienna, Qt::blue) });
    EXPECT_EQ(map.mapView()->annotationCount(), 2);
    map.loadAnnotations({});
    EXPECT_EQ(map.mapView()->annotationCount(), 0);
    EXPECT_TRUE(map.mapView()->visibleAnnotationViews().isEmpty());
}

TEST_F(QMMEntriesMapViewControllerTest, a_cluster_of_one_journal_has_its_colour_and_a_mixed_one_is_grey)
{
    QMMEntriesMapViewController& map = makePane();
    // The camera is centred on Zurich so that both nearby pins are on screen and fold into one
    // view.
    map.mapView()->setCamera({ { 47.3769, 8.5417 }, 200000 }, false);
    struct Case {
        const char* name;
        QColor first;
        QColor second;
        QColor expected;
    };
    const QColor blue = RGBHex(0x3366CC);
    const QColor orange = RGBHex(0xCC6633);
    // The colours come from the annotations, not from the entries' journals, so the same two
    // entries serve both cases.
    const Case cases[] = {
        { "one journal", blue, blue, blue },
        { "two journals", blue, orange, QColor(0x8E, 0x8E, 0x93) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        map.loadAnnotations({ annotation(zurich, c.first), annotation(zurichToo, c.second) });
        QMXClusteredAnnotationView* view = onlyShownPin();
        // A failed ASSERT leaves the test function, which also protects the uses of the pointer
        // below.
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->entryCount(), 2);
        EXPECT_EQ(view->effectiveColor(), c.expected);
        // A cluster is shown by the same kind of view as a single pin, under the same reuse
        // identifier.
        EXPECT_EQ(view->reuseIdentifier(), QStringLiteral("EntryPin"));
    }
    // A single pin has its journal's colour and count 1.
    map.loadAnnotations({ annotation(vienna, orange) });
    // The camera still stands over Zurich, so it moves to Vienna before the pin's view is looked
    // up.
    map.mapView()->setCamera({ { 48.2082, 16.3738 }, 200000 }, false);
    QMXClusteredAnnotationView* single = onlyShownPin();
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(single->entryCount(), 1);
    EXPECT_EQ(single->effectiveColor(), orange);
}

TEST_F(QMMEntriesMapViewControllerTest, setting_the_region_filter_narrows_the_window_and_selects_its_entries)
{
    QMMEntriesMapViewController& map = makePane();
    map.loadAnnotations({ annotation(zurich, Qt::red), annotation(zurichToo, Qt::red), annotation(vienna, Qt::blue) });
    // The visible region becomes the filter, so the camera is placed first: it takes in both
    // Zurich entries and leaves Vienna out.
    map.mapView()->setCamera({ { 47.3769, 8.5417 }, 20000 }, false);
    ASSERT_TRUE(map.applyRegionFilterButton()->isVisible());
    map.clickedSetRegionFilter();
    EXPECT_TRUE(master->criteria()->hasRegionSet());
    EXPECT_FALSE(map.applyRegionFilterButton()->isVisible());
    // One action with both entries, not one action per entry.
    ASSERT_EQ(host->selections.size(), 1);
    const QList<QMEntry*> selected = host->selections.first();
    // Compared as sets, because the order of the selection is not part of what is tested.
    EXPECT_EQ(QSet<QMEntry*>(selected.begin(), selected.end()), (QSet<QMEntry*> { zurich, zurichToo }));
    // The pane's own list ignores the region: Vienna is still a pin.
    EXPECT_EQ(map.filter()->countOfResultsWithSections(false), 4);
    // The window's list drops from four to the two entries in the region. The pane's own list
    // still counts four, with the entry that has no place among them.
    EXPECT_EQ(master->countOfResultsWithSections(false), 2);
}

TEST_F(QMMEntriesMapViewControllerTest, what_clears_the_region_filter_and_what_keeps_it)
{
    struct Case {
        const char* name;
        std::function<void(QMMEntriesMapViewController&)> act;
        // Stands for two results that go together: the region is gone from the criteria, and the
        // button to set it is back.
        bool cleared;
    };
    const Case cases[] = {
        { "moving the map",
            [](QMMEntriesMapViewController& map) {
                map.mapView()->setCenterCoordinate({ 47.5, 8.7 }, false);
            },
            true },
        { "zooming", [](QMMEntriesMapViewController& map) { map.mapView()->zoomBy(1); }, true },
        { "a click on empty map",
            [](QMMEntriesMapViewController& map) {
                map.mapViewClickedAtLocationWithNoAnnotation(map.mapView(), QPointF(10, 10));
            },
            true },
        { "a pin clicked while the clearing waits",
            [this](QMMEntriesMapViewController& map) {
                // The click on empty map only schedules the clearing. Selecting a pin before the
                // queue runs has to cancel it, so nothing may settle between these two calls.
                map.mapViewClickedAtLocationWithNoAnnotation(map.mapView(), QPointF(10, 10));
                EXPECT_TRUE(map.hasPendingRegionClearing());
                QMMAnnotationView* pin = map.mapView()->visibleAnnotationViews().value(0);
                // Inside the lambda a failed ASSERT leaves just the lambda; the loop's checks
                // still run.
                ASSERT_NE(pin, nullptr);
                map.mapViewDidSelectAnnotationView(map.mapView(), pin);
                EXPECT_FALSE(map.hasPendingRegionClearing());
                EXPECT_FALSE(host->selections.isEmpty());
            },
            false },
        { "new content insets", [](QMMEntriesMapViewController& map) { map.setContentInsets(QMarginsF(0, 52, 0, 0)); },
            false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // makePane() replaces the host, so the pane of the former case has to go before it. In the
        // first round the pointer is null and the delete does nothing.
        delete pane;
        pane = nullptr;
        QMMEntriesMapViewController& map = makePane();
        map.loadAnnotations({ annotation(zurich, Qt::red), annotation(vienna, Qt::blue) });
        map.mapView()->setCamera({ { 47.3769, 8.5417 }, 20000 }, false);
        map.clickedSetRegionFilter();
        ASSERT_TRUE(master->criteria()->hasRegionSet());
        // The same two pins are loaded again after the filter was set, so every case starts from
        // known pins.
        map.loadAnnotations({ annotation(zurich, Qt::red), annotation(vienna, Qt::blue) });
        c.act(map);
        // Gives a scheduled clearing the chance to run, in the cases that should keep the region
        // as well.
        settleMap();
        EXPECT_EQ(!master->criteria()->hasRegionSet(), c.cleared);
        // The button follows the processed criteria, so pending changes are applied before its
        // visibility is checked.
        master->processPendingCriteriaChanges({});
        EXPECT_EQ(map.applyRegionFilterButton()->isVisible(), c.cleared);
        // The results controller is shared by all cases; without this a kept region would still be
        // set when the next case begins.
        master->criteria()->clearRegion();
        master->processPendingCriteriaChanges({});
    }
}

TEST_F(QMMEntriesMapViewControllerTest, hovering_a_pin_for_a_second_shows_its_popover)
{
    QMMEntriesMapViewController& map = makePane();
    map.loadAnnotations({ annotation(vienna, Qt::blue) });
    map.mapView()->setCamera({ { 48.2082, 16.3738 }, 20000 }, false);
    QMXClusteredAnnotationView* pin = onlyShownPin();
    ASSERT_NE(pin, nullptr);

    // Leaving before the second is up shows nothing.
    map.mapViewMouseDidEnterAnnotation(map.mapView(), pin);
    // Half of the delay. The exit that follows must drop the waiting popover.
    clock.advance(std::chrono::milliseconds(500));
    map.mapViewMouseDidExitAnnotation(map.mapView(), pin);
    EXPECT_EQ(map.currentAnnotationPopover(), nullptr);
    // Carries the clock past the first hover's deadline, so the second hover is measured on its
    // own.
    clock.advance(std::chrono::seconds(2));

    map.mapViewMouseDidEnterAnnotation(map.mapView(), pin);
    platform::Popover* popover = map.currentAnnotationPopover();
    ASSERT_NE(popover, nullptr);
    // The popover object exists as soon as the pointer enters, but it is not shown until the delay
    // has passed.
    EXPECT_FALSE(popover->isShown());
    // Exactly one second is enough; the delay counts as over at 1000 ms, not after it.
    clock.advance(std::chrono::milliseconds(1000));
    EXPECT_TRUE(popover->isShown());
    // Either side is accepted, since this test does not fix which one is used.
    EXPECT_EQ(popover->appliedEdge() == platform::Popover::Edge::Right
            || popover->appliedEdge() == platform::Popover::Edge::Left,
        true);
    auto* content = qobject_cast<QMMClusteredEntriesPopoverViewController*>(popover->contentViewController());
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->entryToDisplay(), vienna);
    EXPECT_EQ(content->numberOfRows(), 1);
    EXPECT_EQ(content->locationField()->text(), QStringLiteral("Vienna Place"));

    // Clicking the row shows the entry in the window.
    content->showSelectedEntryInRow(0);
    EXPECT_EQ(host->read, QList<QMEntry*> { vienna });
    // Leaving the pin takes the popover away without moving the clock.
    map.mapViewMouseDidExitAnnotation(map.mapView(), pin);
    EXPECT_EQ(map.currentAnnotationPopover(), nullptr);
}

TEST_F(QMMEntriesMapViewControllerTest, the_menu_names_the_clicked_place_or_says_it_is_unavailable)
{
    QMMEntriesMapViewController& map = makePane();
    QMenu* menu = map.contextMenu();
    ASSERT_NE(menu, nullptr);
    // The first two menu actions are widget actions with labels inside: the place at index 0 and
    // its surroundings at index 1.
    auto* placeLabel = qobject_cast<QLabel*>(qobject_cast<QWidgetAction*>(menu->actions().at(0))->defaultWidget());
    auto* contextLabel = qobject_cast<QLabel*>(qobject_cast<QWidgetAction*>(menu->actions().at(1))->defaultWidget());
    ASSERT_NE(placeLabel, nullptr);
    ASSERT_NE(contextLabel, nullptr);

    QMPlacemark placemark;
    placemark.name = QStringLiteral("Grossmünster");
    placemark.locality = QStringLiteral("Zürich");
    placemark.country = QStringLiteral("Switzerland");
    geocoder->answer = placemark;
    // There is no real mouse event here, so the click point is set by hand. clickedCoordinate()
    // turns it into a place on the current map.
    map.mapView()->setLastClickPoint(QPointF(100, 120));
    // The place asked for is the one under the click when the menu opens;
    // the map may move while the answer comes.
    const double clickedLatitude = map.mapView()->clickedCoordinate().latitude;
    // Emitting the signal starts the lookup as opening the menu would, without putting a popup on
    // screen.
    emit menu->aboutToShow();
    // The fake answers immediately, yet the waiting text is still there, so the answer reaches the
    // labels through queued work that settleMap() runs.
    EXPECT_EQ(placeLabel->text(), QStringLiteral("Finding location\u2026"));
    settleMap();
    EXPECT_TRUE(placeLabel->text().contains(QStringLiteral("Grossmünster")));
    EXPECT_TRUE(placeLabel->text().contains(QStringLiteral("#399fc3")));
    EXPECT_TRUE(contextLabel->text().contains(QStringLiteral("Zürich")));
    ASSERT_EQ(geocoder->asked.size(), 1);
    EXPECT_NEAR(geocoder->asked.first().latitude, clickedLatitude, 1e-9);

    // The second opening fails on purpose. Both labels have to change, or the menu would still
    // name the place of the first click.
    geocoder->answer.reset();
    emit menu->aboutToShow();
    settleMap();
    EXPECT_EQ(placeLabel->text(), QStringLiteral("Location unavailable"));
    EXPECT_TRUE(contextLabel->text().isEmpty());
}

TEST_F(QMMEntriesMapViewControllerTest, a_new_entry_gets_the_clicked_place)
{
    QMMEntriesMapViewController& map = makePane();
    map.mapView()->setCamera({ { 47.3769, 8.5417 }, 20000 }, false);
    // The view is 600 x 400 with its centre at (300, 200). A point 20 pixels off in both
    // directions shows that the click is used and not the centre of the map.
    map.mapView()->setLastClickPoint(QPointF(320, 180));
    const QMLocationCoordinate2D clicked = map.mapView()->clickedCoordinate();
    struct Case {
        const char* name;
        // No name means that the geocoder fails for this case.
        std::optional<QString> placeName;
    };
    const Case cases[] = { { "geocoded", QStringLiteral("Lindenhof") }, { "geocoding failed", std::nullopt } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases share one host, so the list is emptied to let the count of 1 hold for the
        // second as well.
        host->newEntryLocations.clear();
        if (c.placeName) {
            QMPlacemark placemark;
            placemark.name = *c.placeName;
            geocoder->answer = placemark;
        } else {
            geocoder->answer.reset();
        }
        map.clickedAddEntryAtLocation();
        settleMap();
        ASSERT_EQ(host->newEntryLocations.size(), 1);
        QMLocation* location = host->newEntryLocations.first();
        // The new location lives in the store's main context, where an entry can take it over.
        EXPECT_EQ(location->managedObjectContext(), &context());
        // The coordinate comes from the click, so it must be right in both cases; the name is
        // checked just where geocoding gave one.
        EXPECT_NEAR(location->coordinate().latitude, clicked.latitude, 1e-9);
        EXPECT_NEAR(location->coordinate().longitude, clicked.longitude, 1e-9);
        if (c.placeName) {
            EXPECT_EQ(location->placeName(), *c.placeName);
        }
    }
}

TEST_F(QMMEntriesMapViewControllerTest, open_in_maps_is_a_geo_link_of_the_clicked_place)
{
    QMMEntriesMapViewController& map = makePane();
    QList<QUrl> opened;
    // The opener collects the links instead of handing them to the desktop, so no other program
    // starts during the test.
    map.setURLOpener([&](const QUrl& url) { opened.append(url); });
    // The zoom level set here is the z=12 in the link.
    map.mapView()->setZoomLevel(12, false);
    map.mapView()->setCenterCoordinate({ 47.3769, 8.5417 }, false);
    map.mapView()->setLastClickPoint(QPointF(300, 200));
    map.clickedOpenInAppleMaps();
    ASSERT_EQ(opened.size(), 1);
    const QMLocationCoordinate2D clicked = map.mapView()->clickedCoordinate();
    EXPECT_EQ(opened.first().scheme(), QStringLiteral("geo"));
    // Latitude comes first, and both numbers have six decimals: 47.3769 is written 47.376900.
    EXPECT_EQ(opened.first().toString(),
        QStringLiteral("geo:%1,%2?z=12").arg(clicked.latitude, 0, 'f', 6).arg(clicked.longitude, 0, 'f', 6));
}

TEST_F(QMMEntriesMapViewControllerTest, reselecting_the_tab_toggles_the_zoom_except_right_after_a_journal_change)
{
    QMMEntriesMapViewController& map = makePane();
    map.loadAnnotations({ annotation(zurich, Qt::red), annotation(vienna, Qt::blue) });
    EXPECT_EQ(map.mapZoomType(), QMMEntriesMapViewController::defaultView);
    map.workPaneReselected(nullptr);
    EXPECT_EQ(map.mapZoomType(), QMMEntriesMapViewController::allEntries);
    // Both pins in view after showing all.
    for (QMEntry* entry : { zurich, vienna }) {
        const QPointF point = map.mapView()->convertCoordinateToPoint(entry->location()->coordinate());
        // The rectangle is the size given to the view in makePane(), so a point inside it is on
        // screen.
        EXPECT_TRUE(QRectF(0, 0, 600, 400).contains(point));
    }

    // Changing the journals sets the zoom type back to the default and makes the pane skip one
    // reselection.
    master->criteria()->setJournals(QSet<QMJournal*> { work });
    EXPECT_TRUE(map.ignoresPaneReselection());
    EXPECT_EQ(map.mapZoomType(), QMMEntriesMapViewController::defaultView);
    // This first reselection is used up by the skip and leaves the zoom type alone; the next one
    // toggles it again.
    map.workPaneReselected(nullptr);
    EXPECT_EQ(map.mapZoomType(), QMMEntriesMapViewController::defaultView);
    map.workPaneReselected(nullptr);
    EXPECT_EQ(map.mapZoomType(), QMMEntriesMapViewController::allEntries);
}

TEST_F(QMMEntriesMapViewControllerTest, without_a_newest_place_or_position_the_first_pins_are_all_framed)
{
    // The newest entry ("Nowhere") has no place and no position is known:
    // the default view falls back to showing all entries once they come.
    QMMEntriesMapViewController& map = makePane();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            settleMap();
            return map.mapView()->annotationCount() == 3;
        },
        5000));
    // A second wait, because the framing is a step of its own: the flag goes down once all entries
    // have been shown, which may be after the pins have arrived.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            settleMap();
            return !map.shouldZoomToAllEntriesOnNextResultsChange();
        },
        5000));
    // These two are the far ends of the pins, since the second Zurich entry lies next to the
    // first. They are about 7.8 degrees of longitude apart, so the limit of 40 below leaves room
    // for a margin around them.
    for (QMEntry* entry : { zurich, vienna }) {
        const QPointF point = map.mapView()->convertCoordinateToPoint(entry->location()->coordinate());
        EXPECT_TRUE(QRectF(0, 0, 600, 400).contains(point)) << entry->markdownText().toStdString();
    }
    // Far from the whole world: the frame of two cities.
    EXPECT_LT(map.mapView()->region().span.longitudeDelta, 40);
}

TEST_F(QMMEntriesMapViewControllerTest, the_command_strip_offers_current_location_region_filter_and_show_all)
{
    QMMEntriesMapViewController& map = makePane();
    const std::shared_ptr<platform::TouchBar> bar = map.makeTouchBar();
    ASSERT_TRUE(bar);
    // The list is compared in order, with the placeholder for other items last.
    EXPECT_EQ(bar->defaultItemIdentifiers(),
        (QStringList { QStringLiteral("com.quillmark.touchbar.map.current-item"),
            QStringLiteral("com.quillmark.touchbar.map.filter"), QStringLiteral("com.quillmark.touchbar.map.show-all"),
            platform::TouchBar::OtherItemsProxy }));
    // The placeholder is not a template item, so there are three here against four identifiers
    // above.
    EXPECT_EQ(bar->templateItems().size(), 3u);
    EXPECT_NE(bar->itemForIdentifier(QStringLiteral("com.quillmark.touchbar.map.filter")), nullptr);
}

TEST(QMMEntryAndPhotoCell, the_cell_kind_follows_photos_and_text)
{
    // These cells need no map and no pane, so the test uses a store of its own and not the
    // fixture.
    QMTestStore store;
    QMManagedObjectContext& context = store.mainContext();
    struct Case {
        const char* name;
        bool photo;
        QString text;
        QString identifier;
    };
    const Case cases[] = {
        { "photo, no text", true, QString(), QMMEntryAndPhotoCell::imageCellIdentifier },
        { "photo and text", true, QStringLiteral("Lunch"), QMMEntryAndPhotoCell::textAndImageCellIdentifier },
        { "text only", false, QStringLiteral("Lunch"), QMMEntryAndPhotoCell::textCellIdentifier },
        { "nothing", false, QString(), QMMEntryAndPhotoCell::textCellIdentifier },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&context);
        entry->setMarkdownText(c.text);
        // 5 March 2024 is a Tuesday, which gives both expected date lines: "Tuesday, March 2024"
        // with a photo and "March 5, 2024" without.
        entry->setCreationDate(QDateTime(QDate(2024, 3, 5), QTime(9, 30), QTimeZone::utc()), QTimeZone::utc());
        if (c.photo) {
            QMPhoto* photo = QMPhoto::insertInManagedObjectContext(&context);
            // A photo record without image data is enough, since the kind depends on whether the
            // entry has photos, not on their content.
            photo->setEntry(entry);
        }
        EXPECT_EQ(QMMEntryAndPhotoCell::identifierForEntry(entry), c.identifier);
        QMMEntryAndPhotoCell cell(c.identifier);
        // With no cache the photo view stays empty, but it still exists in the kinds that show
        // one.
        cell.configureWithEntry(entry, nullptr);
        // An accessor for a part that this kind leaves out returns null, so callers have to check
        // the text label and the photo view.
        EXPECT_EQ(cell.entryTextLabel() != nullptr, c.identifier != QMMEntryAndPhotoCell::imageCellIdentifier);
        EXPECT_EQ(cell.entryImageView() != nullptr, c.identifier != QMMEntryAndPhotoCell::textCellIdentifier);
        EXPECT_FALSE(cell.entryDateNumberLabel()->text().isEmpty());
        // With photos the date line has the weekday, month and year; without, the long date (with the day).
        const QString line = cell.dateLabel()->text();
        // The entry has no location, and the separator is in the line all the same.
        EXPECT_TRUE(line.contains(QStringLiteral("  \u00B7  ")));
        EXPECT_TRUE(line.contains(QStringLiteral("2024")));
        if (c.photo)
            EXPECT_TRUE(line.startsWith(QStringLiteral("Tuesday, March 2024  \u00B7  "))) << line.toStdString();
        else
            EXPECT_TRUE(line.startsWith(QStringLiteral("March 5, 2024  \u00B7  "))) << line.toStdString();
    }
}

TEST(QMXClusteredAnnotationView, a_pin_without_a_colour_shows_the_default_and_its_count)
{
    QMXClusteredAnnotationView pin(nullptr, QStringLiteral("EntryPin"));
    EXPECT_EQ(pin.effectiveColor(), QColor(0xC2, 0x7B, 0xD2));
    pin.setEntryCount(3);
    pin.setColor(QColor(0x33, 0x66, 0xCC));
    EXPECT_EQ(pin.effectiveColor(), QColor(0x33, 0x66, 0xCC));
    // An invalid colour means "none set" and brings the default back, even after a real colour was
    // used.
    pin.setColor(QColor());
    EXPECT_EQ(pin.effectiveColor(), QColor(0xC2, 0x7B, 0xD2));
    // The tip of the pin stands on the place.
    EXPECT_EQ(pin.centerOffset(), QPointF(0, -0.5 * pin.height()));
    // The pin's body carries the colour.
    pin.setColor(QColor(0x33, 0x66, 0xCC));
    const QImage body = pin.colorImage();
    // Halfway across and a quarter of the way down lies within the coloured body, above the tip.
    const QColor middle = body.pixelColor(body.width() / 2, body.height() / 4);
    // rgb() leaves the alpha out, so just the red, green and blue values are compared.
    EXPECT_EQ(middle.rgb(), QColor(0x33, 0x66, 0xCC).rgb());
}

} // namespace
