// The location details popover and the named-region editor it opens: the
// labels a place gets, the action row hidden at every showing, what each
// action hands on, a read-only entry that keeps its place, and naming,
// renaming and deleting the region around a place.
#include "QMXKit/EntryActions/QMXDesktopHandoff.h"
#include "QMXKit/EntryActions/QMXLocationPopoverViewController.h"
#include "QMXKit/Map/QMMMapView.h"
#include "QMXKit/Pickers/QMXNamedRegionEditor.h"

#include "core/services/DataModel/tests/QMTestStoreStack.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/entities/Places/Records/QMNamedRegion.h"
#include "core/model/Store/QMContextSaving.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/ui/Alert.h"
#include "platform/ui/CommandRouter.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/Popover.h"
#include "platform/ui/Sheet.h"
#include "platform/ui/Window.h"
#include "platform/uniformtypes/TypeIdentifiers.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

// Tests here drive the location popover through real widgets in a shown window, then read back its
// labels, the pasteboard, the opened links and the saved records. An entry is built and saved
// first, its popover is laid over the host's view, and queued work is run before anything is
// checked. The host's registered action and a replaced link handler catch what the popover hands
// on. The link handler and the region lookup are set through calls that belong to no fixture, so
// each test puts them back when it ends.
void settle()
{
    // One round is not enough, because a block from the main queue can post an event whose handler
    // queues another block. The fixed count lets short chains finish and still ends when some work
    // keeps queueing itself.
    for (int i = 0; i < 4; ++i) {
        platform::DispatchQueue::drainMainQueue();
        QCoreApplication::sendPostedEvents();
        QApplication::processEvents();
    }
}

// Content controller of the test window and the receiver of the action that shows an entry on the
// journal's map. It records the entries instead of showing them.
class Host : public platform::ViewController {
public:
    Host()
    {
        // The handler is found by this string, colon included, so a renamed action would leave the
        // list empty.
        registerAction(QStringLiteral("handleShowLocationForEntry:"), [this](const platform::ActionSender& sender) {
            // The sender's value comes back as a pointer to the entry pointer, or null if it holds
            // no entry. A call without an entry is recorded as null, so it still counts as a call.
            QMEntry* const* entry = sender.value<QMEntry*>();
            shownOnMap.append(entry ? *entry : nullptr);
        });
    }
    QList<QMEntry*> shownOnMap;

protected:
    QWidget* loadView() override { return new QWidget; }
};

class QMXLocationDetailsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The host is parented to the window and not deleted by the fixture; the raw pointer is
        // only for the tests to reach it.
        host = new Host;
        host->setParent(&window);
        window.setContentViewController(host);
        window.resize(640, 420);
        window.show();
        // Qt gives keyboard focus only within the active window, and the naming test types into a
        // field.
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        journal = QMJournal::insertInManagedObjectContext(&context());
        journal->setName(QStringLiteral("Walks"));
        settle();
    }
    void TearDown() override
    {
        // An alert that a failed test leaves open is a top-level widget of its own, and a later
        // test that scans all widgets could take it for its own.
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (qobject_cast<platform::Alert*>(top))
                top->deleteLater();
        }
        settle();
        // Tests install handlers that capture local lists by reference. One left in place would
        // append to a list that has gone.
        QMXSetOpenURLHandler({});
        // Members are destroyed after this function returns, so the store stack still exists
        // during the reset.
        QMNamedRegion::resetRegionLookup();
    }
    platform::ManagedObjectContext& context() { return shared.stack->mainContext(); }

    // The cases fill this by position, as in { "Pier", {}, "Brighton", {}, "United Kingdom" }, so
    // a member added anywhere but at the end shifts their values. The coordinate has a default for
    // tests that do not depend on it.
    struct Place {
        QString name;
        QString address;
        QString locality;
        QString area;
        QString country;
        double latitude = 48.8584;
        double longitude = 2.2945;
    };
    // An empty string leaves its attribute unset instead of storing empty text. The save at the
    // end matters to tests that later expect no pending changes: whatever is pending by then comes
    // from the action under test.
    QMEntry* entryAt(const Place& where)
    {
        QMLocation* location = QMLocation::insertInManagedObjectContext(&context());
        location->setLatitudeValue(where.latitude);
        location->setLongitudeValue(where.longitude);
        if (!where.name.isEmpty())
            location->setPlaceName(where.name);
        if (!where.address.isEmpty())
            location->setAddress(where.address);
        if (!where.locality.isEmpty())
            location->setLocalityName(where.locality);
        if (!where.area.isEmpty())
            location->setAdministrativeArea(where.area);
        if (!where.country.isEmpty())
            location->setCountry(where.country);
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&context());
        entry->setJournal(journal);
        entry->setLocation(location);
        saveIfPossible(context());
        return entry;
    }
    // The details of `entry` in a popover over the window, as the entry's
    // bar shows them.
    std::unique_ptr<QMXLocationPopoverViewController> details(QMEntry* entry)
    {
        // The caller owns the controller and the popover gets a plain pointer, so the returned
        // value must be kept while its widgets are read.
        auto controller = std::make_unique<QMXLocationPopoverViewController>();
        controller->setEntry(entry);
        popover = std::make_unique<platform::Popover>();
        popover->setContentViewController(controller.get());
        popover->show(QRect(), host->view(), platform::Popover::Edge::Top);
        settle();
        return controller;
    }
    // Shows the same controller a second time. Calling details() again would build a new one and
    // could not tell whether state from the first showing survives.
    void reshow(QMXLocationPopoverViewController& controller)
    {
        popover->close();
        // Closing is allowed to finish before the controller is set as content again.
        settle();
        popover->setContentViewController(&controller);
        popover->show(QRect(), host->view(), platform::Popover::Edge::Top);
        settle();
    }
    // Looks at the sheet attached to the window, not inside the popover. Null means no sheet or a
    // sheet without the editor, so the same call serves to prove that nothing opened.
    QMXNamedRegionEditor* shownEditor()
    {
        settle();
        QDialog* sheet = platform::SheetPresenter::attachedSheet(&window);
        return sheet ? sheet->findChild<QMXNamedRegionEditor*>() : nullptr;
    }
    QList<QMNamedRegion*> regions() { return QMNamedRegion::allRegionsInContext(context()); }

    // Destruction runs from the last member to the first: the window goes before the popover, and
    // the store stack goes last, so records outlive the widgets that show them.
    QMSharedTestStoreStack shared;
    std::unique_ptr<platform::Popover> popover;
    platform::Window window;
    Host* host = nullptr;
    QMJournal* journal = nullptr;
};

// The address line appears only when the address differs from the name. The last line joins
// locality and country and leaves the area out, so "Cabin" with only the area "Valais" gets an
// empty one.
TEST_F(QMXLocationDetailsTest, the_labels_show_the_name_a_distinct_address_and_the_locality_and_country)
{
    const struct {
        const char* name;
        Place place;
        QString nameLine;
        QString firstLine;
        QString secondLine;
    } cases[] = {
        { "address equal to the name", { "Tour Eiffel", "Tour Eiffel", "Paris", "Île-de-France", "France" },
            "Tour Eiffel", QString(), "Paris, France" },
        { "street address of its own", { "Tour Eiffel", "5 Avenue Anatole France", "Paris", {}, "France" },
            "Tour Eiffel", "5 Avenue Anatole France", "Paris, France" },
        { "no locality or country", { "Cabin", {}, {}, "Valais", {} }, "Cabin", QString(), QString() },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QMEntry* entry = entryAt(c.place);
        // This local is the view controller and hides the fixture's member of the same name, which
        // is the platform popover.
        auto popover = details(entry);
        EXPECT_EQ(popover->nameLabel()->isVisible(), !c.nameLine.isEmpty());
        EXPECT_EQ(popover->nameLabel()->text(), c.nameLine);
        EXPECT_EQ(popover->firstAddressLabel()->isVisible(), !c.firstLine.isEmpty());
        // A hidden address label may hold any text; only a visible one is compared.
        if (!c.firstLine.isEmpty()) {
            EXPECT_EQ(popover->firstAddressLabel()->text(), c.firstLine);
        }
        EXPECT_EQ(popover->secondAddressLabel()->text(), c.secondLine);
        // Stops the test here if there is no pin, because first() on an empty list is not allowed.
        ASSERT_EQ(popover->mapView()->annotationCount(), 1) << "one pin";
        const QMMAnnotationRef pin = popover->mapView()->annotations().first();
        EXPECT_DOUBLE_EQ(pin->coordinate().latitude, c.place.latitude);
        // The pin is titled with the locality line, "Paris, France", and not with the name of the
        // place.
        EXPECT_EQ(pin->title(), c.secondLine);
    }
}

// The region is centred on the first entry. The second lies 0.06 degrees of latitude further
// south, between 6 and 7 kilometres away, so it falls outside.
TEST_F(QMXLocationDetailsTest, the_naming_action_offers_to_rename_a_place_inside_a_saved_region)
{
    QMEntry* inside = entryAt({ "Office Block", {}, "Lyon", {}, "France", 45.76, 4.83 });
    QMEntry* outside = entryAt({ "Bakery", {}, "Lyon", {}, "France", 45.70, 4.83 });
    QMNamedRegion::insert(context(), QStringLiteral("Work"), inside->location()->coordinate());
    saveIfPossible(context());
    // The temporary controller lives until the end of the full expression, long enough for its
    // button text to be compared.
    EXPECT_EQ(details(inside)->editLocationNameButton()->text(), QStringLiteral("Edit Location Name"));
    EXPECT_EQ(details(outside)->editLocationNameButton()->text(), QStringLiteral("Name This Location"));
}

TEST_F(QMXLocationDetailsTest, every_showing_starts_without_the_action_row)
{
    auto popover = details(entryAt({ "Pier", {}, "Brighton", {}, "United Kingdom" }));
    EXPECT_FALSE(popover->menuView()->isVisible());
    popover->setShouldShowMenu(true);
    EXPECT_TRUE(popover->menuView()->isVisible());
    reshow(*popover);
    // Flag and view are checked separately, since resetting one does not prove that the other
    // followed.
    EXPECT_FALSE(popover->shouldShowMenu());
    EXPECT_FALSE(popover->menuView()->isVisible()) << "shown again after the row was opened";
}

TEST_F(QMXLocationDetailsTest, the_actions_copy_open_and_hand_editing_to_the_delegate)
{
    QMEntry* entry = entryAt({ "Tour Eiffel", "5 Avenue Anatole France", "Paris", "Île-de-France", "France" });
    auto popover = details(entry);
    popover->setShouldShowMenu(true);
    QList<QUrl> opened;
    QMXSetOpenURLHandler([&](const QUrl& url) { opened.append(url); });
    QList<QObject*> editorAsked;
    popover->showLocationEditor = [&](QObject* sender) { editorAsked.append(sender); };

    // Cleared so that the text read below can only come from this click.
    platform::Pasteboard::general().clearContents();
    popover->actionButton(QStringLiteral("copyAddress"))->click();
    EXPECT_EQ(
        platform::Pasteboard::general().stringForType(platform::TypeIdentifier::UTF8PlainText).value_or(QString()),
        QStringLiteral("Tour Eiffel, Paris, Île-de-France"))
        << "name, locality and area; not the street";

    popover->actionButton(QStringLiteral("openInGoogleMaps"))->click();
    popover->actionButton(QStringLiteral("openInMapApplication"))->click();
    // The size is asserted before at() is used, and it also shows that each button opened a single
    // link.
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened.at(0).host(), QStringLiteral("www.google.com"));
    EXPECT_EQ(QUrlQuery(opened.at(0)).queryItemValue(QStringLiteral("query")), QStringLiteral("48.8584,2.2945"));
    EXPECT_EQ(opened.at(1).scheme(), QStringLiteral("geo"));

    popover->actionButton(QStringLiteral("editLocation"))->click();
    // The popover passes a null sender. A list holding one null therefore proves a single call,
    // which an empty list would not.
    EXPECT_EQ(editorAsked, QList<QObject*> { nullptr });

    // The host's view takes the focus before the click, so that the action can reach the handler
    // the host registered.
    host->view()->setFocus();
    settle();
    popover->actionButton(QStringLiteral("openInQuillmarkMap"))->click();
    EXPECT_EQ(host->shownOnMap, QList<QMEntry*> { entry }) << "the journal window is asked to show the entry";
}

TEST_F(QMXLocationDetailsTest, removal_asks_first_and_clears_the_place_only_after_remove)
{
    // Each round makes its own entry, so the answer given in one cannot affect the next.
    for (const bool remove : { false, true }) {
        SCOPED_TRACE(remove ? "Remove" : "Cancel");
        QMEntry* entry = entryAt({ "Pier", {}, "Brighton", {}, "United Kingdom" });
        auto popover = details(entry);
        popover->actionButton(QStringLiteral("removeLocation"))->click();
        settle();
        platform::Alert* alert = nullptr;
        // The popover does not return its alert, so it is looked up by object name. The visibility
        // test keeps out an alert from the previous round that is closed but not yet deleted.
        for (QWidget* widget : QApplication::allWidgets()) {
            if (widget->objectName() == QStringLiteral("removeLocationConfirmation") && widget->isVisible())
                alert = qobject_cast<platform::Alert*>(widget);
        }
        ASSERT_NE(alert, nullptr) << "no question before the removal";
        EXPECT_NE(entry->location(), nullptr) << "nothing changes before the answer";
        // Button 0 is Remove and button 1 is Cancel; the order is part of what this relies on.
        alert->buttons().at(remove ? 0 : 1)->click();
        settle();
        EXPECT_EQ(entry->location() == nullptr, remove);
        // Holds for both answers: Remove must have saved, and Cancel must have left nothing
        // pending.
        EXPECT_FALSE(context().hasChanges()) << "the answer is saved";
    }
}

TEST_F(QMXLocationDetailsTest, a_read_only_entry_keeps_its_place_but_can_be_copied_and_shown)
{
    QMEntry* entry = entryAt({ "Pier", {}, "Brighton", {}, "United Kingdom" });
    // Marking the entry as a revision makes it read-only. The next line asserts this, because the
    // refusals below mean nothing for an editable entry.
    entry->isEntryRevision = true;
    ASSERT_TRUE(entry->isReadOnly());
    auto popover = details(entry);
    bool editorAsked = false;
    popover->showLocationEditor = [&](QObject*) { editorAsked = true; };
    QList<QUrl> opened;
    QMXSetOpenURLHandler([&](const QUrl& url) { opened.append(url); });

    // Qt's click() does nothing on a disabled button, so these checks hold whether the refusal
    // lies in the button or in its handler.
    popover->actionButton(QStringLiteral("removeLocation"))->click();
    popover->actionButton(QStringLiteral("editLocation"))->click();
    popover->editLocationNameButton()->click();
    settle();
    EXPECT_NE(entry->location(), nullptr);
    EXPECT_FALSE(editorAsked);
    EXPECT_EQ(shownEditor(), nullptr) << "no naming sheet";
    // Any visible alert fails the test, whatever its object name.
    for (QWidget* widget : QApplication::allWidgets())
        EXPECT_FALSE(qobject_cast<platform::Alert*>(widget) && widget->isVisible()) << "no removal question";

    platform::Pasteboard::general().clearContents();
    popover->actionButton(QStringLiteral("copyAddress"))->click();
    popover->actionButton(QStringLiteral("openInGoogleMaps"))->click();
    // With no area set, the two remaining parts are joined without a trailing comma.
    EXPECT_EQ(
        platform::Pasteboard::general().stringForType(platform::TypeIdentifier::UTF8PlainText).value_or(QString()),
        QStringLiteral("Pier, Brighton"));
    EXPECT_EQ(opened.size(), 1);
}

// The steps build on each other: the region made by the first is renamed, left alone and deleted
// by the later ones, so their order cannot change.
TEST_F(QMXLocationDetailsTest, a_place_is_named_then_renamed_then_its_name_deleted)
{
    QMEntry* entry = entryAt({ "Market Hall", "1 Market Street", "Leeds", {}, "United Kingdom", 53.797, -1.543 });
    auto popover = details(entry);

    // Naming: the title, an empty field, no delete, and Save only with text.
    popover->editLocationNameButton()->click();
    // Each opening is followed by a new lookup, as the pointer is of no use once its sheet has
    // closed.
    QMXNamedRegionEditor* editor = shownEditor();
    ASSERT_NE(editor, nullptr) << "the naming sheet did not open over the window";
    EXPECT_EQ(editor->titleLabel()->text(), QStringLiteral("Name this location"));
    EXPECT_TRUE(editor->textField()->text().isEmpty());
    EXPECT_FALSE(editor->deleteButton()->isVisible());
    EXPECT_FALSE(editor->saveButton()->isEnabled());
    EXPECT_FALSE(editor->currentNameLabel()->text().isEmpty()) << "the place's address is shown";
    // Real key events take the same path as a user's typing. Two letters go in, so two backspaces
    // below empty the field again.
    QTest::keyClicks(editor->textField(), QStringLiteral("Hq"));
    EXPECT_TRUE(editor->saveButton()->isEnabled());
    QTest::keyClick(editor->textField(), Qt::Key_Backspace);
    QTest::keyClick(editor->textField(), Qt::Key_Backspace);
    EXPECT_FALSE(editor->saveButton()->isEnabled()) << "an emptied field cannot be saved";
    QTest::keyClicks(editor->textField(), QStringLiteral("Market"));
    editor->saveButton()->click();
    settle();
    EXPECT_EQ(shownEditor(), nullptr) << "Save closes the sheet";
    ASSERT_EQ(regions().size(), 1);
    QMNamedRegion* region = regions().first();
    EXPECT_EQ(region->name(), QStringLiteral("Market"));
    // The new region is centred on the entry's own coordinate, with a radius of 40.
    EXPECT_DOUBLE_EQ(region->center().latitude, 53.797);
    EXPECT_DOUBLE_EQ(region->center().longitude, -1.543);
    EXPECT_EQ(region->radius(), 40.0);
    EXPECT_FALSE(context().hasChanges()) << "saved";

    // Renaming: the covering region is edited, not a second one made.
    reshow(*popover);
    EXPECT_EQ(popover->editLocationNameButton()->text(), QStringLiteral("Edit Location Name"));
    popover->editLocationNameButton()->click();
    editor = shownEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->titleLabel()->text(), QStringLiteral("Edit this location"));
    EXPECT_EQ(editor->textField()->text(), QStringLiteral("Market"));
    EXPECT_TRUE(editor->deleteButton()->isVisible());
    // Without the selection the typed text would be added to the old name instead of replacing it.
    editor->textField()->selectAll();
    QTest::keyClicks(editor->textField(), QStringLiteral("Stall"));
    // Return has to save and close just as the Save button does.
    QTest::keyClick(editor->textField(), Qt::Key_Return);
    settle();
    ASSERT_EQ(regions().size(), 1) << "renamed, not duplicated";
    EXPECT_EQ(regions().first()->name(), QStringLiteral("Stall"));

    // Cancel changes nothing.
    popover->editLocationNameButton()->click();
    // The popover was not shown again after the rename, so the naming button has to work
    // repeatedly within one showing.
    editor = shownEditor();
    ASSERT_NE(editor, nullptr);
    editor->textField()->setText(QStringLiteral("Something else"));
    editor->cancelButton()->click();
    settle();
    EXPECT_EQ(regions().first()->name(), QStringLiteral("Stall"));

    // Deleting: the place goes back to its own name.
    popover->editLocationNameButton()->click();
    editor = shownEditor();
    ASSERT_NE(editor, nullptr);
    // A single click deletes; no question comes in between.
    editor->deleteButton()->click();
    settle();
    EXPECT_TRUE(regions().isEmpty());
    EXPECT_FALSE(context().hasChanges());
    // The button text is read after a new showing, as it was after naming.
    reshow(*popover);
    EXPECT_EQ(popover->editLocationNameButton()->text(), QStringLiteral("Name This Location"));
}

} // namespace
