// Editing the places of entries: the location submenu by entry count, the
// Google Maps link and copied address, the removal question, the location
// editor's search list and map, and the manager that asks once and writes
// the chosen place into every entry.

#include "QMXKit/EntryActions/EntryLocationMapPopoverController.h"
#include "QMXKit/EntryActions/EntryLocationMapProvider.h"
#include "QMXKit/EntryActions/EntryLocationPopoverManager.h"
#include "QMXKit/EntryActions/QMXDesktopHandoff.h"
#include "QMXKit/EntryActions/QMXEntryLocationTableProvider.h"
#include "QMXKit/EntryActions/QMXEntryMapAnnotationView.h"
#include "QMXKit/EntryActions/QMXLocationMenu.h"
#include "QMXKit/EntryActions/QMXRemoveLocationConfirmationAlert.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/EntryContext/QMPlaceSearchSquad.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/entities/Places/Positioning/QMLocationFix.h"
#include "core/entities/Places/Geocoding/QMLocationGeocoder.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Pasteboard.h"
#include "platform/uniformtypes/TypeIdentifiers.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

// The tests cover the editing of places from its small parts up to the whole: menu and question
// alone, then the editor popover with a recorder as its consumer, then the manager that asks and
// writes to the entries. A place picked in the list or on the map goes to the consumer's
// useLocation, and the manager, as such a consumer, writes it only after Continue. Reverse
// geocoding goes to a fake that holds its answers until told to give them, so a test decides when
// names arrive. Tests that look for pending changes save first, and queued work is run between an
// action and its check.
QStringList locationMenuTitles(const QMenu& menu)
{
    QStringList titles;
    for (QAction* action : menu.actions())
        titles.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    return titles;
}

void settleLocationEditing()
{
    // Blocks and posted events can trigger one another, so a single pass could stop halfway. Three
    // passes cover short chains and cannot loop forever.
    for (int i = 0; i < 3; ++i) {
        platform::DispatchQueue::drainMainQueue();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// Returns the first visible alert of any kind, so it is only clear which one it is while a single
// alert is open. Closed alerts that still exist are skipped, and null means that no question is on
// screen.
platform::Alert* shownLocationAlert()
{
    for (QWidget* widget : QApplication::allWidgets()) {
        auto* alert = qobject_cast<platform::Alert*>(widget);
        if (alert && alert->isVisible())
            return alert;
    }
    return nullptr;
}

// Stands in for the shared geocoding service. Requests are noted at once but answered only by
// answerAll(), which makes late and overlapping answers repeatable.
class LocationFakeGeocoder : public QMReverseGeocodingService {
public:
    void reverseGeocode(const QMLocationCoordinate2D& coordinate, Completion completion) override
    {
        asked.append(coordinate);
        // Coordinate, completion and name are copied into the closure, so the answer outlives this
        // call. A later change of the name affects later requests only.
        pending.append([coordinate, completion, name = name] {
            QMPlacemark placemark;
            placemark.coordinate = coordinate;
            placemark.name = name;
            placemark.locality = QStringLiteral("Town");
            completion({ placemark }, std::nullopt);
        });
    }
    void answerAll()
    {
        // The list is copied and emptied before the answers run, because an answer may ask again.
        // Such a request then waits for the next answerAll() and does not alter the list being
        // walked.
        const auto answers = pending;
        pending.clear();
        for (const auto& answer : answers)
            answer();
    }
    QString name = QStringLiteral("Market Square");
    QList<QMLocationCoordinate2D> asked;
    QList<std::function<void()>> pending;
};

// Takes the manager's part as the consumer of a popover. It notes what it is handed and changes no
// entry.
class LocationRecorder : public QMXLocationConsumer {
public:
    void useLocation(QMLocation* location) override
    {
        names.append(location ? location->placeName() : QStringLiteral("<none>"));
        // Both lists grow on every call, so the same index in each belongs to the same call.
        coordinates.append(location ? location->coordinate() : QMLocationCoordinate2D {});
    }
    QStringList names;
    QList<QMLocationCoordinate2D> coordinates;
};

class QMXLocationEditingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The fixture keeps its own reference so that tests can release answers and count
        // requests. The fake is installed before a test makes any entry.
        geocoder = std::make_shared<LocationFakeGeocoder>();
        QMReverseGeocodingService::setShared(geocoder);
        journal = QMJournal::insertInManagedObjectContext(&context());
        journal->setName(QStringLiteral("Walks"));
        window.resize(600, 500);
        window.show();
    }
    void TearDown() override
    {
        // Queued work runs while the fake is still installed; only then is the shared service
        // cleared.
        settleLocationEditing();
        QMReverseGeocodingService::setShared(nullptr);
        // Drops handlers that hold references to a finished test's local lists.
        QMXSetOpenURLHandler({});
    }
    QMManagedObjectContext& context() { return store.mainContext(); }
    // Makes a location that belongs to no entry yet and does not save it. Empty texts are left
    // unset, so place({}, 1, 1) is a bare coordinate.
    QMLocation* place(
        const QString& name, double latitude, double longitude, const QString& locality = {}, const QString& area = {})
    {
        QMLocation* location = QMLocation::insertInManagedObjectContext(&context());
        location->setLatitudeValue(latitude);
        location->setLongitudeValue(longitude);
        if (!name.isEmpty())
            location->setPlaceName(name);
        if (!locality.isEmpty())
            location->setLocalityName(locality);
        if (!area.isEmpty())
            location->setAdministrativeArea(area);
        return location;
    }
    // Accepts null for an entry without a place. Nothing is saved here, so a test that checks for
    // pending changes has to save first.
    QMEntry* entry(QMLocation* location)
    {
        QMEntry* made = QMEntry::insertInManagedObjectContext(&context());
        made->setJournal(journal);
        made->setLocation(location);
        return made;
    }

    // Declared first and so destroyed last, after the window and the fixture's reference to the
    // geocoder.
    QMTestStore store;
    std::shared_ptr<LocationFakeGeocoder> geocoder;
    QMJournal* journal = nullptr;
    QWidget window;
};

TEST_F(QMXLocationEditingTest, the_location_menu_offers_what_the_entries_allow)
{
    QMEntry* located = entry(place(QStringLiteral("Pier"), 1, 2));
    QMEntry* alsoLocated = entry(place(QStringLiteral("Hill"), 3, 4));
    QMEntry* nowhere = entry(nullptr);
    // The order matters beyond this test, as the next one triggers items by index: 1 is the map
    // application, 2 is Google Maps and the last is Edit.
    const QStringList single { "Open in Quillmark Map", "Open in Map Application", "Open in Google Maps", "-",
        "Copy Address", "-", "Remove", "Edit" };
    struct Case {
        const char* name;
        QList<QMEntry*> entries;
        QStringList titles;
    };
    // Remove needs at least one entry and a place in every one of them, so a located entry paired
    // with one without a place offers Edit alone. The map and copy items need exactly one entry,
    // and that one located.
    const Case cases[] = {
        { "one located entry", { located }, single },
        { "two located entries", { located, alsoLocated }, { "Remove", "Edit" } },
        { "one of two without a place", { located, nowhere }, { "Edit" } },
        { "one entry without a place", { nowhere }, { "Edit" } },
        { "no entries", {}, { "Edit" } },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        QMXLocationMenu menu(test.entries);
        EXPECT_EQ(locationMenuTitles(menu), test.titles);
    }
}

TEST_F(QMXLocationEditingTest, edit_asks_the_delegate_and_the_map_items_open_links)
{
    QMEntry* located = entry(place(QStringLiteral("Pier"), -33.8688, 151.2093));
    QMXLocationMenu menu({ located });
    QList<QObject*> asked;
    menu.showLocationEditor = [&](QObject* sender) { asked.append(sender); };
    QList<QUrl> opened;
    QMXSetOpenURLHandler([&](const QUrl& url) { opened.append(url); });
    menu.actions().last()->trigger();
    // The menu passes the triggered action as the sender.
    EXPECT_EQ(asked, QList<QObject*> { menu.actions().last() });
    // Google Maps is triggered first, so its link is at index 0 below and the geo link at index 1.
    menu.actions().at(2)->trigger();
    menu.actions().at(1)->trigger();
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened.at(0).scheme(), QStringLiteral("https"));
    EXPECT_EQ(opened.at(0).path(), QStringLiteral("/maps/search/"));
    EXPECT_EQ(QUrlQuery(opened.at(0)).queryItemValue(QStringLiteral("query")), QStringLiteral("-33.8688,151.2093"));
    EXPECT_EQ(opened.at(1).scheme(), QStringLiteral("geo"));
}

// Numbers carry no padding and no needless decimals: 0 is written "0", not "0.0", and the minus
// sign stays, so 0 and -0.5 become "0,-0.5".
TEST_F(QMXLocationEditingTest, google_maps_links_carry_the_shortest_coordinates)
{
    struct Case {
        double latitude;
        double longitude;
        const char* query;
    };
    const Case cases[]
        = { { -33.8688, 151.2093, "-33.8688,151.2093" }, { 48.8584, 2.2945, "48.8584,2.2945" }, { 0, -0.5, "0,-0.5" } };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.query);
        const QUrl url = QMXLocationMenu::googleMapsURLForLocation(place({}, test.latitude, test.longitude));
        const QUrlQuery query(url);
        EXPECT_EQ(query.queryItemValue(QStringLiteral("api")), QStringLiteral("1"));
        EXPECT_EQ(query.queryItemValue(QStringLiteral("query")), QString::fromLatin1(test.query));
    }
    // A null location gives an empty URL instead of a link to 0,0.
    EXPECT_TRUE(QMXLocationMenu::googleMapsURLForLocation(nullptr).isEmpty());
}

TEST_F(QMXLocationEditingTest, copy_address_writes_name_locality_and_area_or_nothing)
{
    struct Case {
        const char* name;
        QMLocation* location;
        QString expected;
    };
    const Case cases[] = {
        { "named place",
            place(QStringLiteral("Tower"), 48.8, 2.3, QStringLiteral("Paris"), QStringLiteral("Île-de-France")),
            QStringLiteral("Tower, Paris, Île-de-France") },
        { "bare coordinate", place({}, 1, 1), QString() },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        QMXLocationMenu menu({ entry(test.location) });
        platform::Pasteboard::general().clearContents();
        platform::Pasteboard::general().setString(QStringLiteral("old"), platform::TypeIdentifier::UTF8PlainText);
        menu.copyAddress();
        EXPECT_EQ(platform::Pasteboard::general()
                      .stringForType(platform::TypeIdentifier::UTF8PlainText)
                      .value_or(QStringLiteral("<none>")),
            test.expected);
    }
}

TEST_F(QMXLocationEditingTest, removal_asks_first_and_only_remove_clears_the_places)
{
    struct Case {
        const char* name;
        int entries;
        int button;
        bool removed;
        const char* message;
    };
    const Case cases[] = {
        { "one entry, Remove", 1, 0, true, "Are you sure you want to remove the location from this entry?" },
        { "two entries, Remove", 2, 0, true,
            "Are you sure you want to remove the location from all selected entries?" },
        { "two entries, Cancel", 2, 1, false,
            "Are you sure you want to remove the location from all selected entries?" },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        QList<QMEntry*> entries;
        for (int i = 0; i < test.entries; ++i)
            entries.append(entry(place(QStringLiteral("Pier"), 1, 2)));
        // Saved first, so the check for pending changes at the end of the round concerns the
        // alert's work alone.
        QMTestStore::save(context());
        auto* alert = new QMXRemoveLocationConfirmationAlert(entries, &window);
        // The wording depends on the number of entries: one gives "this entry", two give "all
        // selected entries".
        EXPECT_EQ(alert->messageText(), QString::fromLatin1(test.message));
        EXPECT_EQ(alert->informativeText(), QStringLiteral("This operation cannot be undone."));
        int completions = 0;
        alert->presentConfirmationInWindow(&window, [&] { ++completions; });
        settleLocationEditing();
        // Comparing with this very alert also shows that the one from the round before is no
        // longer on screen.
        ASSERT_EQ(shownLocationAlert(), alert);
        EXPECT_EQ(alert->buttons().first()->text(), QStringLiteral("Remove"));
        alert->buttons().at(test.button)->click();
        settleLocationEditing();
        // The completion says only that the question was answered. A caller that needs to know the
        // answer has to look at the entries.
        EXPECT_EQ(completions, 1) << "the completion runs after either answer";
        for (QMEntry* one : entries)
            EXPECT_EQ(one->location() == nullptr, test.removed);
        EXPECT_FALSE(context().hasChanges());
    }
    // With no entries the alert does not appear and the completion does not run, so a caller must
    // not wait for it.
    auto* empty = new QMXRemoveLocationConfirmationAlert({}, &window);
    bool called = false;
    empty->presentConfirmationInWindow(&window, [&] { called = true; });
    settleLocationEditing();
    EXPECT_EQ(shownLocationAlert(), nullptr) << "nothing to remove, nothing asked";
    EXPECT_FALSE(called);
    // It was never presented and gets no answer, so the test deletes it directly.
    delete empty;
}

TEST_F(QMXLocationEditingTest, the_manager_asks_once_and_writes_the_place_into_every_entry)
{
    // The entries are shared by all cases and keep what the earlier ones wrote. After the first
    // case all three hold 'Harbour', and the last case removes it.
    QList<QMEntry*> three { entry(place(QStringLiteral("Old"), 1, 1)), entry(nullptr), entry(nullptr) };
    QMTestStore::save(context());
    struct Case {
        const char* name;
        bool detached;
        bool none;
        int button;
        QString message;
    };
    // The two flags choose the kind of place: detached for one outside the store, none for null,
    // and neither for one already saved in the context.
    const Case cases[] = {
        { "a search result, Continue", true, false, 0,
            QStringLiteral("Are you sure you want to set 'Harbour' as the location for all selected entries?") },
        { "a search result, Cancel", true, false, 1,
            QStringLiteral("Are you sure you want to set 'Harbour' as the location for all selected entries?") },
        { "a stored place, Continue", false, false, 0,
            QStringLiteral("Are you sure you want to set 'Harbour' as the location for all selected entries?") },
        { "none, Continue", false, true, 0,
            QStringLiteral("Are you sure you want to remove the location for all selected entries?") },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Noted in every round, since Cancel has to bring back the state left by the previous case
        // and not the one the test began with.
        QList<QMLocation*> before;
        for (QMEntry* one : three)
            before.append(one->location());
        EntryLocationPopoverManager manager;
        manager.positioningView = &window;
        manager.showPopoverForEditingLocationOfEntries(three);
        settleLocationEditing();
        ASSERT_TRUE(manager.shown());
        QMDetachedObject result;
        QMLocation* chosen = nullptr;
        if (test.detached) {
            // Builds a place that is not in the context. The result owns it and the raw pointer
            // only borrows it.
            result = QMLocation::locationForCLLocation(QMLocationFix::withCoordinate(47.5, 8.5));
            chosen = static_cast<QMLocation*>(result.get());
            chosen->setPlaceName(QStringLiteral("Harbour"));
        } else if (!test.none) {
            chosen = place(QStringLiteral("Harbour"), 47.5, 8.5);
            QMTestStore::save(context());
        }
        manager.useLocation(chosen);
        // The test gives up its hold before the question is answered, so the manager has to keep
        // the detached place alive, or its contents, until Continue.
        result.reset();
        settleLocationEditing();
        platform::Alert* alert = shownLocationAlert();
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->messageText(), test.message);
        alert->buttons().at(test.button)->click();
        settleLocationEditing();
        for (int i = 0; i < three.size(); ++i) {
            QMEntry* one = three.at(i);
            if (test.button == 1) {
                // Compares pointers, so an equal copy put in place of the old location would fail
                // as well.
                EXPECT_EQ(one->location(), before.at(i)) << "Cancel changes nothing";
            } else if (test.none) {
                EXPECT_EQ(one->location(), nullptr);
            } else {
                ASSERT_NE(one->location(), nullptr);
                EXPECT_EQ(one->location()->placeName(), QStringLiteral("Harbour"));
                // Every entry must point to the same record; three equal copies would not pass.
                EXPECT_EQ(one->location(), three.first()->location()) << "one stored place for all";
                // Also checked for the detached place, which therefore has to end up in the
                // entries' own context.
                EXPECT_EQ(one->location()->managedObjectContext(), &context());
            }
        }
        EXPECT_FALSE(context().hasChanges()) << "saved";
        // Time zone and weather lookups finish before the store goes.
        for (QMEntry* one : three) {
            // The flag is shared with the block because the block may still run after a timed-out
            // wait has left this scope.
            const auto done = std::make_shared<bool>(false);
            one->addFetchingDoneCompletionBlock([done] { *done = true; });
            EXPECT_TRUE(QTest::qWaitFor(
                [&] {
                    // Answers are released on every poll and not just once, because finishing one
                    // lookup can start another.
                    geocoder->answerAll();
                    platform::DispatchQueue::drainMainQueue();
                    return *done;
                },
                10000));
        }
        manager.close();
        settleLocationEditing();
        // Only close() is checked to end the showing; the answer to the alert is not expected to
        // do so.
        EXPECT_FALSE(manager.shown());
    }
}

TEST_F(QMXLocationEditingTest, the_question_before_a_place_is_written_speaks_of_one_entry_or_of_all)
{
    QMLocation* harbour = place(QStringLiteral("Harbour"), 47.5, 8.5);
    const struct {
        QMLocation* location;
        // The count alone picks the wording. Removal reads "from this entry" for one entry and
        // "for all selected entries" for more, so the preposition changes too.
        qsizetype entries;
        QString message;
    } cases[] = {
        { harbour, 1, QStringLiteral("Are you sure you want to set 'Harbour' as the location for this entry?") },
        { harbour, 3,
            QStringLiteral("Are you sure you want to set 'Harbour' as the location for all selected entries?") },
        { nullptr, 1, QStringLiteral("Are you sure you want to remove the location from this entry?") },
        { nullptr, 2, QStringLiteral("Are you sure you want to remove the location for all selected entries?") },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.message.toStdString());
        EXPECT_EQ(EntryLocationPopoverManager::confirmationMessage(test.location, test.entries), test.message);
    }

    // The alert the manager shows for the metadata panel's list of one.
    QMEntry* one = entry(place(QStringLiteral("Old"), 1, 1));
    QMTestStore::save(context());
    EntryLocationPopoverManager manager;
    manager.positioningView = &window;
    // Goes through the real alert with a list of one, to show that the manager passes on the true
    // count and not a fixed plural.
    manager.showPopoverForEditingLocationOfEntries({ one });
    settleLocationEditing();
    manager.useLocation(harbour);
    settleLocationEditing();
    platform::Alert* alert = shownLocationAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->messageText(), cases[0].message);
    // Button 1 is Cancel, so the entry must still have its first place although a saved one was
    // offered.
    alert->buttons().at(1)->click();
    settleLocationEditing();
    EXPECT_EQ(one->location()->placeName(), QStringLiteral("Old")) << "Cancel changes nothing";
    manager.close();
    settleLocationEditing();
}

TEST_F(QMXLocationEditingTest, opened_for_one_entry_the_header_shows_its_place_and_the_cross_is_offered)
{
    QMEntry* placed = entry(place(QStringLiteral("Market Square"), 47.4, 8.4));
    QMTestStore::save(context());
    // Declared before the popover is made and alive until it is deleted, since the popover is
    // handed its address.
    LocationRecorder recorder;
    EntryLocationMapPopover* popover = EntryLocationMapPopoverController::popoverForEntries({ placed }, &recorder);
    popover->show(QRect(10, 10, 1, 1), &window, platform::Popover::Edge::Bottom);
    settleLocationEditing();
    QMXEntryLocationTableProvider* table = popover->controller()->tableviewProvider();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->selectedLocationTitle()->text(), QStringLiteral("Market Square"));
    // The cross is enabled here because the entry has a place to remove.
    EXPECT_TRUE(table->removeButton()->isEnabled());
    popover->close();
    settleLocationEditing();
    // The popover comes back as a raw pointer, and the test deletes it after closing it and
    // running queued work.
    delete popover;
}

TEST_F(QMXLocationEditingTest, the_editor_lists_journal_places_and_a_click_uses_one)
{
    QMLocation* harbour = place(QStringLiteral("Harbour"), 47.5, 8.5);
    // The harbour is given to a second entry of the journal and saved, so that the search has a
    // place in use to offer. The entry being edited has none.
    entry(harbour);
    QMEntry* nowhere = entry(nullptr);
    QMTestStore::save(context());
    LocationRecorder recorder;
    EntryLocationMapPopover* popover = EntryLocationMapPopoverController::popoverForEntries({ nowhere }, &recorder);
    popover->show(QRect(10, 10, 1, 1), &window, platform::Popover::Edge::Bottom);
    settleLocationEditing();
    EntryLocationMapPopoverController* controller = popover->controller();
    QMXEntryLocationTableProvider* table = controller->tableviewProvider();
    ASSERT_NE(table, nullptr);
    EXPECT_TRUE(table->showsSearchResults()) << "an entry without a place lists places at once";
    EXPECT_EQ(table->suggestedTableViewHeight(), 280);
    // Four lower-case letters must be enough to find "Harbour", so the match ignores case and
    // accepts part of a name.
    QTest::keyClicks(table->searchInputTF(), QStringLiteral("harb"));
    QTest::keyClick(table->searchInputTF(), Qt::Key_Return);
    // Results arrive later, so the list is polled for up to ten seconds with queued work run on
    // each pass.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            settleLocationEditing();
            return !table->rows().isEmpty();
        },
        10000))
        << "the search answers";
    // Stays -1 while nothing matches, which the assertion after the loop turns into a failure. The
    // first matching row is kept, in case the place is listed more than once.
    int resultRow = -1;
    for (int row = 0; row < table->rows().size(); ++row) {
        const QMXELTPDataRow& data = table->rows().at(row);
        // Section headings sit in the same list as the places, so an index into rows() is also the
        // item's row in the list widget.
        if (data.ident == QMXELTPDataRow::CellIdent::SearchSection) {
            EXPECT_FALSE(table->tableView()->item(row)->flags().testFlag(Qt::ItemIsSelectable))
                << "sections cannot be chosen";
            EXPECT_EQ(table->tableView()->visualItemRect(table->tableView()->item(row)).height(),
                QMXEntryLocationTableProvider::kSectionRowHeight);
        } else if (data.title == QStringLiteral("Harbour") && resultRow < 0) {
            resultRow = row;
        }
    }
    ASSERT_GE(resultRow, 0) << "the journal's place is offered";
    // Takes the index found above and calls the handler directly, without a mouse event.
    table->rowChosen(resultRow);
    settleLocationEditing();
    // Comparing the whole list also proves that the consumer was called once.
    EXPECT_EQ(recorder.names, QStringList { "Harbour" });
    EXPECT_EQ(table->selectedLocationTitle()->text(), QStringLiteral("Harbour")) << "the header shows the used place";
    // Choosing from the list has to move the saved pin as well; the pointer is asserted before its
    // coordinate is read.
    ASSERT_NE(controller->mapProvider()->savedAnnotation(), nullptr);
    EXPECT_DOUBLE_EQ(controller->mapProvider()->savedAnnotation()->coordinate().latitude, 47.5);
    popover->close();
    settleLocationEditing();
    delete popover;
}

TEST_F(QMXLocationEditingTest, the_place_list_opens_when_the_search_field_takes_the_focus)
{
    QMLocation* harbour = place(QStringLiteral("Harbour"), 47.5, 8.5);
    QMEntry* placed = entry(harbour);
    QMTestStore::save(context());
    // Not shown, so nothing gives the field the focus but the events below.
    QMXEntryLocationTableProvider table;
    // An entry with a place starts with the list closed and a suggested height of 0. The open list
    // asks for 280.
    table.configureWithEntry(placed, &context());
    settleLocationEditing();
    EXPECT_FALSE(table.showsSearchResults()) << "an entry with a place shows its place, not the list";
    EXPECT_EQ(table.suggestedTableViewHeight(), 0);

    QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
    // The event goes straight to the field, so the result does not depend on which window is
    // active.
    QApplication::sendEvent(table.searchInputTF(), &out);
    settleLocationEditing();
    EXPECT_FALSE(table.showsSearchResults()) << "giving up the focus opens nothing";

    QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
    QApplication::sendEvent(table.searchInputTF(), &in);
    settleLocationEditing();
    EXPECT_TRUE(table.showsSearchResults());
    EXPECT_EQ(table.suggestedTableViewHeight(), 280);
    // isVisible() would be false whatever the list does, because the provider is never shown.
    // isHidden() reads the list's own state.
    EXPECT_FALSE(table.tableView()->isHidden());
}

TEST_F(QMXLocationEditingTest, a_click_on_the_map_hands_the_point_then_its_names_and_a_stale_answer_is_dropped)
{
    QMEntry* nowhere = entry(nullptr);
    QMTestStore::save(context());
    LocationRecorder recorder;
    EntryLocationMapPopover* popover = EntryLocationMapPopoverController::popoverForEntries({ nowhere }, &recorder);
    popover->show(QRect(10, 10, 1, 1), &window, platform::Popover::Edge::Bottom);
    settleLocationEditing();
    EntryLocationMapProvider* map = popover->controller()->mapProvider();
    QMMMapView* view = popover->controller()->mapView();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->showsMenuOnRightClick()) << "editing: the map offers its menu";
    // The region is set before the click, because the same pixel stands for another coordinate
    // once the map has moved.
    view->setRegion(MKCoordinateRegionMakeWithDistance({ 47.37, 8.54 }, 5000, 5000), false);
    view->setLastClickPoint(QPointF(view->width() / 2.0, view->height() / 2.0));
    const QMLocationCoordinate2D clicked = view->clickedCoordinate();
    map->useClickedLocation();
    EXPECT_EQ(recorder.names, QStringList { QString() }) << "the bare point at once";
    ASSERT_EQ(geocoder->asked.size(), 1);
    geocoder->answerAll();
    settleLocationEditing();
    ASSERT_EQ(recorder.names.size(), 2);
    EXPECT_EQ(recorder.names.last(), QStringLiteral("Market Square"));
    // The names are added to the clicked point; the answer must not move it.
    EXPECT_NEAR(recorder.coordinates.last().latitude, clicked.latitude, 1e-9);

    // Two drops in a row: only the last one's names count.
    map->savedPinDropped({ 10, 10 });
    // Both requests are waiting when the answers are released, the one for 10,10 first. The
    // recorder goes from two calls to three, so the first answer is dropped, and neither drop
    // hands over its bare point as a click does.
    map->savedPinDropped({ 20, 20 });
    geocoder->answerAll();
    settleLocationEditing();
    ASSERT_EQ(recorder.names.size(), 3);
    EXPECT_NEAR(recorder.coordinates.last().latitude, 20, 1e-9);
    popover->close();
    settleLocationEditing();
    delete popover;
}

TEST_F(QMXLocationEditingTest, zooms_show_at_least_2500_metres_or_the_region)
{
    EntryLocationMapProvider provider;
    struct Case {
        std::optional<double> radius;
        double metres;
    };
    // 2500 metres is the lower limit: no radius and a radius of 300 both give 2500, while 10000 is
    // above the limit and stays.
    const Case cases[] = { { std::nullopt, 2500 }, { 300, 2500 }, { 10000, 10000 } };
    for (const Case& test : cases) {
        const MKCoordinateRegion region = provider.regionForZoom({ 47, 8 }, test.radius);
        // The radius is used as the full width and height, so 10000 gives a region 10000 metres
        // across and not 20000.
        const MKCoordinateRegion expected = MKCoordinateRegionMakeWithDistance({ 47, 8 }, test.metres, test.metres);
        EXPECT_NEAR(region.span.latitudeDelta, expected.span.latitudeDelta, 1e-9);
    }
}

TEST_F(QMXLocationEditingTest, pins_take_the_colour_of_the_one_journal_or_grey)
{
    QMJournal* other = QMJournal::insertInManagedObjectContext(&context());
    other->setName(QStringLiteral("Work"));
    other->setColor(QColor(0x33, 0x66, 0xCC));
    journal->setColor(QColor(0xCC, 0x66, 0x33));
    QMLocation* own = place(QStringLiteral("Own"), 1, 1);
    entry(own);
    QMLocation* shared = place(QStringLiteral("Shared"), 2, 2);
    entry(shared);
    // The helper puts the entry in the fixture's journal and the next line moves it to the other
    // one. The shared place is then used by one entry in each journal.
    QMEntry* work = entry(shared);
    work->setJournal(other);
    QMXEntryMapAnnotationView ownPin(std::make_shared<QMXLocationAnnotation>(own), QStringLiteral("searchResult"));
    // The pin finds its colour through the entries that use the place; the annotation itself is
    // given only the location.
    EXPECT_EQ(ownPin.color(), std::optional<QColor>(journal->color()));
    QMXEntryMapAnnotationView sharedPin(
        std::make_shared<QMXLocationAnnotation>(shared), QStringLiteral("searchResult"));
    // With two journals there is no single colour to take, so the pin turns light grey instead of
    // following either of them.
    EXPECT_EQ(sharedPin.color(), std::optional<QColor>(QColor(Qt::lightGray)));
    EXPECT_FALSE(sharedPin.isPhotoView());
}

} // namespace
